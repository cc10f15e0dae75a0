#include "machine/dos/transcode_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "tests/support/temp_directory.h"

namespace {

using machine::MappedPiece;
using machine::TextForm;
using machine::TextPoint;
using machine::TranscodeAhead;
using testing_support::TempDirectory;

constexpr uint64_t span = TranscodeAhead::pieceSpan;

// The text in one call of the transcoder, from `from` on: what the pieces must add up to.
std::string inOneGo(const TextForm& form, const std::string& bytes, TextPoint from = {}) {
    std::string out((bytes.size() - from.source) * machine::mostOutputPerByte + 1, '\0');
    const size_t n = machine::transcodeText(
        form, from, reinterpret_cast<const uint8_t*>(bytes.data()) + from.source,
        bytes.size() - from.source, true, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(n);
    return out;
}

// Reads every piece from where the pieces were started: the pieces follow on from one another
// and the last ends where the source does.
std::string allPieces(TranscodeAhead& ahead, TextPoint from, uint64_t sourceSize) {
    std::string out;
    MappedPiece piece;
    TextPoint at = from;
    while (ahead.next(piece)) {
        EXPECT_EQ(piece.start.source, at.source);
        EXPECT_EQ(piece.start.output, at.output);
        EXPECT_EQ(piece.end.output, piece.start.output + piece.size);
        out.append(reinterpret_cast<const char*>(piece.bytes), piece.size);
        at = piece.end;
    }
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(at.source, sourceSize);
    return out;
}

// Lines of `count` bytes or so that put a line feed, a tab, a cut character or a CR where the
// pieces' spans end.
std::string linesAcrossSpans(const std::string& line, uint64_t spans) {
    std::string bytes;
    while (bytes.size() < spans * span + 3 * line.size())
        bytes += line;
    return bytes;
}

// Where two mapped texts first differ (their sizes, when one is the start of the other), or
// npos: a difference in megabytes of text is told by its place, not by the texts.
size_t firstDifference(const std::string& got, const std::string& expected) {
    const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    return g == got.end() && e == expected.end() ? std::string::npos
                                                 : static_cast<size_t>(g - got.begin());
}

struct Case {
    const char* what;
    std::string bytes;
    TextForm form;
};

std::vector<Case> cases() {
    std::string lineFeedAtSpans;  // lines that end at a span's last byte, and just before it
    while (lineFeedAtSpans.size() < 3 * span) {
        const uint64_t next = (lineFeedAtSpans.size() / span + 1) * span;
        lineFeedAtSpans += std::string(next - lineFeedAtSpans.size() - 2, 'a') + "\n\n";
    }
    return {
        {"UTF-8, Unix lines, tabs after each line's start",
         linesAcrossSpans("\t\xE2\x95\x90 x\xC3\xA9\ty\n", 4),
         {true, true}},
        {"UTF-8 with CR LF and lone line feeds, which end no line: a tab after one counts on",
         linesAcrossSpans("abc\n\tx\xE2\x94\x80\r\n\tz\r\n", 4),
         {true, false}},
        {"a line longer than three spans among short ones",
         "short\n" + std::string(3 * span + 17, 'x') + "\n" +
             linesAcrossSpans("\xE2\x94\x80\tq\n", 2),
         {true, true}},
        {"no line end at all", std::string(2 * span + 5, 'y') + "\t\xC3\xA9", {true, true}},
        {"line feeds at the spans' bounds", lineFeedAtSpans, {false, true}},
        {"the text ends in a cut character",
         linesAcrossSpans("\xC3\xA9\n", 1) + "\xE2\x94",
         {true, true}},
        {"empty", "", {true, true}},
    };
}

class TranscodeAheadTest : public ::testing::TestWithParam<unsigned> {
  protected:
    int open(const std::string& bytes) {
        dir_.write("text.txt", bytes);
        fd_ = ::open(dir_.file("text.txt").c_str(), O_RDONLY);
        EXPECT_GE(fd_, 0);
        return fd_;
    }
    void TearDown() override {
        if (fd_ >= 0)
            ::close(fd_);
    }

    TempDirectory dir_;
    int fd_ = -1;
};

// However the pieces are cut and whoever makes them, they add up to the text mapped in one go.
TEST_P(TranscodeAheadTest, PiecesAddUpToTheTextInOneGo) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        TranscodeAhead ahead(open(c.bytes), c.form, GetParam());
        ahead.restart(TextPoint{});
        EXPECT_EQ(firstDifference(allPieces(ahead, TextPoint{}, c.bytes.size()),
                                  inOneGo(c.form, c.bytes)),
                  std::string::npos);
        ::close(fd_);
        fd_ = -1;
    }
}

// A restart anywhere a character begins, also while pieces are still being made ahead, gives
// the rest of the text from there.
TEST_P(TranscodeAheadTest, ARestartGivesTheRestFromThere) {
    const TextForm form{true, false};
    const std::string bytes = linesAcrossSpans("abc\n\tx\xE2\x94\x80\r\n\tz\r\n", 6);
    TranscodeAhead ahead(open(bytes), form, GetParam());
    ahead.restart(TextPoint{});
    MappedPiece piece;
    ASSERT_TRUE(ahead.next(piece));
    // Places within a line, after a tab's column counted on, in the middle of the text.
    TextPoint from;
    const std::string prefix = bytes.substr(0, 3 * span + 5);
    std::string scratch(prefix.size() * machine::mostOutputPerByte, '\0');
    machine::transcodeText(form, from, reinterpret_cast<const uint8_t*>(prefix.data()),
                           prefix.size(), false, reinterpret_cast<uint8_t*>(scratch.data()));
    for (const TextPoint& at : {from, piece.end, TextPoint{}}) {
        ahead.restart(at);
        EXPECT_EQ(firstDifference(allPieces(ahead, at, bytes.size()), inOneGo(form, bytes, at)),
                  std::string::npos)
            << "from " << at.source;
    }
}

// A source that cannot be read says why, and the next ask tries again.
TEST_P(TranscodeAheadTest, AReadErrorIsReportedEachTime) {
    const int directory = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    {
        TranscodeAhead ahead(directory, TextForm{true, true}, GetParam());
        ahead.restart(TextPoint{});
        MappedPiece piece;
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(ahead.next(piece));
            EXPECT_EQ(errno, EISDIR);
        }
    }
    ::close(directory);
}

INSTANTIATE_TEST_SUITE_P(Helpers, TranscodeAheadTest, ::testing::Values(0u, 1u, 3u),
                         [](const auto& param) { return std::to_string(param.param) + "Helpers"; });

}  // namespace
