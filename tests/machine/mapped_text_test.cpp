#include "machine/dos/mapped_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_directory.h"

namespace {

using machine::MappedText;
using machine::TextMapping;
using testing_support::TempDirectory;

std::string transcode(const machine::TextForm& form, machine::TextPoint& point,
                      const std::string& bytes, bool fileEnds) {
    std::string out(bytes.size() * machine::mostOutputPerByte, '\0');
    const size_t n =
        machine::transcodeText(form, point, reinterpret_cast<const uint8_t*>(bytes.data()),
                               bytes.size(), fileEnds, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(n);
    return out;
}

// A character or a tab cut by the end of a piece comes out whole with the next piece.
TEST(TextTranscoder, GoesOnAcrossPieces) {
    const machine::TextForm utf8{true, true};
    machine::TextPoint point;
    EXPECT_EQ(transcode(utf8, point, "ab\xC3", false), "ab");
    EXPECT_EQ(point.source, 2u);
    EXPECT_EQ(transcode(utf8, point, "\xC3\xA9\tx\n", false), "\x82     x\r\n");
    EXPECT_EQ(point.output, 11u);
    EXPECT_EQ(point.column, 0u);
    // At the file's end a cut sequence is not UTF-8.
    EXPECT_EQ(transcode(utf8, point, "\xE2\x94", true), "?");
}

class MappedTextFile : public ::testing::Test {
  protected:
    MappedText& open(const std::string& bytes, TextMapping mapping = {}) {
        dir_.write("user.txt", bytes);
        text_ = std::make_unique<MappedText>(dir_.file("user.txt"), mapping);
        EXPECT_EQ(text_->open(), 0);
        return *text_;
    }
    static std::string readAt(MappedText& t, uint64_t offset, size_t count) {
        std::string s(count, '\0');
        const int64_t n = t.read(offset, reinterpret_cast<uint8_t*>(s.data()), count);
        s.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return s;
    }

    TempDirectory dir_;
    std::unique_ptr<MappedText> text_;
};

// Reads anywhere in a big mapped text, backwards and forwards, give the bytes that reading it
// from the start gives, and its size is the mapped text's.
TEST_F(MappedTextFile, ReadsAnywhereGiveTheTextReadFromTheStart) {
    std::string bytes;
    std::string expected;
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
        bytes += "\t\xE2\x95\x90 " + std::to_string(i) + "\n";
        expected += "        \xCD " + std::to_string(i) + "\r\n";
    }
    MappedText& t = open(bytes);
    EXPECT_EQ(t.size(), static_cast<int64_t>(expected.size()));
    const uint64_t offsets[] = {0, 2'500'000, 17, 1'000'003, expected.size() - 5, 300'000};
    for (const uint64_t at : offsets)
        EXPECT_EQ(readAt(t, at, 40000), expected.substr(at, 40000)) << at;
    EXPECT_EQ(readAt(t, expected.size(), 10), "");
}

TEST_F(MappedTextFile, AFileShownAsItIsReadsStraightThrough) {
    MappedText& t = open("\xC9\xCD\xBB\tx\r\n");
    EXPECT_TRUE(t.form().asItIs());
    EXPECT_EQ(t.size(), 7);
    EXPECT_EQ(readAt(t, 3, 10), "\tx\r\n");
}

TEST_F(MappedTextFile, TheFirstOpenOfAFileThatIsGoneFails) {
    text_ = std::make_unique<MappedText>(dir_.file("none.txt"), TextMapping{});
    EXPECT_EQ(text_->open(), ENOENT);
}

}  // namespace
