#include "tools/picpack/run_length.h"

#include <algorithm>
#include <string>

namespace picpack {

void encodeLine(std::span<const uint8_t> line, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < line.size()) {
        const uint8_t value = line[i];
        const size_t limit = std::min(line.size(), i + longestRun);
        size_t end = i + 1;
        while (end < limit && line[end] == value)
            ++end;
        const size_t count = end - i;
        if (value < runMark && count <= 2) {
            out.insert(out.end(), count, value);
        } else {
            out.push_back(static_cast<uint8_t>(runMark | count));
            out.push_back(value);
        }
        i = end;
    }
}

std::vector<uint8_t> encodeLine(std::span<const uint8_t> line) {
    std::vector<uint8_t> out;
    encodeLine(line, out);
    return out;
}

DecodedLine decodeLine(std::span<const uint8_t> data, size_t start, size_t length) {
    DecodedLine line;
    line.bytes.reserve(length);
    size_t at = start;
    auto take = [&] {
        if (at >= data.size()) {
            throw PackError("the picture data ends inside a line, after " +
                            std::to_string(line.bytes.size()) + " of its " +
                            std::to_string(length) + " bytes");
        }
        return data[at++];
    };
    while (line.bytes.size() < length) {
        const uint8_t code = take();
        if (code < runMark) {
            line.bytes.push_back(code);
            continue;
        }
        const size_t count = code & longestRun;
        const uint8_t value = take();
        const size_t room = length - line.bytes.size();
        if (count > room)
            line.overran = true;
        line.bytes.insert(line.bytes.end(), std::min(count, room), value);
    }
    line.taken = at - start;
    return line;
}

size_t paddingRoom(std::span<const uint8_t> data) {
    size_t room = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] >= runMark)
            ++i;
        else
            ++room;
    }
    return room;
}

namespace {
std::string mismatchMessage(size_t size, size_t wanted, size_t room) {
    if (size > wanted) {
        return "the picture data takes " + std::to_string(size) + " bytes, " +
               std::to_string(size - wanted) + " more than the " + std::to_string(wanted) +
               " it must fit";
    }
    return "the picture data takes " + std::to_string(size) + " bytes and can grow by only " +
           std::to_string(room) + " of the " + std::to_string(wanted - size) + " needed to fill " +
           std::to_string(wanted);
}
}  // namespace

SizeMismatch::SizeMismatch(size_t size, size_t wanted, size_t room)
    : PackError(mismatchMessage(size, wanted, room)), size_(size) {}

void padToSize(std::vector<uint8_t>& data, size_t size) {
    const size_t room = paddingRoom(data);
    if (data.size() > size || data.size() + room < size)
        throw SizeMismatch(data.size(), size, room);
    size_t grow = size - data.size();
    std::vector<uint8_t> padded;
    padded.reserve(size);
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] >= runMark) {
            padded.push_back(data[i]);
            if (i + 1 < data.size())
                padded.push_back(data[++i]);
        } else if (grow > 0) {
            padded.push_back(runMark | 1);
            padded.push_back(data[i]);
            --grow;
        } else {
            padded.push_back(data[i]);
        }
    }
    data = std::move(padded);
}

}  // namespace picpack
