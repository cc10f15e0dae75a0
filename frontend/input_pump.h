#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "frontend/input_decoder.h"
#include "machine/core/front_panel.h"

namespace frontend {

// The terminal's input on its way to the machine: read, decoded into keys and mouse reports,
// offered to the front panel, whose input rule says when to read and hands them over.
//
// The terminal is read a byte at a time up to the end of one key or mouse report, so that
// what the user typed beyond what the program takes stays in the terminal's own queue (and
// reaches the shell after the program).
class InputPump {
  public:
    explicit InputPump(int inputFd) : fd_(inputFd) {}

    // Bytes read before the machine was there (typed while the terminal was asked what it
    // can do): they come first.
    void feed(std::string_view bytes, uint64_t nowUs);
    // Reads one key or mouse report, or what of one is there.
    void readOneEvent(uint64_t nowUs);
    // Reads whatever is there at once.
    void readAll(uint64_t nowUs);
    // What was decoded and not offered: a notice that stands in for the screen drops what is
    // typed at it, but looks at it for Ctrl+C.
    std::deque<InputEvent> take();
    // The time the decoder waits for the rest of a sequence (an Esc alone is the Esc key once
    // it passes); settle() after it.
    std::optional<uint64_t> deadline() const { return decoder_.deadline(); }
    void settle(uint64_t nowUs);
    // Whatever the decoder holds is complete now (a resize, a notice: no rest will follow).
    void settleAll();

    // Hands what was decoded to the panel.
    void offerTo(machine::FrontPanel& panel);
    bool holdsDecoded() const { return !decoded_.empty(); }

    // The input has ended: end of file, or a hung-up terminal.
    bool ended() const { return ended_; }
    int fd() const { return fd_; }

  private:
    bool inputWaiting() const;
    void collect();

    int fd_;
    InputDecoder decoder_;
    std::deque<InputEvent> decoded_;
    bool ended_ = false;
};

}  // namespace frontend
