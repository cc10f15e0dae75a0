#pragma once
#include <cstdint>
#include <string_view>

namespace rt {

// The run-time's text console: writes straight into text video memory at its cursor, inside
// an output window, in the current text attribute. Coordinates are 1-based and relative to
// the window.

// Starts the console: video modes other than 0-3 and 7 are switched to mode 3; the text
// attribute becomes the one under the cursor with bit 7 cleared; the window is the screen.
void consoleStart();

void clrScr();                        // fills the window with spaces in the text attribute
void textColor(uint8_t colour);       // foreground 0-15 (+128 blink); keeps the background
void textBackground(uint8_t colour);  // background 0-7; keeps the foreground and blink
uint8_t textAttr();
void setTextAttr(uint8_t attr);

void gotoXY(uint8_t x, uint8_t y);  // ignored outside the window
uint8_t whereX();
uint8_t whereY();
// A rectangle that is empty or leaves the screen is ignored; a valid one puts the cursor on
// its top-left cell.
void window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);

// Text at the cursor; CR, LF, BS and BEL act as on a terminal; the window scrolls.
void write(std::string_view text);
void write(char ch);
void writeLn(std::string_view text = {});

// Waits ms milliseconds.
void delay(uint16_t ms);
// A key is waiting.
bool keyPressed();
// Reads one key; an extended key gives 0 and its scan code on the next call.
char readKey();

}  // namespace rt
