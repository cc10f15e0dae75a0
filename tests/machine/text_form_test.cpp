#include "machine/dos/text_form.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using machine::TextFormFinder;

// Characters as UTF-8 has them (the first 13), at the bounds of every range the lead bytes
// allow, and forms a step past each, which are not UTF-8.
const std::vector<std::string>& pieces() {
    static const std::vector<std::string> all = {
        "a",
        " text ",
        "\xC2\x80",
        "\xC3\xA9",
        "\xDF\xBF",
        "\xE0\xA0\x80",
        "\xE2\x94\x80",
        "\xED\x9F\xBF",
        "\xEE\x80\x80",
        "\xEF\xBF\xBF",
        "\xF0\x90\x80\x80",
        "\xF3\xBF\xBF\xBF",
        "\xF4\x8F\xBF\xBF",
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\x9F\xBF",
        "\xED\xA0\x80",
        "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xFF",
        "\x80",
        "\xE2\x94",  // cut short, unless what follows goes on with it
        "\xC3",
    };
    return all;
}

// UTF-8 as the table of well-formed byte sequences has it, one sequence at a time.
bool wellFormed(const std::string& text) {
    struct Row {
        uint8_t leadLow, leadHigh, secondLow, secondHigh, length;
    };
    static const Row rows[] = {
        {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const Row* row = nullptr;
        for (const Row& r : rows)
            if (b >= r.leadLow && b <= r.leadHigh)
                row = &r;
        if (row == nullptr || i + row->length > text.size())
            return false;
        for (size_t k = 1; k < row->length; ++k) {
            const auto c = static_cast<uint8_t>(text[i + k]);
            const uint8_t low = k == 1 ? row->secondLow : 0x80,
                          high = k == 1 ? row->secondHigh : 0xBF;
            if (c < low || c > high)
                return false;
        }
        i += row->length;
    }
    return true;
}

// Random texts of those pieces, fed whole and cut anywhere into pieces, are decoded as UTF-8
// when they are well-formed UTF-8 with a byte above 127.
TEST(TextFormFinder, TellsUtf8AsItsPiecesDoHoweverTheBytesAreCut) {
    std::mt19937 random(20261226);
    const std::vector<std::string>& all = pieces();
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const size_t count = random() % 40;
        // Mostly good characters, as texts are; one bad one now and then.
        for (size_t k = 0; k < count; ++k) {
            const std::string& p =
                random() % 8 == 0 ? all[random() % all.size()] : all[random() % 13];
            text += p;
        }
        const bool valid = wellFormed(text);
        bool high = false;
        for (const char c : text)
            high = high || static_cast<uint8_t>(c) >= 0x80;
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        for (int cuts = 0; cuts < 3; ++cuts) {
            TextFormFinder finder({});
            size_t at = 0;
            while (at < text.size()) {
                const size_t n = cuts == 0 ? text.size() : 1 + random() % (text.size() - at);
                finder.feed(bytes + at, n);
                at += n;
            }
            ASSERT_EQ(finder.form().utf8, valid && high) << "round " << round << ": " << text;
        }
    }
}

}  // namespace
