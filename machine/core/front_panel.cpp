#include "machine/core/front_panel.h"

#include "machine/core/bios_data_area.h"
#include "machine/core/machine.h"

namespace machine {

const MachineConfig& FrontPanel::config() const {
    return machine_.config();
}

bool FrontPanel::hasDisplay() const {
    return machine_.config().adapter != Adapter::None;
}

DisplayState FrontPanel::display() const {
    const VideoState& v = machine_.video();
    DisplayState d;
    d.mode = v.mode;
    d.columns = v.columns;
    d.rows = v.rows;
    d.charHeight = v.charHeight;
    d.graphics = v.graphics;
    d.blinking = v.blinking;
    // The hardware cursor of the visible page, which the video BIOS keeps in step with the
    // page's cursor in the BIOS data area.
    d.cursorColumn = v.cursorColumn;
    d.cursorRow = v.cursorRow;
    d.cursorStart = v.cursorStart;
    d.cursorEnd = v.cursorEnd;
    d.cursorHidden = v.cursorHidden();
    return d;
}

void FrontPanel::readTextPage(std::vector<uint8_t>& into) const {
    readVisibleTextPage(machine_, into);
}

std::array<Rgb, 16> FrontPanel::textColours() const {
    std::array<Rgb, 16> colours{};
    for (uint8_t c = 0; c < 16; ++c)
        colours[c] = textColour(machine_, c);
    return colours;
}

bool FrontPanel::readGraphics(GraphicsPicture& into) const {
    return readGraphicsPicture(machine_, into);
}

std::pair<uint8_t, uint8_t> FrontPanel::biosCursor() const {
    return {machine_.peek8(bda::cursorPositions), machine_.peek8(bda::cursorPositions + 1)};
}

bool FrontPanel::mouseInUse() const {
    const MouseDriver* mouse = machine_.mouse();
    return mouse != nullptr && mouse->installed() && mouse->cursorShown();
}

bool FrontPanel::keyWaiting() const {
    return !machine_.keyboard().empty();
}

bool FrontPanel::holdsKey() const {
    for (const UserInput& input : held_) {
        if (input.kind == UserInput::Kind::Key)
            return true;
    }
    return false;
}

bool FrontPanel::readsInput(WaitKind wait) const {
    if (wait != WaitKind::Delay)
        return true;
    return mouseInUse();
}

void FrontPanel::offer(const UserInput& input) {
    held_.push_back(input);
}

bool FrontPanel::deliver(WaitKind wait) {
    const bool keysGo = wait != WaitKind::Delay;
    bool delivered = false, keyDelivered = false;
    for (auto input = held_.begin(); input != held_.end();) {
        if (input->kind == UserInput::Kind::Key) {
            // The mouse may overtake a key that waits: the PC's mouse and keyboard are apart.
            if (!keysGo || keyDelivered || keyWaiting()) {
                ++input;
                continue;
            }
            machine_.keyboard().push(input->key);
            keyDelivered = true;
        } else if (MouseDriver* mouse = machine_.mouse()) {
            mouse->moveToCell(input->mouse.column, input->mouse.row);
            mouse->setButtons(input->mouse.buttons);
        }
        input = held_.erase(input);
        delivered = true;
        machine_.sync();
    }
    return delivered;
}

bool FrontPanel::clockIsVirtual() const {
    return machine_.clock().isVirtual();
}

uint64_t FrontPanel::elapsedUs() const {
    return machine_.clock().elapsedUs();
}

uint64_t FrontPanel::usToNextSecond() const {
    constexpr uint64_t second = 1'000'000;
    return second - machine_.clock().usSinceMidnight() % second;
}

void FrontPanel::advanceClock(uint64_t us) {
    machine_.clock().advance(us);
}

void FrontPanel::endProgram(int exitCode) {
    machine_.exitProgram(exitCode);
}

}  // namespace machine
