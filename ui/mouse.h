// The mouse as the pages see it: a driver that answered or not, and the
// state of the last poll in character cells.
#pragma once

#include <cstdint>

namespace quorlin {

extern bool MousePresent;
// Changed only by PollMouse, so every test in one pass of a page loop judges
// the same state.
extern uint16_t MouseColumn;   // 1-80
extern uint16_t MouseRow;      // 1-25 (more in the taller mode)
extern uint8_t MouseButtons;   // bit 0 left, bit 1 right, bit 2 middle

constexpr uint8_t LeftButton = 1;

// Driver calls. ResetMouse hides the pointer and says whether a mouse is
// there. Hide and show nest: the pointer shows when every hide has had its
// show, and a show without a hide before it does nothing.
bool ResetMouse();
void ShowMouse();
void HideMouse();
void SetMouseSensitivity(uint16_t horizontal, uint16_t vertical, uint16_t threshold);
bool MousePointerVisible();

// One read of the driver: position in 8 x 8 pixel cells, buttons.
void PollMouse();

// Click semantics: a click is a poll that finds the left button alone down
// over the target; it acts on the press.
bool LeftButtonAlone();
bool ClickedIn(int firstColumn, int lastColumn, int row);
// Polls until no button is down, so a press is spent once.
void WaitMouseRelease();

}  // namespace quorlin
