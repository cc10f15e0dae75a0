#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "machine/devices/printer.h"
#include "runtime/dos.h"
#include "runtime/system.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_machine.h"

using machine::Registers;
using testing_support::TempDirectory;
using testing_support::TestMachine;

namespace {

// The DOS file services as a program calls them: names and buffers in the transfer area.
class DosFiles : public ::testing::Test {
  protected:
    DosFiles() : tm_(configFor(dir_)) {}

    static machine::MachineConfig configFor(const TempDirectory& dir) {
        auto config = testing_support::virtualConfig();
        config.currentDirectory = dir.path();
        return config;
    }

    Registers call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, const char* name = nullptr) {
        Registers r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.ds = rt::transferSegment();
        r.dx = 0;
        if (name != nullptr)
            std::memcpy(rt::transferBuffer(), name, std::strlen(name) + 1);
        tm_->interrupt(0x21, r);
        return r;
    }
    uint16_t openFile(const char* name, uint8_t access) {
        const Registers r = call(static_cast<uint16_t>(0x3D00 | access), 0, 0, name);
        EXPECT_FALSE(r.carry()) << name << " error " << r.ax;
        return r.ax;
    }
    Registers seek(uint16_t h, uint8_t from, int32_t distance) {
        Registers r;
        r.ax = static_cast<uint16_t>(0x4200 | from);
        r.bx = h;
        r.cx = static_cast<uint16_t>(static_cast<uint32_t>(distance) >> 16);
        r.dx = static_cast<uint16_t>(distance);
        tm_->interrupt(0x21, r);
        return r;
    }
    // The DOS error of a call, 0 when it succeeded.
    static uint16_t error(const Registers& r) { return r.carry() ? r.ax : 0; }

    TempDirectory dir_;
    TestMachine tm_;
};

TEST_F(DosFiles, OpenReadSeekAndWriteAFile) {
    dir_.write("DATA.BIN", "0123456789");
    const uint16_t h = openFile("DATA.BIN", 2);
    EXPECT_GT(h, 4);  // 0 to 4 are the standard devices
    Registers r = call(0x3F00, h, 4);
    EXPECT_EQ(error(r), 0);
    EXPECT_EQ(r.ax, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rt::transferBuffer()), 4), "0123");
    const Registers s = seek(h, 2, -2);  // two bytes before the end
    EXPECT_EQ(error(s), 0);
    EXPECT_EQ(s.ax, 8);
    EXPECT_EQ(s.dx, 0);
    std::memcpy(rt::transferBuffer(), "XY", 2);
    r = call(0x4000, h, 2);
    EXPECT_EQ(r.ax, 2);
    r = call(0x3F00, h, 100);  // at the end now
    EXPECT_EQ(error(r), 0);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(error(call(0x3E00, h)), 0);
    EXPECT_EQ(dir_.read("DATA.BIN"), "01234567XY");
    EXPECT_EQ(error(call(0x3E00, h)), 6);  // closed already
}

TEST_F(DosFiles, WritingNothingCutsTheFileAtThePosition) {
    dir_.write("CUT.TXT", "keep this, drop this");
    const uint16_t h = openFile("CUT.TXT", 1);
    seek(h, 0, 9);
    EXPECT_EQ(error(call(0x4000, h, 0)), 0);
    call(0x3E00, h);
    EXPECT_EQ(dir_.read("CUT.TXT"), "keep this");
}

