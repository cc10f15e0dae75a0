#include "machine/core/machine.h"

#include <cstring>
#include <stdexcept>

#include "machine/core/host.h"
#include "machine/devices/printer.h"
#include "machine/dos/mapped_text.h"

namespace machine {

namespace {
Machine* currentMachine = nullptr;
uint64_t machinesBuilt = 0;

// Ticks of the BIOS timer in a day: 1193180 / 65536 per second, 1800B0h at midnight.
constexpr uint64_t ticksPerDay = 0x1800B0;
constexpr uint64_t usPerDay = 86'400'000'000ull;
}  // namespace

bool isMonochrome(Adapter a) {
    return a == Adapter::Mda || a == Adapter::Hercules || a == Adapter::EgaMono ||
           a == Adapter::VgaMono;
}

Machine::Machine(const MachineConfig& config, Host& host)
    : config_(config),
      serial_(++machinesBuilt),
      host_(&host),
      memory_(memorySize),
      clock_(config.virtualClock, config.start),
      printer_(std::make_unique<Printer>(clock_, config.printer)),
      mappedText_(config.mappedName.empty()
                      ? nullptr
                      : std::make_unique<MappedText>(config.mappedFile, config.mappedText)),
      interrupts_(256),
      ports_(65536) {
    currentMachine = this;
    installBiosDataArea();
    installVideo(*this);
    installVideoBios(*this);
    installEquipment(*this);
    installKeyboardBios(*this);
    installTimerBios(*this);
    installDos(*this);
    installErrorPrompt(*this);
    installMouseDriver(*this);
    installPrinter(*this);
    installDesqview(*this);
    sync();
}

Machine::~Machine() {
    if (currentMachine == this)
        currentMachine = nullptr;
}

Machine& Machine::current() {
    if (currentMachine == nullptr)
        throw std::logic_error("the program asked for its machine, and no machine is running");
    return *currentMachine;
}
bool Machine::hasCurrent() {
    return currentMachine != nullptr;
}

int Machine::run(const std::function<void()>& program) {
    currentMachine = this;
    int code = 0;
    try {
        program();
    } catch (const ProgramExit& e) {
        code = e.code;
    } catch (...) {
        printer_->endPrintout();
        throw;
    }
    printer_->endPrintout();
    host_->programEnded(panel_, code);
    return code;
}

void Machine::exitProgram(int code) {
    throw ProgramExit{code};
}

uint16_t Machine::peek16(uint32_t a) const {
    return static_cast<uint16_t>(peek8(a) | (peek8(a + 1) << 8));
}
uint32_t Machine::peek32(uint32_t a) const {
    return peek16(a) | (static_cast<uint32_t>(peek16(a + 2)) << 16);
}
void Machine::poke16(uint32_t a, uint16_t v) {
    poke8(a, static_cast<uint8_t>(v));
    poke8(a + 1, static_cast<uint8_t>(v >> 8));
}
void Machine::poke32(uint32_t a, uint32_t v) {
    poke16(a, static_cast<uint16_t>(v));
    poke16(a + 2, static_cast<uint16_t>(v >> 16));
}

uint8_t* Machine::at(uint16_t segment, uint16_t offset) {
    const uint32_t a = linearAddress(segment, offset);
    const MemoryKind kind = memory_.kind(a);
    if (kind == MemoryKind::Absent || kind == MemoryKind::Planar)
        throw std::logic_error(kind == MemoryKind::Absent
                                   ? "the program asked for a pointer into absent memory"
                                   : "the program asked for a pointer into the planes' window");
    return memory_.bytes() + a;
}

bool Machine::toRealAddress(const void* p, uint16_t& segment, uint16_t& offset) const {
    const auto* b = static_cast<const uint8_t*>(p);
    if (b < memory_.bytes() || b >= memory_.bytes() + 0x100000)
        return false;
    const auto linearAddress = static_cast<uint32_t>(b - memory_.bytes());
    segment = static_cast<uint16_t>(linearAddress >> 4);
    offset = static_cast<uint16_t>(linearAddress & 0xF);
    return true;
}

void Machine::interrupt(uint8_t vector, Registers& r) {
    sync();
    const uint32_t target = peek32(vector * 4u);
    for (const auto& [address, routine] : programRoutines_) {
        if (address == target) {
            routine(r);
            return;
        }
    }
    auto& chain = interrupts_[vector];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)(r))
            return;
    }
    // Nothing answers: the vector points at an IRET, registers come back unchanged.
}

