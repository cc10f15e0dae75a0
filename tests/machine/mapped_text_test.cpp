#include "machine/dos/mapped_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "machine/dos/file_look.h"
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

namespace {

// A big file is looked at in parts at once: whatever the parts' bounds cut (a UTF-8 sequence,
// a CR LF), the form is the one a look in one part finds.
TEST(FileLook, PartsFindWhatOneLookFinds) {
    using machine::TextForm;
    const struct {
        const char* what;
        std::string bytes;
        TextForm form;
    } cases[] = {
        {"UTF-8, Unix lines", "a╔═╗\nb€ 𝄞 é\nc─\n", {true, true}},
        {"UTF-8, CR LF", "a╔═╗\r\nb€ 𝄞 é\r\nc─\r\n", {true, false}},
        {"a stray continuation byte",
         "a╔═╗\nb\x80"
         "c\nd─\n",
         {false, true}},
        {"a sequence one byte short", "a╔═\xE2\x95\nb\n", {false, true}},
        {"cut by the file's end", "a╔═╗\nb\xE2\x95", {false, true}},
        {"a surrogate", "a\xED\xA0\x80z\n", {false, true}},
        {"ASCII", "plain\ntext\n", {false, true}},
    };
    TempDirectory dir;
    for (const auto& c : cases) {
        dir.write("look.txt", c.bytes);
        const int fd = ::open(dir.file("look.txt").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        for (uint64_t part = 1; part <= c.bytes.size(); ++part) {
            const std::optional<TextForm> form = machine::lookAtFile(fd, {}, part);
            ASSERT_TRUE(form) << c.what;
            EXPECT_EQ(form->utf8, c.form.utf8) << c.what << ", parts of " << part;
            EXPECT_EQ(form->unixLines, c.form.unixLines) << c.what << ", parts of " << part;
        }
        ::close(fd);
    }
}

}  // namespace
