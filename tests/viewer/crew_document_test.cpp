#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The shipped document as the viewer's reader meets it: DOS text in code page 437.
std::string crewDocument() {
    std::string path = __FILE__;
    path.resize(path.rfind("tests/viewer/"));
    std::ifstream in(path + "doc/CREWMRPH.DOC", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CrewDocument, IsDosTextOfAFewHundredLines) {
    std::string text = crewDocument();
    ASSERT_FALSE(text.empty());
    if (text.back() == '\x1A')
        text.pop_back();
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size());
    EXPECT_GE(lines.size(), 300u);
    EXPECT_LE(lines.size(), 400u);

    size_t wide = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Control characters would act on the printer when the document is printed.
        for (char c : line) {
            ASSERT_GE(static_cast<uint8_t>(c), 32) << "line " << i + 1;
        }
        EXPECT_LE(line.size(), 255u) << "line " << i + 1 << " would be cut";
        if (line.size() > 78)
            ++wide;
    }
    EXPECT_GE(wide, 5u) << "horizontal scrolling needs wide lines";
}

}  // namespace
