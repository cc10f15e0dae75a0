#include "machine/dos/file_look.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "machine/core/posix_calls.h"

namespace machine {

namespace {

constexpr size_t pieceSize = 1024 * 1024;
constexpr unsigned mostParts = 16;

struct Part {
    uint64_t start = 0, end = 0;
    TextFormFinder finder;
    int error = 0;
};

bool isContinuation(uint8_t b) {
    return b >= 0x80 && b <= 0xBF;
}

// Looks at [start, end) of the file, and past its end at the bytes its last sequence needs.
// A part after the first starts after the continuation bytes of the part before's last
// sequence.
void lookAtPart(int fd, Part& part, bool first) {
    std::vector<uint8_t> piece(pieceSize);
    uint64_t at = part.start;
    bool skipping = !first;
    if (!first) {
        uint8_t previous = 0;
        if (readAt(fd, &previous, 1, at - 1) == 1)
            part.finder.startAfter(previous);
    }
    while (at < part.end && !part.finder.settled()) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(pieceSize, part.end - at));
        const ssize_t n = readAt(fd, piece.data(), want, at);
        if (n <= 0) {
            part.error = n < 0 ? errno : 0;
            return;
        }
        size_t from = 0;
        // Up to three continuation bytes belong to the part before.
        for (; skipping && from < 3 && from < static_cast<size_t>(n); ++from)
            if (!isContinuation(piece[from]))
                break;
        skipping = false;
        part.finder.feed(piece.data() + from, static_cast<size_t>(n) - from);
        at += static_cast<uint64_t>(n);
    }
    if (at < part.end || part.finder.settled())
        return;
    // The continuation bytes the next part skips are this part's to take: they end its last
    // sequence, or there is one too many; and a sequence they leave unended is not UTF-8.
    uint8_t after[4];
    const ssize_t n = readAt(fd, after, sizeof after, at);
    size_t taken = 0;
    while (taken < 3 && taken < static_cast<size_t>(std::max<ssize_t>(n, 0)) &&
           isContinuation(after[taken]))
        ++taken;
    part.finder.feed(after, taken);
    if (part.finder.bytesStillNeeded() > 0 && taken < static_cast<size_t>(std::max<ssize_t>(n, 0)))
        part.finder.feed(after + taken, 1);
}

}  // namespace

// A part is no smaller than `partSize`: below that threads would cost more than they save.
std::optional<TextForm> lookAtFile(int fd, TextMapping asked, uint64_t partSize) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return std::nullopt;
    const auto size = static_cast<uint64_t>(st.st_size);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // A part has more bytes than the three it may skip.
    const auto count = static_cast<unsigned>(std::clamp<uint64_t>(
        size / std::max<uint64_t>(partSize, 4), 1, std::min(cores, mostParts)));
    std::vector<Part> parts;
    for (unsigned i = 0; i < count; ++i)
        parts.push_back(Part{size * i / count, size * (i + 1) / count, TextFormFinder(asked), 0});
    // The last part runs to the file's end as it is now, should it have grown.
    parts.back().end = UINT64_MAX;
    std::vector<std::thread> helpers;
    {
        const SignalsBlocked blocked;
        for (unsigned i = 1; i < count; ++i) {
            try {
                helpers.emplace_back([fd, &parts, i] { lookAtPart(fd, parts[i], false); });
            } catch (const std::system_error&) {
                // No thread to be had (none left, or a build without them): this one looks.
                lookAtPart(fd, parts[i], false);
            }
        }
    }
    lookAtPart(fd, parts[0], true);
    for (std::thread& t : helpers)
        t.join();
    for (unsigned i = 1; i < count; ++i)
        parts[0].finder.takeLater(parts[i].finder);
    for (const Part& p : parts) {
        if (p.error != 0) {
            errno = p.error;
            return std::nullopt;
        }
    }
    return parts[0].finder.form();
}

}  // namespace machine
