#include "machine/dos/mapped_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "machine/core/posix_calls.h"
#include "machine/dos/file_look.h"

namespace machine {

namespace {

// The source is read and mapped this much at a time.
constexpr size_t pieceSize = 64 * 1024;

constexpr uint8_t carriageReturn = 13, lineFeed = 10, ctrlZ = 26;

bool hasByteAbove127(const uint8_t* bytes, size_t size) {
    constexpr uint64_t highs = 0x8080808080808080ull;
    size_t i = 0;
    for (uint64_t a, b; i + 16 <= size; i += 16) {
        std::memcpy(&a, bytes + i, 8);
        std::memcpy(&b, bytes + i + 8, 8);
        if (((a | b) & highs) != 0)
            return true;
    }
    for (; i < size; ++i)
        if (bytes[i] >= 0x80)
            return true;
    return false;
}

}  // namespace

MappedText::MappedText(std::string path, TextMapping asked)
    : path_(std::move(path)), asked_(asked), finder_(asked), checkpoints_{TextPoint{}} {
    // Until the form is decided the text is read as it is, as far as it reads alike.
    formDecided_ = finder_.settled();
    if (formDecided_)
        form_ = finder_.form();
}

MappedText::~MappedText() {
    ahead_.reset();  // its helpers read the file until they stop
    if (fd_ >= 0)
        ::close(fd_);
}

int MappedText::open() {
    if (fd_ < 0) {
        // Opened without waiting, in case a fifo stands there now; looked at before any read.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return errno == ENXIO ? EACCES : errno;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return EACCES;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        fd_ = fd;
    }
    opened_ = true;
    return 0;
}

bool MappedText::decideForm() {
    const std::optional<TextForm> form = lookAtFile(fd_, asked_);
    if (!form)
        return false;
    form_ = *form;
    formDecided_ = true;
    return true;
}

const TextForm& MappedText::form() {
    if (!formDecided_)
        decideForm();
    return form_;
}

bool MappedText::readsAlikeUpTo(uint64_t end) {
    std::vector<uint8_t> piece;
    while (!formDecided_ && alikeUpTo_ < end) {
        piece.resize(pieceSize);
        const ssize_t n = readAt(fd_, piece.data(), pieceSize, alikeUpTo_);
        if (n < 0)
            return false;
        if (n == 0) {
            // The whole file reads the same in every form, and the finder saw all of it.
            form_ = finder_.form();
            formDecided_ = true;
            break;
        }
        const auto size = static_cast<size_t>(n);
        // What the piece shows settles the form for the whole file, so it says which of its
        // bytes may be shown otherwise.
        finder_.feed(piece.data(), size);
        if (finder_.settled()) {
            form_ = finder_.form();
            formDecided_ = true;
            break;
        }
        const uint8_t* bytes = piece.data();
        if (std::memchr(bytes, '\t', size) != nullptr ||
            (finder_.mayDecodeUtf8() && hasByteAbove127(bytes, size)) ||
            (finder_.mayMapLineFeeds() && std::memchr(bytes, lineFeed, size) != nullptr))
            return decideForm();
        alikeUpTo_ += size;
    }
    return true;
}

int64_t MappedText::read(uint64_t offset, uint8_t* to, size_t count) {
    if (!formDecided_ && !readsAlikeUpTo(offset + count))
        return -1;
    const int64_t got =
        form_.asItIs() ? readAsItIs(offset, to, count) : readMapped(offset, to, count);
    noteRead(offset, count, got);
    return got;
}

void MappedText::noteRead(uint64_t offset, size_t asked, int64_t got) {
    if (got < 0)
        return;
    if (static_cast<uint64_t>(got) < asked)
        readPastEnd_ = true;
    const uint64_t end = offset + static_cast<uint64_t>(got);
    if (end > furthest_) {
        furthest_ = end;
        lastReadStart_ = offset;
    }
}

int64_t MappedText::readAsItIs(uint64_t offset, uint8_t* to, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = readAt(fd_, to + done, count - done, offset + done);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t MappedText::readMapped(uint64_t offset, uint8_t* to, size_t count) {
    size_t done = 0;
    while (done < count) {
        const uint64_t at = offset + done;
        if (at >= windowStart_ && at < cursor_.output) {
            const auto n =
                static_cast<size_t>(std::min<uint64_t>(cursor_.output - at, count - done));
            std::memcpy(to + done, window_ + (at - windowStart_), n);
            done += n;
            continue;
        }
        if (at < windowStart_ || at > cursor_.output)
            seekNear(at);
        if (atEnd_ && at >= cursor_.output)
            break;
        errno = 0;
        if (!nextWindow() && errno != 0)
            return -1;
    }
    return static_cast<int64_t>(done);
}

void MappedText::seekNear(uint64_t offset) {
    const auto after =
        std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
                         [](uint64_t o, const TextPoint& p) { return o < p.output; });
    const TextPoint& nearest = *(after - 1);  // the first is at 0, before every offset
    // Going on from where the window ends is as good when no checkpoint lies between.
    if (offset >= cursor_.output && nearest.output <= cursor_.output)
        return;
    cursor_ = nearest;
    windowStart_ = nearest.output;
    window_ = nullptr;
    atEnd_ = false;
    if (ahead_)
        ahead_->restart(cursor_);
}

bool MappedText::nextWindow() {
    if (!ahead_) {
        ahead_ = std::make_unique<TranscodeAhead>(fd_, form_);
        ahead_->restart(cursor_);
    }
    MappedPiece piece;
    if (!ahead_->next(piece)) {
        if (errno != 0)
            return false;
        atEnd_ = true;
        size_ = static_cast<int64_t>(cursor_.output);
        return false;
    }
    window_ = piece.bytes;
    windowStart_ = piece.start.output;
    cursor_ = piece.end;
    if (cursor_.output >= checkpoints_.back().output + checkpointSpacing)
        checkpoints_.push_back(cursor_);
    return true;
}

int64_t MappedText::size() {
    if (!formDecided_ && !decideForm())
        return -1;
    if (form_.asItIs()) {
        struct stat st {};
        if (fstat(fd_, &st) != 0)
            return -1;
        return st.st_size;
    }
    if (size_ >= 0)
        return size_;
    seekNear(checkpoints_.back().output);
    while (!atEnd_) {
        errno = 0;
        if (!nextWindow() && errno != 0)
            return -1;
    }
    return size_;
}

MappedTextReading MappedText::reading() {
    MappedTextReading r;
    r.opened = opened_;
    if (opened_ && !readPastEnd_ && !formDecided_ && !decideForm())
        return MappedTextReading{true, true};
    if (!opened_ || readPastEnd_) {
        r.readWhole = opened_;
        return r;
    }
    // One count from the start: where the last read began, where the reads ended, the end.
    LineCounter counter;
    if (!countUpTo(counter, lastReadStart_))
        return MappedTextReading{true, true};  // nothing known to say otherwise
    r.linesBeforeLastRead = counter.lines;
    if (!countUpTo(counter, furthest_))
        return MappedTextReading{true, true};
    r.linesWithinReads = counter.begun();
    const uint64_t reached = counter.at;
    if (!countUpTo(counter, UINT64_MAX))
        return MappedTextReading{true, true};
    r.lines = counter.begun();
    // The reads took the text when they reached its end, or took its Ctrl+Z.
    r.readWhole = counter.endedByCtrlZ ? furthest_ > counter.at : reached >= counter.at;
    return r;
}

void MappedText::LineCounter::count(const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = bytes[i];
        if (b == ctrlZ) {
            endedByCtrlZ = true;
            at += i;
            return;
        }
        if (b == carriageReturn) {
            ++lines;
            lineOpen = false;
            afterCr = true;
            continue;
        }
        if (b != lineFeed || !afterCr)
            lineOpen = true;
        afterCr = false;
    }
    at += size;
}

bool MappedText::countUpTo(LineCounter& counter, uint64_t end) {
    std::vector<uint8_t> piece(pieceSize);
    while (counter.at < end && !counter.endedByCtrlZ) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(pieceSize, end - counter.at));
        const int64_t n = form_.asItIs() ? readAsItIs(counter.at, piece.data(), want)
                                         : readMapped(counter.at, piece.data(), want);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        counter.count(piece.data(), static_cast<size_t>(n));
    }
    return true;
}

}  // namespace machine
