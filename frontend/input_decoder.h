#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/core/front_panel.h"

namespace frontend {

// The physical mouse after one report: the cell under it (0-based) and the buttons held, as
// the mouse driver counts them; and one key or report, as the front panel takes them.
using MouseReport = machine::MouseReport;
using InputEvent = machine::UserInput;

// Turns what a terminal sends into PC keystrokes and mouse reports. Bytes may arrive in any
// pieces; a sequence cut between two reads is held until the rest comes. An Esc that nothing
// follows within escapeTimeoutUs is the Esc key. The mouse wheel, which the PC mouse lacks,
// comes out as arrow keys.
class InputDecoder {
  public:
    static constexpr uint64_t escapeTimeoutUs = 50'000;
    // Arrow keystrokes that one step of the mouse wheel makes.
    static constexpr int wheelStepLines = 3;

    void feed(std::string_view bytes, uint64_t nowUs);
    // Settles a held sequence whose time is up; call when deadline() has passed.
    void expire(uint64_t nowUs);
    // When expire() must be called, if anything is held.
    std::optional<uint64_t> deadline() const;

    // The events decoded since the last call.
    std::vector<InputEvent> take();

  private:
    // How much of the held bytes one key or report took; 0 when more bytes are needed.
    size_t decodeOne(std::string_view s, bool final);
    size_t decodeEscape(std::string_view s, bool final);
    size_t decodeCsi(std::string_view s, size_t start, bool alt, bool final);
    size_t decodeSs3(std::string_view s, size_t start, bool alt, bool final);
    size_t decodeUtf8(std::string_view s, bool final);
    void decodeHeld(bool final);

    void interpretCsi(char prefix, const std::vector<int>& params, char final, bool alt);
    void mouseReport(const std::vector<int>& params, bool press);
    void wheelStep(int code);
    void key(const machine::KeyStroke& k);

    std::string held_;
    uint64_t lastByteUs_ = 0;
    uint8_t buttons_ = 0;
    std::vector<InputEvent> events_;
};

}  // namespace frontend
