#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "machine/dos/text_form.h"
#include "machine/dos/text_transcoder.h"

namespace machine {

// A piece of a mapped text: the bytes made of the source from start.source to end.source.
struct MappedPiece {
    TextPoint start, end;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

// Maps a host file's text piece after piece, in order, while the program reads what was made
// before: helper threads each take a piece of the source ahead of the reader. A piece begins
// where a line just ended, where nothing before it bears on how it maps (the column a tab
// counts from is 0, no character is cut), so the pieces can be made at once; only their
// offsets in the mapped text wait for those before. Where no thread can be had, the reader
// makes each piece when it asks for it.
class TranscodeAhead {
  public:
    // `helpers` threads make the pieces (0: the reader makes each as it asks).
    TranscodeAhead(int fd, TextForm form, unsigned helpers = helpersForThisMachine());
    ~TranscodeAhead();
    TranscodeAhead(const TranscodeAhead&) = delete;
    TranscodeAhead& operator=(const TranscodeAhead&) = delete;

    // The pieces from here on begin at `from`, a place where a character of the source begins.
    void restart(const TextPoint& from);
    // The next piece, whose bytes stay valid until the next call; false at the text's end
    // (errno 0) or when the host file cannot be read (errno set).
    bool next(MappedPiece& piece);

    // One for each core but the reader's, up to the few the reader can keep busy.
    static unsigned helpersForThisMachine();

    // The source bytes a piece spans, beyond the line it ends with.
    static constexpr uint64_t pieceSpan = 256 * 1024;

  private:
    // A piece as a helper made it: its source, its mapped bytes, and the point after them.
    struct Slot {
        enum class State { free, busy, ready } state = State::free;
        uint64_t generation = 0, job = 0;
        bool ended = false;  // the text ends before this piece
        int error = 0;
        uint64_t sourceStart = 0;
        TextPoint end;
        std::unique_ptr<uint8_t[]> source, bytes;
        size_t capacity = 0, size = 0;
    };
    void startHelpers(unsigned count);
    bool helperMayTake() const;
    void helperLoop();
    // Makes piece `job` of `generation` into `slot`; gives false when a restart overtook it.
    bool makePiece(Slot& slot, uint64_t generation, uint64_t job, const TextPoint& base);
    // Where the first line that begins at or after `offset` begins, or no place (the text
    // ends first).
    bool lineStartFrom(uint64_t offset, uint64_t generation, uint64_t& start, int& error);
    bool overtaken(uint64_t generation) const;
    // Frees a slot that held a piece and wakes a helper that may make the next into it.
    void freeSlot(Slot& slot);
    static void reserve(Slot& slot, size_t room);
    Slot& slotOf(uint64_t job) { return slots_[job % slots_.size()]; }

    const int fd_;
    const TextForm form_;
    std::vector<Slot> slots_;
    std::vector<std::thread> helpers_;

    // What the helpers and the reader share, under lock_; each side waits on its own condition
    // and is woken only when it waits, since a wake costs more than making a small piece.
    std::mutex lock_;
    std::condition_variable work_, done_;
    unsigned idleHelpers_ = 0;
    unsigned freedUnwoken_ = 0;  // slots freed since a helper was last woken
    bool readerWaiting_ = false;
    bool stopping_ = false;
    bool started_ = false;                  // restart gave the pieces their first place
    std::atomic<uint64_t> generation_ = 0;  // a restart's number, read without the lock
    TextPoint base_;
    uint64_t nextJob_ = 0;           // the next piece a helper takes
    uint64_t readerJob_ = 0;         // the piece the reader takes next
    uint64_t lastJob_ = UINT64_MAX;  // the piece that found the text's end
    TextPoint reader_;               // where the reader's next piece begins
    bool handedOut_ = false;         // the reader holds readerJob_'s slot
    bool ended_ = false;             // the reader took the text's last piece
};

}  // namespace machine
