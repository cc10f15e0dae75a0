// The packer as it is run: its exit codes, what it writes and what it leaves alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_directory.h"
#include "tools/picpack/dos_executable.h"
#include "tools/picpack/load_image.h"

namespace {

using testing_support::TempDirectory;

std::string greyPng(int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 37 % 256);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string file(size, '\0');
    EXPECT_TRUE(
        png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr));
    file.resize(size);
    return file;
}

class Picpack : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        dir.write("in.png", greyPng(21, 13));
    }

    // Runs picpack in the test's directory, under the umask given; its exit code.
    int run(const std::string& arguments, const char* umask = "022") {
        const std::string command = std::string("umask ") + umask + " && cd '" + dir.path() +
                                    "' && '" PICPACK_PROGRAM "' " + arguments +
                                    " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string errors() const { return dir.read("err.txt"); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
    // Only the files the test made and the ones named: no file left half-written.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDirectory dir;
};

// The load image of the picture program, after the executable's header.
std::vector<uint8_t> loadImageIn(const std::string& file) {
    EXPECT_GT(file.size(), picpack::exeHeaderBytes);
    EXPECT_EQ(file.substr(0, 2), "MZ");
    return {file.begin() + picpack::exeHeaderBytes, file.end()};
}

TEST_F(Picpack, WritesThePictureProgram) {
    ASSERT_EQ(run("in.png --depth 4 --output PIC.EXE"), 0) << errors();
    const std::vector<uint8_t> bytes = loadImageIn(dir.read("PIC.EXE"));
    const picpack::LoadImageView view = picpack::readLoadImage(bytes);
    EXPECT_EQ(view.width, 21);
    EXPECT_EQ(view.height, 13);
    EXPECT_EQ(view.depth, 4);
    EXPECT_EQ(view.encoding, picpack::Encoding::runLength);
    EXPECT_EQ(picpack::decodeLoadImage(bytes).pixels.size(), 21u * 13u);
    EXPECT_EQ(errors(), "");
}

struct DepthCase {
    const char* depth;
    int code;
};

class PicpackDepths : public Picpack, public testing::WithParamInterface<DepthCase> {};

TEST_P(PicpackDepths, AreOneTwoThreeFourAndEight) {
    const int code = run(std::string("in.png --depth ") + GetParam().depth + " --output OUT.IMG");
    EXPECT_EQ(code, GetParam().code) << errors();
    EXPECT_EQ(exists("OUT.IMG"), GetParam().code == 0);
    if (GetParam().code == 2) {
        EXPECT_NE(errors().find("--depth must be"), std::string::npos) << errors();
        EXPECT_NE(errors().find("usage: picpack"), std::string::npos) << errors();
    }
}

INSTANTIATE_TEST_SUITE_P(Picpack, PicpackDepths,
                         testing::Values(DepthCase{"1", 0}, DepthCase{"2", 0}, DepthCase{"3", 0},
                                         DepthCase{"4", 0}, DepthCase{"8", 0}, DepthCase{"5", 2},
                                         DepthCase{"0", 2}, DepthCase{"16", 2},
                                         DepthCase{"eight", 2}, DepthCase{"4x", 2},
                                         DepthCase{"''", 2}));

struct CommandLineCase {
    const char* name;
    const char* arguments;
    const char* says;
};

class PicpackCommandLines : public Picpack, public testing::WithParamInterface<CommandLineCase> {};

TEST_P(PicpackCommandLines, ThatAreWrongEndWithTheUsage) {
    EXPECT_EQ(run(GetParam().arguments), 2);
    EXPECT_NE(errors().find(GetParam().says), std::string::npos) << errors();
    EXPECT_FALSE(exists("OUT.IMG"));
}

INSTANTIATE_TEST_SUITE_P(
    Picpack, PicpackCommandLines,
    testing::Values(
        CommandLineCase{"NoPicture", "--depth 8 --output OUT.IMG", "are needed"},
        CommandLineCase{"NoOutput", "in.png --depth 8", "are needed"},
        CommandLineCase{"NoDepth", "in.png --output OUT.IMG", "are needed"},
        CommandLineCase{"DepthWithoutValue", "in.png --output OUT.IMG --depth",
                        "--depth needs a value"},
        CommandLineCase{"UnknownOption", "in.png --depth 8 --output OUT.IMG --fast",
                        "unknown option --fast"},
        CommandLineCase{"TwoPictures", "in.png in.png --depth 8 --output OUT.IMG",
                        "more than one picture"},
        CommandLineCase{"DitherAboveOne", "in.png --depth 8 --output OUT.IMG --dither 2",
                        "--dither must be 0 to 1"},
        CommandLineCase{"DitherNotANumber", "in.png --depth 8 --output OUT.IMG --dither much",
                        "--dither must be 0 to 1"},
        CommandLineCase{"PaddingRawData", "in.png --depth 8 --output OUT.IMG --raw --data-size 900",
                        "--data-size pads run-length data"}),
    [](const auto& p) { return std::string(p.param.name); });

