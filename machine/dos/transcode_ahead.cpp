#include "machine/dos/transcode_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "machine/core/posix_calls.h"

namespace machine {

namespace {

// The source is read this much at a time: the room a piece keeps for its bytes grows by eight
// times this beyond what they take.
constexpr size_t chunkSize = 16 * 1024;
// Helpers beyond these find the reader too slow to keep up with them.
constexpr unsigned mostHelpers = 4;
// Pieces the reader frees before it wakes a helper to make them again.
constexpr unsigned wakeAfterFreed = 4;
constexpr uint8_t carriageReturn = 13, lineFeed = 10;

}  // namespace

TranscodeAhead::TranscodeAhead(int fd, TextForm form, unsigned helpers) : fd_(fd), form_(form) {
    startHelpers(helpers);
    // Room for the piece being read and a few ahead for each helper: a helper that finds none to
    // make sleeps, and waking it takes long enough on a busy machine (or a virtual one) that the
    // reader would wait for the pieces if only one each were made ahead.
    slots_.resize(std::max<size_t>(2, 4 * helpers_.size() + 1));
}

TranscodeAhead::~TranscodeAhead() {
    {
        std::lock_guard<std::mutex> l(lock_);
        stopping_ = true;
        ++generation_;
    }
    work_.notify_all();
    for (std::thread& t : helpers_)
        t.join();
}

unsigned TranscodeAhead::helpersForThisMachine() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 0, 0u, mostHelpers);
}

void TranscodeAhead::startHelpers(unsigned count) {
    const SignalsBlocked blocked;
    for (unsigned i = 0; i < count; ++i) {
        try {
            helpers_.emplace_back([this] { helperLoop(); });
        } catch (const std::system_error&) {
            break;  // no thread to be had (none left, or a build without them)
        }
    }
}

void TranscodeAhead::restart(const TextPoint& from) {
    {
        std::lock_guard<std::mutex> l(lock_);
        ++generation_;
        base_ = from;
        reader_ = from;
        nextJob_ = readerJob_ = 0;
        lastJob_ = UINT64_MAX;
        handedOut_ = ended_ = false;
        // Pieces a helper still makes are freed by that helper when it sees the restart.
        for (Slot& s : slots_)
            if (s.state == Slot::State::ready)
                s.state = Slot::State::free;
        started_ = true;
    }
    work_.notify_all();
}

bool TranscodeAhead::overtaken(uint64_t generation) const {
    return generation != generation_.load(std::memory_order_relaxed);
}

void TranscodeAhead::freeSlot(Slot& slot) {
    slot.state = Slot::State::free;
    // A helper woken goes on while there are pieces to make: waking one for every piece read
    // would cost the reader a wake each time.
    if (idleHelpers_ > 0 && ++freedUnwoken_ >= wakeAfterFreed) {
        freedUnwoken_ = 0;
        work_.notify_one();
    }
}

bool TranscodeAhead::helperMayTake() const {
    return started_ && nextJob_ <= lastJob_ && nextJob_ < readerJob_ + slots_.size() &&
           slots_[nextJob_ % slots_.size()].state == Slot::State::free;
}

void TranscodeAhead::helperLoop() {
    std::unique_lock<std::mutex> l(lock_);
    for (;;) {
        ++idleHelpers_;
        work_.wait(l, [this] { return stopping_ || helperMayTake(); });
        --idleHelpers_;
        if (stopping_)
            return;
        const uint64_t job = nextJob_++, generation = generation_;
        const TextPoint base = base_;
        Slot& slot = slotOf(job);
        slot.state = Slot::State::busy;
        slot.generation = generation;
        slot.job = job;
        l.unlock();
        const bool made = makePiece(slot, generation, job, base);
        l.lock();
        if (made && generation == generation_) {
            slot.state = Slot::State::ready;
            if (slot.ended || slot.error != 0)
                lastJob_ = std::min(lastJob_, job);
            if (readerWaiting_)
                done_.notify_one();
        } else {
            freeSlot(slot);  // a piece of the new start may wait for it
        }
    }
}