void Machine::hookInterrupt(uint8_t vector, InterruptHandler handler) {
    interrupts_[vector].push_back(std::move(handler));
}

void Machine::defineProgramRoutine(uint16_t segment, uint16_t offset, ProgramRoutine routine) {
    const uint32_t address = static_cast<uint32_t>(segment) << 16 | offset;
    for (auto& entry : programRoutines_) {
        if (entry.first == address) {
            entry.second = std::move(routine);
            return;
        }
    }
    programRoutines_.emplace_back(address, std::move(routine));
}

void Machine::setVector(uint8_t vector, uint16_t segment, uint16_t offset) {
    poke16(vector * 4u, offset);
    poke16(vector * 4u + 2, segment);
}

uint8_t Machine::in(uint16_t port) {
    sync();
    const auto& h = ports_[port];
    return h.in ? h.in() : 0xFF;  // an open bus reads as all ones
}

void Machine::out(uint16_t port, uint8_t value) {
    sync();
    const auto& h = ports_[port];
    if (h.out)
        h.out(value);
}

void Machine::mapPort(uint16_t port, PortHandlers handlers) {
    ports_[port] = std::move(handlers);
}

void Machine::installBiosDataArea() {
    // Interrupt vectors of services nobody answers point at an IRET in the BIOS segment.
    constexpr uint16_t biosSegment = 0xF000, iretOffset = 0xFF53;
    poke8(linearAddress(biosSegment, iretOffset), 0xCF);
    for (int v = 0; v < 256; ++v)
        setVector(static_cast<uint8_t>(v), biosSegment, iretOffset);
    // The keyboard buffer pointers, empty, as the BIOS sets them.
    poke16(bda::keyboardHead, bda::keyboardBufferOffset);
    poke16(bda::keyboardTail, bda::keyboardBufferOffset);
    poke16(bda::keyboardBufferStart, bda::keyboardBufferOffset);
    poke16(bda::keyboardBufferEnd, bda::keyboardBufferEndOffset);
}

// The count runs at 1193180 / 65536 Hz, which makes 1800B0h ticks a day; it is scaled to
// the day so that it wraps to 0 exactly when the date changes, together with the flag.
void Machine::updateTicks() {
    const uint64_t ticks = clock_.usSinceMidnight() * ticksPerDay / usPerDay;
    poke32(bda::tickCount, static_cast<uint32_t>(ticks));
    const uint64_t midnights = clock_.midnightsPassed();
    if (midnights != midnightsSeen_)
        poke8(bda::midnightFlag, 1);
    midnightsSeen_ = midnights;
}

void Machine::sync() {
    if (inSync_)
        return;
    inSync_ = true;
    updateTicks();
    for (auto& hook : syncHooks_)
        hook();
    inSync_ = false;
}

void Machine::delay(uint64_t us) {
    ++waits_;
    sync();
    host_->delay(panel_, us);
    sync();
}

void Machine::idle() {
    ++waits_;
    sync();
    host_->idle(panel_);
    sync();
}

void Machine::waitForKey() {
    ++waits_;
    sync();
    // Time-driven state stays current through a long wait (a printout ends while the program
    // waits for a key).
    while (keyboard_.empty()) {
        host_->waitForKey(panel_);
        sync();
    }
}

std::string Machine::hostPath(const std::string& dosName) const {
    std::string name;
    name.reserve(dosName.size());
    for (char c : dosName)
        name += c == '\\' ? '/' : c;
    if (!name.empty() && name[0] == '/')
        return name;
    if (config_.currentDirectory.empty())
        return name;
    return config_.currentDirectory + "/" + name;
}

}  // namespace machine
