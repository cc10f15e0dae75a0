#include "tools/art_file.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "tools/cp437.h"

namespace art {

namespace {

struct Line {
    int number;
    std::string_view text;
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 1;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back({number++, line});
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Outside the blocks '#' starts a comment, which is why it cannot be a legend key.
std::string_view withoutComment(std::string_view s) {
    return s.substr(0, s.find('#'));
}

std::vector<std::string> words(std::string_view s) {
    std::istringstream in{std::string(s)};
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

int number(const std::string& word, int lowest, int highest, const Line& line, const char* what) {
    size_t used = 0;
    int value = -1;
    try {
        value = std::stoi(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != word.size() || value < lowest || value > highest) {
        throw ArtError(line.number, std::string(what) + " must be " + std::to_string(lowest) +
                                        " to " + std::to_string(highest) + ", not '" + word + "'");
    }
    return value;
}

// Legend keys in the order they were given; the first is the colour a colour line starts with.
struct Legend {
    std::map<char, uint8_t> attributes;
    std::optional<char> firstKey;
};

void addLegendEntry(Legend& legend, const std::vector<std::string>& w, const Line& line) {
    if (w.size() < 4 || w.size() > 5 || w[1].size() != 1 || (w.size() == 5 && w[4] != "blink")) {
        throw ArtError(line.number, "a legend entry is 'legend KEY FOREGROUND BACKGROUND [blink]'");
    }
    const char key = w[1][0];
    if (key <= ' ' || key > '~' || key == '#') {
        throw ArtError(line.number, "a legend key is one printable ASCII character but '#'");
    }
    if (legend.attributes.count(key) != 0) {
        throw ArtError(line.number, std::string("legend key '") + key + "' given twice");
    }
    const int foreground = number(w[2], 0, 15, line, "a foreground");
    const int background = number(w[3], 0, 7, line, "a background");
    const int blink = w.size() == 5 ? 0x80 : 0;
    legend.attributes[key] = static_cast<uint8_t>(blink | (background << 4) | foreground);
    if (!legend.firstKey)
        legend.firstKey = key;
}

std::string codePointName(char32_t cp) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

std::vector<uint8_t> pictureCharacters(const Line& line) {
    std::u32string codePoints;
    try {
        codePoints = decodeUtf8(line.text);
    } catch (const std::runtime_error& e) {
        throw ArtError(line.number, e.what());
    }
    std::vector<uint8_t> codes;
    for (size_t i = 0; i < codePoints.size(); ++i) {
        const auto code = unicodeToCp437(codePoints[i]);
        if (!code) {
            throw ArtError(line.number, "column " + std::to_string(i + 1) +
                                            ": no code page 437 character for " +
                                            codePointName(codePoints[i]));
        }
        codes.push_back(*code);
    }
    return codes;
}

std::vector<Cell> buildRow(const Line& pictureLine, const Line& colourLine, const Legend& legend) {
    const std::vector<uint8_t> characters = pictureCharacters(pictureLine);
    const std::string_view keys = colourLine.text;
    const size_t width = std::max(characters.size(), keys.size());
    const size_t widest = static_cast<size_t>(screenColumns);
    if (characters.size() > widest)
        throw ArtError(pictureLine.number, "a row holds at most 80 cells");
    if (keys.size() > widest)
        throw ArtError(colourLine.number, "a row holds at most 80 cells");
    std::vector<Cell> row(width);
    char key = *legend.firstKey;
    for (size_t i = 0; i < width; ++i) {
        if (i < keys.size() && keys[i] != ' ') {
            key = keys[i];
            if (legend.attributes.count(key) == 0) {
                throw ArtError(colourLine.number, "column " + std::to_string(i + 1) +
                                                      ": no legend entry for '" + key + "'");
            }
        }
        row[i].character = i < characters.size() ? characters[i] : ' ';
        row[i].attribute = legend.attributes.at(key);
    }
    return row;
}

}  // namespace

Picture parseArt(std::string_view text) {
    const std::vector<Line> lines = splitLines(text);
    Legend legend;
    Picture picture;
    std::optional<std::vector<Line>> pictureLines, colourLines;
    std::vector<Line>* block = nullptr;
    int lastLine = 0;

    for (const Line& line : lines) {
        lastLine = line.number;
        if (block != nullptr) {
            if (line.text == "@end") {
                block = nullptr;
            } else {
                block->push_back(line);
            }
            continue;
        }
        const std::string_view content = trimmed(withoutComment(line.text));
        if (content.empty())
            continue;
        const std::vector<std::string> w = words(content);
        if (w[0] == "legend") {
            addLegendEntry(legend, w, line);
        } else if (w[0] == "first-row" && w.size() == 2) {
            picture.firstRow = number(w[1], 1, screenRows, line, "the first row");
        } else if (content == "@picture" || content == "@colours") {
            auto& target = content == "@picture" ? pictureLines : colourLines;
            if (target)
                throw ArtError(line.number, std::string(content) + " given twice");
            target.emplace();
            block = &*target;
        } else {
            throw ArtError(line.number, "expected 'legend', 'first-row', '@picture' or '@colours'");
        }
    }
    if (block != nullptr)
        throw ArtError(lastLine, "a block is not closed with '@end'");
    if (!pictureLines || !colourLines) {
        throw ArtError(lastLine, "an art file needs a '@picture' and a '@colours' block");
    }
    if (!legend.firstKey)
        throw ArtError(lastLine, "an art file needs at least one legend entry");
    if (pictureLines->size() != colourLines->size()) {
        throw ArtError(colourLines->empty() ? lastLine : colourLines->front().number,
                       "the colour map has " + std::to_string(colourLines->size()) +
                           " lines, the picture " + std::to_string(pictureLines->size()));
    }
    if (picture.firstRow - 1 + static_cast<int>(pictureLines->size()) > screenRows) {
        throw ArtError(lastLine, "the picture runs past row 25");
    }
    for (size_t i = 0; i < pictureLines->size(); ++i) {
        picture.rows.push_back(buildRow((*pictureLines)[i], (*colourLines)[i], legend));
    }
    return picture;
}

}  // namespace art