bool TranscodeAhead::next(MappedPiece& piece) {
    std::unique_lock<std::mutex> l(lock_);
    if (handedOut_) {
        freeSlot(slotOf(readerJob_));
        ++readerJob_;
        handedOut_ = false;
    }
    for (;;) {
        if (ended_) {
            errno = 0;
            return false;
        }
        Slot& slot = slotOf(readerJob_);
        if (helpers_.empty()) {
            const uint64_t generation = generation_;
            slot.state = Slot::State::busy;
            slot.generation = generation;
            slot.job = readerJob_;
            l.unlock();
            makePiece(slot, generation, readerJob_, base_);
            l.lock();
        } else {
            if (slot.state == Slot::State::free && idleHelpers_ > 0) {
                freedUnwoken_ = 0;
                work_.notify_all();  // the piece waits for a helper
            }
            readerWaiting_ = true;
            done_.wait(l, [&] {
                return slot.state == Slot::State::ready && slot.generation == generation_ &&
                       slot.job == readerJob_;
            });
            readerWaiting_ = false;
        }
        slot.state = Slot::State::ready;
        if (slot.error != 0) {
            // The pieces are made again from here when the reader asks again.
            const int error = slot.error;
            const TextPoint here = reader_;
            l.unlock();
            restart(here);
            errno = error;
            return false;
        }
        ended_ = slot.ended;
        if (slot.size == 0 && !ended_) {
            // A piece inside a line longer than a piece's span: the line is the next one's.
            freeSlot(slot);
            ++readerJob_;
            continue;
        }
        piece.start = reader_;
        piece.end = slot.end;
        piece.end.output = reader_.output + slot.size;
        piece.bytes = slot.bytes.get();
        piece.size = slot.size;
        reader_ = piece.end;
        handedOut_ = true;
        if (ended_ && slot.size == 0) {
            errno = 0;
            return false;
        }
        return true;
    }
}

bool TranscodeAhead::lineStartFrom(uint64_t offset, uint64_t generation, uint64_t& start,
                                   int& error) {
    // A line feed that ends a line at offset - 1 or later; the byte before it tells whether it
    // does where line feeds are not lines' ends of their own.
    uint64_t at = offset >= 2 ? offset - 2 : 0;
    uint8_t before = 0;  // the byte before `at`, when at > 0 and offset < 2 never needs it
    uint8_t block[4096];
    for (;;) {
        const ssize_t n = readAt(fd_, block, sizeof block, at);
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0)
            return false;
        for (auto i = static_cast<size_t>(at + 1 >= offset ? 0 : offset - 1 - at);
             i < static_cast<size_t>(n); ++i) {
            if (block[i] != lineFeed)
                continue;
            const uint8_t previous = i > 0 ? block[i - 1] : before;
            if (form_.unixLines || (at + i > 0 && previous == carriageReturn)) {
                start = at + i + 1;
                return true;
            }
        }
        before = block[n - 1];
        at += static_cast<uint64_t>(n);
        if (overtaken(generation))
            return false;
    }
}

bool TranscodeAhead::makePiece(Slot& slot, uint64_t generation, uint64_t job,
                               const TextPoint& base) {
    slot.ended = false;
    slot.error = 0;
    slot.size = 0;
    TextPoint point = base;
    if (job > 0) {
        uint64_t start = 0;
        if (!lineStartFrom(base.source + job * pieceSpan, generation, start, slot.error)) {
            slot.ended = slot.error == 0;
            slot.end = TextPoint{};
            return !overtaken(generation);
        }
        point = TextPoint{start, 0, 0, false};
    }
    point.output = 0;
    uint64_t end = UINT64_MAX;  // the text's end, unless a line begins after the span
    if (!lineStartFrom(base.source + (job + 1) * pieceSpan, generation, end, slot.error)) {
        if (slot.error != 0)
            return !overtaken(generation);
        end = UINT64_MAX;
    }
    if (!slot.source)
        slot.source = std::make_unique<uint8_t[]>(chunkSize);
    while (point.source < end) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(chunkSize, end - point.source));
        const ssize_t n = readAt(fd_, slot.source.get(), want, point.source);
        if (n < 0) {
            slot.error = errno;
            break;
        }
        const bool fileEnds = static_cast<size_t>(n) < want;
        reserve(slot, slot.size + static_cast<size_t>(n) * mostOutputPerByte);
        slot.size += transcodeText(form_, point, slot.source.get(), static_cast<size_t>(n),
                                   fileEnds, slot.bytes.get() + slot.size);
        if (fileEnds) {
            slot.ended = true;
            break;
        }
        if (overtaken(generation))
            return false;
    }
    slot.end = point;
    return !overtaken(generation);
}

void TranscodeAhead::reserve(Slot& slot, size_t room) {
    if (room <= slot.capacity)
        return;
    const size_t capacity = std::max(room, 2 * slot.capacity);
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[capacity]);  // left unset: written before read
    if (slot.size > 0)
        std::memcpy(bytes.get(), slot.bytes.get(), slot.size);
    slot.bytes = std::move(bytes);
    slot.capacity = capacity;
}

}  // namespace machine
