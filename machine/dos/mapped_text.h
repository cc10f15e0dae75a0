#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/core/config.h"
#include "machine/dos/text_form.h"
#include "machine/dos/text_transcoder.h"
#include "machine/dos/transcode_ahead.h"

namespace machine {

// How far a program read a mapped text, in lines as DOS text is read: up to each carriage
// return (a line feed right after it belongs to it), a last line without one counted too,
// nothing after a Ctrl+Z.
struct MappedTextReading {
    bool opened = false;     // the program opened the file at all
    bool readWhole = false;  // its reads took the whole text, up to its end or its Ctrl+Z
    // When not: the lines of the text, and those that ended before the program's last read
    // began. A program that reads through a buffer has used those at least, and at most the
    // lines that end within its last read besides.
    uint64_t lines = 0;
    uint64_t linesBeforeLastRead = 0;
    uint64_t linesWithinReads = 0;
};

// The host file that DOS shows as the machine's mapped file, as the text it is meant to be
// (MachineConfig::mappedText): the mapping is made as the program reads, a piece at a time, so
// a big file costs no second copy. Offsets and sizes are those of the mapped text; a file
// shown as it is reads straight through. One of these serves every handle open on the file.
class MappedText {
  public:
    MappedText(std::string path, TextMapping asked);
    ~MappedText();
    MappedText(const MappedText&) = delete;
    MappedText& operator=(const MappedText&) = delete;

    // Opens the host file for the program; gives the errno of a failure, 0 when it opened. The
    // form is decided as the reads need it: a text whose start reads the same in every form it
    // may turn out to have (plain ASCII without tabs, its line ends settled) is read as it is
    // until the first byte that might not be, and where the form is not settled there, the
    // whole file is looked at.
    int open();
    // Up to `count` bytes of the mapped text from `offset` on; fewer only at its end. -1 with
    // errno set when the host file cannot be read.
    int64_t read(uint64_t offset, uint8_t* to, size_t count);
    // The mapped text's size; -1 with errno set when the host file cannot be read.
    int64_t size();

    // Decides the form if the reads did not.
    const TextForm& form();
    // What the program's reads took; reads the rest of the text to count it when they did not
    // take all. Nothing is counted when the host file cannot be read.
    MappedTextReading reading();

  private:
    // Decides the form from the whole file.
    bool decideForm();
    // Reads on from the start that reads the same in every form, up to `end` or until the form
    // is decided.
    bool readsAlikeUpTo(uint64_t end);
    int64_t readAsItIs(uint64_t offset, uint8_t* to, size_t count);
    int64_t readMapped(uint64_t offset, uint8_t* to, size_t count);
    // Makes the next piece of the mapped text after cursor_ into window_; false at the end.
    bool nextWindow();
    void seekNear(uint64_t offset);
    void noteRead(uint64_t offset, size_t asked, int64_t got);
    // Lines as DOS text is read, counted over the mapped text from its start.
    struct LineCounter {
        uint64_t at = 0;  // counted up to here
        uint64_t lines = 0;
        bool lineOpen = false;  // characters after the last line's end
        bool afterCr = false;
        bool endedByCtrlZ = false;  // `at` is the text's Ctrl+Z
        void count(const uint8_t* bytes, size_t size);
        uint64_t begun() const { return lines + (lineOpen ? 1 : 0); }
    };
    // Counts on up to `end`, the text's end or its Ctrl+Z.
    bool countUpTo(LineCounter& counter, uint64_t end);

    std::string path_;
    TextMapping asked_;
    int fd_ = -1;
    bool formDecided_ = false;
    TextForm form_;
    TextFormFinder finder_;
    uint64_t alikeUpTo_ = 0;  // while undecided: the text reads the same in every form up to here

    // The piece of the mapped text last made: output offsets [windowStart_, cursor_.output).
    std::unique_ptr<TranscodeAhead> ahead_;
    const uint8_t* window_ = nullptr;
    uint64_t windowStart_ = 0;
    TextPoint cursor_;
    bool atEnd_ = false;  // cursor_ is the end of the text
    // Places where a character starts, one every checkpointSpacing bytes of mapped text or
    // so, ascending: a seek starts from the nearest before it.
    static constexpr uint64_t checkpointSpacing = 256 * 1024;
    std::vector<TextPoint> checkpoints_;
    int64_t size_ = -1;

    // What the program's reads reached.
    bool opened_ = false;
    bool readPastEnd_ = false;
    uint64_t furthest_ = 0;
    uint64_t lastReadStart_ = 0;
};

}  // namespace machine