TEST_F(DosFiles, ErrorsComeBackAsDosCodes) {
    std::filesystem::create_directory(dir_.file("SUB"));
    dir_.write("FILE.TXT", "x");
    // Neither a fifo nor a device is a file of a DOS disk; opened, they would wait or never
    // end.
    ASSERT_EQ(mkfifo(dir_.file("FIFO.DOC").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir_.file("ZERO.DOC"));
    const uint16_t readOnly = openFile("FILE.TXT", 0);
    const uint16_t writeOnly = openFile("FILE.TXT", 1);
    struct Case {
        const char* what;
        uint16_t ax, bx, cx;
        const char* name;
        uint16_t dosError;
    };
    const Case cases[] = {
        {"open a missing file", 0x3D00, 0, 0, "NONE.TXT", 2},
        {"open in a missing directory", 0x3D00, 0, 0, "NODIR\\NONE.TXT", 3},
        {"open through a file as directory", 0x3D00, 0, 0, "FILE.TXT\\X", 3},
        {"open a directory", 0x3D00, 0, 0, "SUB", 5},
        {"create over a directory", 0x3C00, 0, 0, "SUB", 5},
        {"create in a missing directory", 0x3C00, 0, 0, "NODIR\\NEW.TXT", 3},
        {"create a directory entry", 0x3C00, 0, 0x10, "NEW.TXT", 5},
        {"open a fifo to read", 0x3D00, 0, 0, "FIFO.DOC", 5},
        {"open a fifo to write", 0x3D01, 0, 0, "FIFO.DOC", 5},
        {"open a fifo to read and write", 0x3D02, 0, 0, "FIFO.DOC", 5},
        {"create over a fifo", 0x3C00, 0, 0, "FIFO.DOC", 5},
        {"open a link to a device", 0x3D00, 0, 0, "ZERO.DOC", 5},
        {"create over a link to a device", 0x3C00, 0, 0, "ZERO.DOC", 5},
        {"bad access code", 0x3D03, 0, 0, "FILE.TXT", 12},
        {"read a write-only handle", 0x3F00, writeOnly, 1, nullptr, 5},
        {"write a read-only handle", 0x4000, readOnly, 1, nullptr, 5},
        {"read an unknown handle", 0x3F00, 19, 1, nullptr, 6},
        {"close a handle out of range", 0x3E00, 300, 0, nullptr, 6},
        {"attributes of nothing", 0x4300, 0, 0, "NONE.TXT", 2},
        {"attributes in a missing directory", 0x4300, 0, 0, "NODIR\\X", 3},
        {"raw mode for a file", 0x4401, readOnly, 0, nullptr, 1},
    };
    for (const Case& c : cases) {
        Registers r = call(c.ax, c.bx, c.cx, c.name);
        if (c.ax == 0x4401) {
            r.dx = 0x20;
            r.ax = c.ax;
            r.bx = c.bx;
            tm_->interrupt(0x21, r);
        }
        EXPECT_TRUE(r.carry()) << c.what;
        EXPECT_EQ(r.ax, c.dosError) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.file("NEW.TXT")));
}

TEST_F(DosFiles, HandlesRunOutAfterTwenty) {
    dir_.write("F.TXT", "x");
    int opened = 0;
    Registers r;
    for (;;) {
        r = call(0x3D00, 0, 0, "F.TXT");
        if (r.carry())
            break;
        ++opened;
    }
    EXPECT_EQ(opened, 15);  // 20 handles less the five standard ones
    EXPECT_EQ(r.ax, 4);
    EXPECT_EQ(error(call(0x3E00, 7)), 0);
    EXPECT_EQ(call(0x3D00, 0, 0, "F.TXT").ax, 7);  // the lowest free handle again
}

TEST_F(DosFiles, DeviceInformationTellsFilesFromDevices) {
    dir_.write("F.TXT", "x");
    const uint16_t file = openFile("F.TXT", 2);
    const uint16_t printer = openFile("LPT1", 1);
    const uint16_t nul = openFile("C:\\DEV\\NUL.TXT", 1);  // devices are found anywhere
    EXPECT_EQ(call(0x4400, file).dx & 0x80, 0);
    EXPECT_EQ(call(0x4400, printer).dx & 0x80, 0x80);
    EXPECT_EQ(call(0x4400, nul).dx & 0x84, 0x84);
    EXPECT_EQ(call(0x4400, 1).dx & 0x83, 0x83);  // standard output is the console
    EXPECT_EQ(call(0x4400, printer).dx & 0x20, 0);
    Registers set;
    set.ax = 0x4401;
    set.bx = printer;
    set.dx = static_cast<uint16_t>((call(0x4400, printer).dx & 0xFF) | 0x20);
    tm_->interrupt(0x21, set);
    EXPECT_FALSE(set.carry());
    EXPECT_EQ(call(0x4400, printer).dx & 0x20, 0x20);
    std::memcpy(rt::transferBuffer(), "\x1a\x0c", 2);
    EXPECT_EQ(call(0x4000, printer, 2).ax, 2);
    EXPECT_EQ(call(0x4000, nul, 2).ax, 2);
    EXPECT_EQ(machine::printerOutput(tm_.machine()), "\x1a\x0c");
}

TEST_F(DosFiles, GetFileAttrTellsFilesDirectoriesAndReadOnlyFiles) {
    dir_.write("PLAIN.TXT", "x");
    dir_.write("locked.txt", "x");
    std::filesystem::create_directory(dir_.file("SUB"));
    chmod(dir_.file("locked.txt").c_str(), 0444);
    const bool canSeeReadOnly = access(dir_.file("locked.txt").c_str(), W_OK) != 0;  // not root
    struct Case {
        const char* name;
        uint16_t error, attr;
    };
    const Case cases[] = {
        {"PLAIN.TXT", 0, rt::attrArchive},
        {"plain.txt", 0, rt::attrArchive},
        {"SUB", 0, rt::attrDirectory},
        {"SUB\\", 0, rt::attrDirectory},
        {"MISSING.TXT", 2, 0},
        {"NODIR\\PLAIN.TXT", 3, 0},
        {"", 2, 0},
    };
    tm_.run([&] {
        for (const Case& c : cases) {
            uint16_t attr = 0xFFFF;
            EXPECT_EQ(rt::getFileAttr(c.name, attr), c.error) << c.name;
            if (c.error == 0) {
                EXPECT_EQ(attr, c.attr) << c.name;
            }
        }
        uint16_t attr = 0;
        EXPECT_EQ(rt::getFileAttr("LOCKED.TXT", attr), 0);
        EXPECT_EQ(attr, canSeeReadOnly ? rt::attrReadOnly | rt::attrArchive : rt::attrArchive);
    });
}

