#pragma once
#include <cstdint>

namespace tui {

// One key or mouse event: 1..255 an ordinary key's character, 256 + scan code an extended
// key, 407..459 a cursor-block key with Alt (+80), Shift (+100) or Ctrl (+120), 513..525 a
// mouse button, 600..615 a window's answer to a mouse code.
using InputCode = uint16_t;

constexpr InputCode extendedKeyBase = 256;

constexpr InputCode keyEnter = 13;
constexpr InputCode keyEsc = 27;
constexpr InputCode keyF7 = 321;
constexpr InputCode keyF10 = 324;
constexpr InputCode keyHome = 327;
constexpr InputCode keyUp = 328;
constexpr InputCode keyPgUp = 329;
constexpr InputCode keyLeft = 331;
constexpr InputCode keyRight = 333;
constexpr InputCode keyEnd = 335;
constexpr InputCode keyDown = 336;
constexpr InputCode keyPgDn = 337;
constexpr InputCode keyCtrlF5 = 354;
constexpr InputCode keyCtrlPgDn = 374;
constexpr InputCode keyCtrlPgUp = 388;

constexpr InputCode clickLeft = 513;
constexpr InputCode clickRight = 514;
constexpr InputCode clickMiddle = 515;
constexpr InputCode clickLeftRight = 516;
constexpr InputCode clickLeftMiddle = 517;
constexpr InputCode clickRightMiddle = 518;
constexpr InputCode clickAllThree = 519;
constexpr InputCode doubleLeft = 523;
constexpr InputCode doubleRight = 524;
constexpr InputCode doubleMiddle = 525;

constexpr InputCode winClosed = 600;
constexpr InputCode winMoved = 601;
constexpr InputCode vbarUp = 610;
constexpr InputCode vbarDown = 611;
constexpr InputCode hbarLeft = 612;
constexpr InputCode hbarRight = 613;
constexpr InputCode vbarAt = 614;
constexpr InputCode hbarAt = 615;

}  // namespace tui