struct InputCase {
    const char* name;
    const char* arguments;
    const char* says;
};

class PicpackInputs : public Picpack, public testing::WithParamInterface<InputCase> {
  protected:
    void SetUp() override {
        Picpack::SetUp();
        dir.write("text.png", "not a picture\n");
        dir.write("wide.png", greyPng(2049, 2));
        dir.write("OLD.IMG", "what was there before");
        dir.write("empty.bin", "");
        // A PNG of 44 bytes whose text chunk claims 2 GiB.
        dir.write("claims.png", greyPng(2, 2).substr(0, 33) +
                                    std::string("\x7f\xff\xff\xf0tEXt", 8) + std::string(3, 'x'));
        mkfifo(dir.file("fifo.png").c_str(), 0600);
        const int big = open(dir.file("big.bin").c_str(), O_WRONLY | O_CREAT, 0600);
        EXPECT_EQ(ftruncate(big, 64 << 20), 0);
        close(big);
    }
};

TEST_P(PicpackInputs, ThatCannotBePackedLeaveTheOutputAlone) {
    const auto before = files();
    EXPECT_EQ(run(std::string(GetParam().arguments) + " --output OLD.IMG"), 1);
    EXPECT_NE(errors().find(GetParam().says), std::string::npos) << errors();
    EXPECT_EQ(dir.read("OLD.IMG"), "what was there before");
    auto after = files();
    std::erase(after, "out.txt");
    std::erase(after, "err.txt");
    auto expected = before;
    std::erase(expected, "out.txt");
    std::erase(expected, "err.txt");
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Picpack, PicpackInputs,
    testing::Values(InputCase{"NotAPng", "text.png --depth 8", "text.png: not a PNG file"},
                    InputCase{"Missing", "none.png --depth 8", "cannot read none.png"},
                    InputCase{"TooWide", "wide.png --depth 1", "at most 2048 x 480"},
                    InputCase{"EmptyCode", "in.png --depth 8 --code empty.bin",
                              "the display code in empty.bin is empty"},
                    InputCase{"DataTooSmall", "in.png --depth 8 --data-size 10",
                              "more than the 10 it must fit"},
                    InputCase{"AChunkPastTheEnd", "claims.png --depth 8",
                              "its tEXt chunk claims 2147483632 bytes, more than the 3 left"},
                    InputCase{"AFifo", "fifo.png --depth 8", "fifo.png: it is not a regular file"},
                    InputCase{"ADevice", "/dev/zero --depth 8", "it is not a regular file"},
                    InputCase{"ADirectory", ". --depth 8", "it is not a regular file"},
                    InputCase{"TooLarge", "big.bin --depth 8",
                              "it is 67108864 bytes, more than the 33554432 picpack reads"},
                    InputCase{"CodeTooLarge", "in.png --depth 8 --code big.bin",
                              "big.bin: it is 67108864 bytes, more than the"},
                    InputCase{"ANameWithAnEscape", "\"$(printf '\\033')[31m.png\" --depth 8",
                              "cannot read \\x1b[31m.png"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Picpack, AnOutputThatCannotBeWrittenIsAFault) {
    EXPECT_EQ(run("in.png --depth 8 --output no/such/dir/OUT.IMG"), 1);
    EXPECT_NE(errors().find("cannot write no/such/dir/OUT.IMG"), std::string::npos) << errors();
}

// Only a regular file or a new name is written, through a link to a regular file too (the link
// stays); a device, a fifo, a directory or a link to nothing is refused and stays as it was.
// '-' is standard output.
TEST_F(Picpack, WritesOnlyARegularFileOrANewName) {
    ASSERT_EQ(run("in.png --depth 4 --output PIC.EXE"), 0) << errors();
    const std::string program = dir.read("PIC.EXE");
    dir.write("target.exe", "old");
    ASSERT_EQ(symlink("target.exe", dir.file("link.exe").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.exe", dir.file("dangling.exe").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.exe").c_str(), 0600), 0);

    EXPECT_EQ(run("in.png --depth 4 --output link.exe"), 0) << errors();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.exe")));
    EXPECT_EQ(dir.read("target.exe"), program);

    // The device: as root a null device of the test's own, since a picpack that took it would
    // rename its output over the system's /dev/null (a mutation run's fault did); otherwise
    // /dev/null, which only root could replace.
    std::string device = "/dev/null";
    if (geteuid() == 0) {
        device = "null.exe";
        ASSERT_EQ(mknod(dir.file(device).c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    for (const std::string& refused :
         {device, std::string("fifo.exe"), std::string("dangling.exe"), std::string(".")}) {
        SCOPED_TRACE(refused);
        const auto before = files();
        EXPECT_EQ(run("in.png --depth 4 --output " + refused), 1);
        EXPECT_NE(errors().find("cannot write " + refused), std::string::npos) << errors();
        EXPECT_EQ(files(), before) << "no temporary file left";
    }
    struct stat st {};
    ASSERT_EQ(stat(device.starts_with("/") ? device.c_str() : dir.file(device).c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device << " is still the device";
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo.exe")));
    EXPECT_FALSE(exists("nowhere.exe"));

    EXPECT_EQ(run("in.png --depth 4 --output -"), 0) << errors();
    EXPECT_EQ(dir.read("out.txt"), program);
}

// The output is as readable as any file made under the user's umask, though its temporary file
// was made for its owner alone; a file written over takes the same.
TEST_F(Picpack, TheOutputsModeFollowsTheUmask) {
    const struct {
        const char* umask;
        mode_t mode;
    } cases[] = {{"022", 0644}, {"077", 0600}, {"002", 0664}, {"000", 0666}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        for (const char* output : {"NEW.EXE", "NEW.EXE"}) {  // made, then written over
            ASSERT_EQ(run(std::string("in.png --depth 4 --output ") + output, c.umask), 0)
                << errors();
            struct stat st {};
            ASSERT_EQ(stat(dir.file(output).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
        }
        std::filesystem::remove(dir.file("NEW.EXE"));
    }
}

TEST_F(Picpack, DoubleDashEndsTheOptions) {
    dir.write("-odd.png", dir.read("in.png"));
    EXPECT_EQ(run("--depth 4 --output PIC.EXE -- -odd.png"), 0) << errors();
    EXPECT_TRUE(exists("PIC.EXE"));
    EXPECT_EQ(run("--depth 4 --output PIC.EXE -odd.png"), 2);
    EXPECT_NE(errors().find("unknown option -odd.png"), std::string::npos) << errors();
    // After it even "--" is a picture's name, and "-" is one anywhere.
    for (const char* name : {"--", "-"}) {
        SCOPED_TRACE(name);
        dir.write(name, dir.read("in.png"));
        std::filesystem::remove(dir.file("PIC.EXE"));
        const std::string where = std::string(name) == "--" ? "-- " : "";
        EXPECT_EQ(run("--depth 4 --output PIC.EXE " + where + name), 0) << errors();
        EXPECT_TRUE(exists("PIC.EXE"));
    }
}

TEST_F(Picpack, TakesTheDisplayCodeAndPadsTheData) {
    dir.write("code.bin", std::string(300, '\x90'));
    ASSERT_EQ(run("in.png --depth 8 --output OUT.EXE --code code.bin --data-size 300"), 0)
        << errors();
    const std::vector<uint8_t> bytes = loadImageIn(dir.read("OUT.EXE"));
    const std::string image(bytes.begin(), bytes.end());
    // 07A0h + 300 bytes of code + 512 of stack, rounded up to 16.
    ASSERT_EQ(image.size(), 0xAD0u + 300u);
    EXPECT_EQ(image.substr(0x7A0, 300), std::string(300, '\x90'));
    // The header holds the code's end plus 512, unrounded.
    EXPECT_EQ(static_cast<uint8_t>(image[9]) | static_cast<uint8_t>(image[10]) << 8, 0xACC);
}

TEST_F(Picpack, NotesWhatNoDisplayShows) {
    dir.write("big.png", greyPng(400, 10));
    ASSERT_EQ(run("big.png --depth 8 --output OUT.IMG"), 0) << errors();
    EXPECT_NE(errors().find("note: at depth 8 no display shows more than"), std::string::npos)
        << errors();
    EXPECT_TRUE(exists("OUT.IMG"));
}

TEST_F(Picpack, HelpIsTheUsage) {
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(dir.read("out.txt").find("usage: picpack PICTURE.png --depth D"), std::string::npos);
}

}  // namespace