// A host's mapped file stands in the current directory under its DOS name, read-only, in place
// of whatever file of that name is there; other names are as they were.
class MappedFile : public ::testing::Test {
  protected:
    MappedFile() : mapped_(mappedConfig(dir_, elsewhere_)) {}

    static machine::MachineConfig mappedConfig(const TempDirectory& dir,
                                               const TempDirectory& elsewhere) {
        elsewhere.write("notes.nfo", "the user's file");
        dir.write("CREWMRPH.DOC", "the directory's own");
        dir.write("OTHER.TXT", "other");
        machine::MachineConfig config = testing_support::virtualConfig();
        config.currentDirectory = dir.path();
        config.mappedName = "CREWMRPH.DOC";
        config.mappedFile = elsewhere.file("notes.nfo");
        return config;
    }
    Registers callMapped(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                         const char* name = nullptr) {
        Registers r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.ds = rt::transferSegment();
        if (name != nullptr)
            std::memcpy(rt::transferBuffer(), name, std::strlen(name) + 1);
        mapped_->interrupt(0x21, r);
        return r;
    }
    std::string readAll(const char* name) {
        const Registers o = callMapped(0x3D00, 0, 0, name);
        if (o.carry())
            return "error " + std::to_string(o.ax);
        const Registers r = callMapped(0x3F00, o.ax, 100);
        callMapped(0x3E00, o.ax);
        return std::string(reinterpret_cast<char*>(rt::transferBuffer()), r.ax);
    }

    TempDirectory dir_, elsewhere_;
    TestMachine mapped_;
};

TEST_F(MappedFile, IsReadInPlaceOfTheDirectorysFileAndNeverWritten) {
    EXPECT_EQ(readAll("CREWMRPH.DOC"), "the user's file");
    EXPECT_EQ(readAll("crewmrph.doc"), "the user's file");
    EXPECT_EQ(readAll("C:CREWMRPH.DOC"), "the user's file");
    EXPECT_EQ(readAll("OTHER.TXT"), "other");
    const struct {
        const char* what;
        uint16_t ax, cx;
    } refused[] = {
        {"open to write", 0x3D01, 0},
        {"open to read and write", 0x3D02, 0},
        {"create over it", 0x3C00, 0},
    };
    for (const auto& c : refused) {
        const Registers r = callMapped(c.ax, 0, c.cx, "CREWMRPH.DOC");
        EXPECT_TRUE(r.carry()) << c.what;
        EXPECT_EQ(r.ax, 5) << c.what;
    }
    const Registers attr = callMapped(0x4300, 0, 0, "CREWMRPH.DOC");
    EXPECT_FALSE(attr.carry());
    EXPECT_EQ(attr.cx, rt::attrReadOnly | rt::attrArchive);
    EXPECT_EQ(elsewhere_.read("notes.nfo"), "the user's file");
    EXPECT_EQ(dir_.read("CREWMRPH.DOC"), "the directory's own");
}

// DOS reports the offsets and the size of the text the program reads, not of the host file.
TEST_F(MappedFile, SeeksAndSizesAreThoseOfTheMappedText) {
    elsewhere_.write("notes.nfo", "\xE2\x95\x94\xE2\x95\x97\nab\n");  // ╔╗ LF ab LF
    const uint16_t h = callMapped(0x3D00, 0, 0, "CREWMRPH.DOC").ax;
    auto seekMapped = [&](uint8_t from, int32_t distance) {
        Registers r;
        r.ax = static_cast<uint16_t>(0x4200 | from);
        r.bx = h;
        r.cx = static_cast<uint16_t>(static_cast<uint32_t>(distance) >> 16);
        r.dx = static_cast<uint16_t>(distance);
        mapped_->interrupt(0x21, r);
        return r;
    };
    const Registers end = seekMapped(2, 0);
    EXPECT_FALSE(end.carry());
    EXPECT_EQ(end.ax, 8);  // C9 BB CR LF a b CR LF
    EXPECT_EQ(end.dx, 0);
    EXPECT_EQ(seekMapped(0, 4).ax, 4);
    const Registers r = callMapped(0x3F00, h, 100);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rt::transferBuffer()), r.ax), "ab\r\n");
    EXPECT_TRUE(seekMapped(1, -16).carry());  // before the start
    callMapped(0x3E00, h);
}

TEST_F(MappedFile, ThatIsGoneIsNotFound) {
    std::filesystem::remove(elsewhere_.file("notes.nfo"));
    EXPECT_EQ(readAll("CREWMRPH.DOC"), "error 2");
}

}  // namespace
