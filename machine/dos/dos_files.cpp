#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/bios/teletype.h"
#include "machine/core/machine.h"
#include "machine/core/posix_calls.h"
#include "machine/devices/printer.h"
#include "machine/dos/critical_error.h"
#include "machine/dos/dos_errors.h"
#include "machine/dos/dos_files.h"
#include "machine/dos/host_paths.h"
#include "machine/dos/mapped_text.h"
#include "machine/dos/printer_driver.h"

namespace machine {

namespace {

constexpr uint8_t ctrlZ = 26;

enum class Device : uint8_t { File, Con, Nul, Prn, Lpt1, Aux };

bool isPrinter(Device d) {
    return d == Device::Prn || d == Device::Lpt1;
}

enum Access : uint8_t { readOnly = 0, writeOnly = 1, readWrite = 2 };

struct Handle {
    bool open = false;
    Device device = Device::File;
    int fd = -1;
    uint8_t access = readWrite;
    bool raw = false;      // devices: bytes pass unchecked (no end at Ctrl+Z)
    bool written = false;  // files: reported by the device information call
    bool mapped = false;   // the machine's mapped file, read at `position` of its text
    uint64_t position = 0;
};

// DOS finds a device by its name in any directory and with any extension ("LPT1.TXT").
Device deviceNamed(const std::string& dosName) {
    const size_t slash = dosName.find_last_of("\\/:");
    std::string base = dosName.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(0, base.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    base = upper(base);
    if (base == "CON")
        return Device::Con;
    if (base == "NUL")
        return Device::Nul;
    if (base == "PRN")
        return Device::Prn;
    if (base == "LPT1")
        return Device::Lpt1;
    if (base == "AUX")
        return Device::Aux;
    return Device::File;
}

class DosFiles final : public DosFileServices {
  public:
    explicit DosFiles(Machine& m);
    ~DosFiles() override;
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    bool service(Registers& r) override;

  private:
    static constexpr size_t handleCount = 20;

    void create(Registers& r);
    void open(Registers& r);
    void close(Registers& r);
    void read(Registers& r);
    void write(Registers& r);
    void seek(Registers& r);
    void attributes(Registers& r);
    void deviceInformation(Registers& r);

    // The ASCIIZ name at segment:offset; none when it has no end.
    std::optional<std::string> nameAt(uint16_t segment, uint16_t offset) const;
    // The program's buffer at segment:offset, cut where the address space ends.
    std::vector<uint8_t> bufferIn(uint16_t segment, uint16_t offset, uint16_t count);
    void bufferOut(uint16_t segment, uint16_t offset, const uint8_t* bytes, uint16_t count);
    Handle* handle(uint16_t number);
    int freeHandle() const;
    void openDevice(Registers& r, Device device, uint8_t access);
    void openFile(Registers& r, const std::string& path, int flags, mode_t mode, uint8_t access);
    void openMapped(Registers& r);
    void seekMapped(Registers& r, Handle& h, int32_t distance);

    uint16_t readConsole(uint8_t* to, uint16_t count, bool raw);
    DeviceWrite writeDevice(Handle& h, const uint8_t* from, uint16_t count);

    static void fail(Registers& r, uint16_t error) {
        r.ax = error;
        r.setCarry(true);
    }
    static void succeed(Registers& r) { r.setCarry(false); }

    Machine& m_;
    std::array<Handle, handleCount> handles_{};
    std::string consoleLine_;  // what a cooked console read typed ahead of the caller
};

DosFiles::DosFiles(Machine& m) : m_(m) {
    // The standard handles, as DOS passes them to every program.
    const Device standard[] = {Device::Con, Device::Con, Device::Con, Device::Aux, Device::Prn};
    for (size_t i = 0; i < std::size(standard); ++i) {
        handles_[i].open = true;
        handles_[i].device = standard[i];
        handles_[i].access = isPrinter(standard[i]) ? writeOnly : readWrite;
    }
}

DosFiles::~DosFiles() {
    for (Handle& h : handles_)
        if (h.open && h.fd >= 0)
            ::close(h.fd);
}

bool DosFiles::service(Registers& r) {
    switch (r.ah()) {
        case 0x3C:
            create(r);
            return true;
        case 0x3D:
            open(r);
            return true;
        case 0x3E:
            close(r);
            return true;
        case 0x3F:
            read(r);
            return true;
        case 0x40:
            write(r);
            return true;
        case 0x42:
            seek(r);
            return true;
        case 0x43:
            if (r.al() != 0x00)
                return false;
            attributes(r);
            return true;
        case 0x44:
            if (r.al() > 0x01)
                return false;
            deviceInformation(r);
            return true;
        default:
            return false;
    }
}

std::optional<std::string> DosFiles::nameAt(uint16_t segment, uint16_t offset) const {
    // DOS paths are far shorter; the cap keeps a missing terminator from running on.
    constexpr size_t longest = 128;
    std::string name;
    for (uint16_t at = offset; name.size() <= longest; ++at) {
        const auto ch = static_cast<char>(m_.peek8(linearAddress(segment, at)));
        if (ch == 0)
            return name;
        name += ch;
    }
    return std::nullopt;
}

// A program's buffer stays in its segment, as the CPU's string moves keep it: one that
// reaches the top of the segment goes on at its start, like those of 09h, 1300h and 1Bh.
namespace {

// The buffer's two pieces in the address space: up to the top of its segment, then from the
// segment's start.
struct Pieces {
    uint32_t first, firstCount, second, secondCount;
};

Pieces piecesOf(uint16_t segment, uint16_t offset, uint16_t count) {
    const uint32_t toTop = 0x10000u - offset;
    const uint32_t firstCount = count < toTop ? count : toTop;
    return {linearAddress(segment, offset), firstCount, linearAddress(segment, 0),
            count - firstCount};
}

}  // namespace

std::vector<uint8_t> DosFiles::bufferIn(uint16_t segment, uint16_t offset, uint16_t count) {
    std::vector<uint8_t> bytes(count);
    if (count == 0)
        return bytes;
    const Pieces p = piecesOf(segment, offset, count);
    std::memcpy(bytes.data(), m_.linear(p.first), p.firstCount);
    std::memcpy(bytes.data() + p.firstCount, m_.linear(p.second), p.secondCount);
    return bytes;
}

void DosFiles::bufferOut(uint16_t segment, uint16_t offset, const uint8_t* bytes, uint16_t count) {
    if (count == 0)
        return;
    const Pieces p = piecesOf(segment, offset, count);
    std::memcpy(m_.linear(p.first), bytes, p.firstCount);
    std::memcpy(m_.linear(p.second), bytes + p.firstCount, p.secondCount);
}

Handle* DosFiles::handle(uint16_t number) {
    if (number >= handleCount || !handles_[number].open)
        return nullptr;
    return &handles_[number];
}

int DosFiles::freeHandle() const {
    for (size_t i = 0; i < handleCount; ++i)
        if (!handles_[i].open)
            return static_cast<int>(i);
    return -1;
}

void DosFiles::openDevice(Registers& r, Device device, uint8_t access) {
    const int n = freeHandle();
    if (n < 0)
        return fail(r, tooManyOpenFiles);
    handles_[n] = Handle{true, device, -1, access, false, false, false, 0};
    r.ax = static_cast<uint16_t>(n);
    succeed(r);
}

void DosFiles::openFile(Registers& r, const std::string& path, int flags, mode_t mode,
                        uint8_t access) {
    const int n = freeHandle();
    if (n < 0)
        return fail(r, tooManyOpenFiles);
    // A disk of DOS holds only files and directories. A fifo, a device or a link to one found
    // under a DOS name would block at the open or a read, or never end: DOS refuses it as it
    // refuses a directory. O_NONBLOCK keeps the open itself from waiting for a fifo's writer;
    // what opened is looked at before any byte is read.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0)
        return fail(r, errno == ENXIO ? uint16_t{accessDenied} : errnoToDos(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(r, accessDenied);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handles_[n] = Handle{true, Device::File, fd, access, false, false, false, 0};
    r.ax = static_cast<uint16_t>(n);
    succeed(r);
}

// The mapped file is read through its text, which may differ from the host file's bytes.
void DosFiles::openMapped(Registers& r) {
    const int n = freeHandle();
    if (n < 0)
        return fail(r, tooManyOpenFiles);
    if (const int error = m_.mappedText()->open(); error != 0)
        return fail(r, errnoToDos(error));
    handles_[n] = Handle{true, Device::File, -1, readOnly, false, false, true, 0};
    r.ax = static_cast<uint16_t>(n);
    succeed(r);
}

void DosFiles::create(Registers& r) {
    const std::optional<std::string> asked = nameAt(r.ds, r.dx);
    if (!asked)
        return fail(r, pathNotFound);
    const std::string& name = *asked;
    if (const Device d = deviceNamed(name); d != Device::File)
        return openDevice(r, d, readWrite);
    // A volume label or a directory is not made through this call.
    if ((r.cx & 0x18) != 0)
        return fail(r, accessDenied);
    const Resolved where = resolve(m_, name);
    if (where.error != 0)
        return fail(r, where.error);
    if (where.readOnly || (where.exists && isDirectory(where.path)))
        return fail(r, accessDenied);
    const mode_t mode = (r.cx & 0x01) != 0 ? 0444 : 0666;
    openFile(r, where.path, O_RDWR | O_CREAT | O_TRUNC, mode, readWrite);
}

void DosFiles::open(Registers& r) {
    const uint8_t access = r.al() & 0x07;  // the sharing and inheritance bits do not matter here
    if (access > readWrite)
        return fail(r, invalidAccessCode);
    const std::optional<std::string> asked = nameAt(r.ds, r.dx);
    if (!asked)
        return fail(r, pathNotFound);
    const std::string& name = *asked;
    if (const Device d = deviceNamed(name); d != Device::File)
        return openDevice(r, d, access);
    const Resolved where = resolve(m_, name);
    if (where.error != 0)
        return fail(r, where.error);
    if (!where.exists)
        return fail(r, fileNotFound);
    if (isDirectory(where.path) || (where.readOnly && access != readOnly))
        return fail(r, accessDenied);
    if (where.readOnly)
        return openMapped(r);
    const int flags = access == readOnly ? O_RDONLY : (access == writeOnly ? O_WRONLY : O_RDWR);
    openFile(r, where.path, flags, 0, access);
}

void DosFiles::close(Registers& r) {
    Handle* h = handle(r.bx);
    if (h == nullptr)
        return fail(r, invalidHandle);
    if (h->fd >= 0)
        ::close(h->fd);
    // Closing the printer is how a program says its printout is done.
    if (isPrinter(h->device))
        m_.printer().endPrintout();
    *h = Handle{};
    succeed(r);
}

void DosFiles::read(Registers& r) {
    Handle* h = handle(r.bx);
    if (h == nullptr)
        return fail(r, invalidHandle);
    if (h->access == writeOnly)
        return fail(r, accessDenied);
    const uint16_t count = r.cx;
    std::vector<uint8_t> read(count);
    uint8_t* to = read.data();
    uint16_t done = 0;
    switch (h->device) {
        case Device::File:
            if (h->mapped) {
                const int64_t n = m_.mappedText()->read(h->position, to, count);
                if (n < 0)
                    return fail(r, errnoToDos(errno, readFault));
                done = static_cast<uint16_t>(n);
                h->position += done;
                break;
            }
            while (done < count) {
                const ssize_t n =
                    retryOnInterrupt([&] { return ::read(h->fd, to + done, count - done); });
                if (n < 0)
                    return fail(r, errnoToDos(errno, readFault));
                if (n == 0)
                    break;
                done = static_cast<uint16_t>(done + n);
            }
            break;
        case Device::Con:
            done = readConsole(to, count, h->raw);
            break;
        case Device::Nul:
        case Device::Prn:
        case Device::Lpt1:
        case Device::Aux:
            break;  // nothing ever comes from these
    }
    bufferOut(r.ds, r.dx, to, done);
    r.ax = done;
    succeed(r);
}

void DosFiles::write(Registers& r) {
    Handle* h = handle(r.bx);
    if (h == nullptr)
        return fail(r, invalidHandle);
    if (h->access == readOnly)
        return fail(r, accessDenied);
    const uint16_t count = r.cx;
    const std::vector<uint8_t> written = bufferIn(r.ds, r.dx, count);
    const uint8_t* from = written.data();
    if (h->device != Device::File) {
        const DeviceWrite done = writeDevice(*h, from, count);
        if (done.failed)
            return fail(r, failOnCriticalError);
        r.ax = done.written;
        return succeed(r);
    }
    h->written = true;
    if (count == 0) {
        // Writing nothing sets the file's end at the current position, as on DOS.
        const off_t at = lseek(h->fd, 0, SEEK_CUR);
        if (at < 0 || ftruncate(h->fd, at) != 0)
            return fail(r, errnoToDos(errno, writeFault));
        r.ax = 0;
        return succeed(r);
    }
    uint16_t done = 0;
    while (done < count) {
        const ssize_t n =
            retryOnInterrupt([&] { return ::write(h->fd, from + done, count - done); });
        if (n < 0 && errno == ENOSPC)
            break;  // a full disk is a short count, not an error
        if (n < 0)
            return fail(r, errnoToDos(errno, writeFault));
        done = static_cast<uint16_t>(done + n);
    }
    r.ax = done;
    succeed(r);
}

void DosFiles::seek(Registers& r) {
    Handle* h = handle(r.bx);
    if (h == nullptr)
        return fail(r, invalidHandle);
    if (r.al() > 2)
        return fail(r, invalidFunction);
    if (h->device != Device::File) {
        r.ax = 0;
        r.dx = 0;
        return succeed(r);
    }
    const auto distance = static_cast<int32_t>((static_cast<uint32_t>(r.cx) << 16) | r.dx);
    if (h->mapped)
        return seekMapped(r, *h, distance);
    const int whence = r.al() == 0 ? SEEK_SET : (r.al() == 1 ? SEEK_CUR : SEEK_END);
    // From the start the distance is unsigned, from elsewhere signed.
    const off_t by = r.al() == 0 ? static_cast<off_t>(static_cast<uint32_t>(distance)) : distance;
    const off_t at = lseek(h->fd, by, whence);
    if (at < 0)
        return fail(r, errno == EINVAL ? uint16_t{seekError} : errnoToDos(errno));
    r.ax = static_cast<uint16_t>(at & 0xFFFF);
    r.dx = static_cast<uint16_t>((at >> 16) & 0xFFFF);
    succeed(r);
}

void DosFiles::seekMapped(Registers& r, Handle& h, int32_t distance) {
    int64_t base = 0;
    if (r.al() == 1) {
        base = static_cast<int64_t>(h.position);
    } else if (r.al() == 2) {
        base = m_.mappedText()->size();
        if (base < 0)
            return fail(r, errnoToDos(errno, readFault));
    }
    // From the start the distance is unsigned, from elsewhere signed; before the start is an
    // error, as the host's seek makes it for other files.
    const int64_t at =
        r.al() == 0 ? static_cast<int64_t>(static_cast<uint32_t>(distance)) : base + distance;
    if (at < 0)
        return fail(r, seekError);
    h.position = static_cast<uint64_t>(at);
    r.ax = static_cast<uint16_t>(at & 0xFFFF);
    r.dx = static_cast<uint16_t>((at >> 16) & 0xFFFF);
    succeed(r);
}

void DosFiles::attributes(Registers& r) {
    const std::optional<std::string> asked = nameAt(r.ds, r.dx);
    if (!asked)
        return fail(r, pathNotFound);
    const std::string& name = *asked;
    const Resolved where = resolve(m_, name);
    if (where.error != 0)
        return fail(r, where.error);
    if (!where.exists)
        return fail(r, fileNotFound);
    if (isDirectory(where.path)) {
        r.cx = 0x10;
    } else {
        r.cx = !where.readOnly && access(where.path.c_str(), W_OK) == 0 ? 0x20 : 0x21;
    }
    succeed(r);
}

void DosFiles::deviceInformation(Registers& r) {
    Handle* h = handle(r.bx);
    if (h == nullptr)
        return fail(r, invalidHandle);
    if (r.al() == 0x01) {
        if (h->device == Device::File)
            return fail(r, invalidFunction);
        if (r.dh() != 0)
            return fail(r, invalidData);
        h->raw = (r.dl() & 0x20) != 0;
        return succeed(r);
    }
    uint16_t info = 0;
    switch (h->device) {
        case Device::File:
            info = h->written ? 0x02 : 0x42;  // drive C:, bit 6 while nothing was written
            break;
        case Device::Con:
            info = 0xD3;  // device, not at end, special, standard output and input
            break;
        case Device::Nul:
            info = 0xC4;
            break;
        case Device::Prn:
        case Device::Lpt1:
        case Device::Aux:
            info = 0xC0;
            break;
    }
    if (h->device != Device::File && h->raw)
        info |= 0x20;
    r.dx = info;
    r.ax = info;
    succeed(r);
}

uint16_t DosFiles::readConsole(uint8_t* to, uint16_t count, bool raw) {
    auto key = [this] {
        Registers k;
        k.setAh(0x00);
        m_.interrupt(0x16, k);
        return k.al();
    };
    if (raw) {
        for (uint16_t i = 0; i < count; ++i)
            to[i] = key();
        return count;
    }
    // Cooked input is a whole line, typed with echo and backspace; a read takes what it asks
    // for and leaves the rest for the next one.
    if (consoleLine_.empty()) {
        for (;;) {
            const uint8_t ch = key();
            if (ch == 13) {
                teletype(m_, 13);
                teletype(m_, 10);
                consoleLine_ += "\r\n";
                break;
            }
            if (ch == 8) {
                if (!consoleLine_.empty()) {
                    consoleLine_.pop_back();
                    teletype(m_, 8), teletype(m_, ' '), teletype(m_, 8);
                }
                continue;
            }
            if (ch == 0 || ch == 0xE0)
                continue;  // extended keys do not type
            consoleLine_ += static_cast<char>(ch);
            teletype(m_, ch);
        }
    }
    const auto n = static_cast<uint16_t>(count < consoleLine_.size() ? count : consoleLine_.size());
    std::memcpy(to, consoleLine_.data(), n);
    consoleLine_.erase(0, n);
    return n;
}

DeviceWrite DosFiles::writeDevice(Handle& h, const uint8_t* from, uint16_t count) {
    // A device in cooked mode takes Ctrl+Z as the end of the text; in raw mode every byte
    // goes through.
    uint16_t n = count;
    if (!h.raw && h.device != Device::Nul) {
        const void* z = std::memchr(from, ctrlZ, count);
        if (z != nullptr)
            n = static_cast<uint16_t>(static_cast<const uint8_t*>(z) - from);
    }
    switch (h.device) {
        case Device::Con:
            for (uint16_t i = 0; i < n; ++i)
                consoleOut(m_, from[i]);
            break;
        case Device::Prn:
            return writeToPrinter(m_, PrinterDevice::Prn, from, n);
        case Device::Lpt1:
            return writeToPrinter(m_, PrinterDevice::Lpt1, from, n);
        case Device::Nul:
        case Device::Aux:
        case Device::File:
            break;
    }
    return {n, false};
}

}  // namespace

DosFileServices& makeDosFiles(Machine& m) {
    installPrinterDrivers(m);
    return m.own(std::make_unique<DosFiles>(m));
}

}  // namespace machine
