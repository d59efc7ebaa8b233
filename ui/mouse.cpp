/*
 * Keeps the last driver reading in shared globals, which the click tests judge without reading
 * again, so a loop must poll before it tests. Pointer visibility runs separately, through a
 * nesting counter.
 */
#include "ui/mouse.h"

#include "platform/platform.h"

namespace quorlin {

bool MousePresent = false;
uint16_t MouseColumn = 1;
uint16_t MouseRow = 1;
uint8_t MouseButtons = 0;

namespace {
// The driver's visibility counter: 0 shown, below 0 hidden.
int PointerLevel = -1;
}  // namespace

bool ResetMouse() {
  PointerLevel = -1;
  return CurrentPlatform().ResetMouse();
}

void ShowMouse() {
  if (PointerLevel >= 0) return;
  if (++PointerLevel == 0) {
    CurrentPlatform().SetPointerVisible(true);
    CurrentPlatform().Present(false);
  }
}

void HideMouse() {
  // A nested hide takes the counter from -1 to -2, and the platform is not called again.
  if (PointerLevel-- == 0) CurrentPlatform().SetPointerVisible(false);
}

void SetMouseSensitivity(uint16_t horizontal, uint16_t vertical, uint16_t threshold) {
  CurrentPlatform().SetMouseSensitivity(horizontal, vertical, threshold);
}

bool MousePointerVisible() { return PointerLevel == 0; }

void PollMouse() {
  uint16_t x, y;
  uint8_t buttons;
  CurrentPlatform().ReadMouse(x, y, buttons);
  // Pixels 0 to 7 give column 1, and 632 to 639 give column 80.
  MouseColumn = static_cast<uint16_t>(x / 8 + 1);
  MouseRow = static_cast<uint16_t>(y / 8 + 1);
  MouseButtons = buttons;
}

bool LeftButtonAlone() { return MouseButtons == LeftButton; }

bool ClickedIn(int firstColumn, int lastColumn, int row) {
  return MouseButtons == LeftButton && MouseRow == row && MouseColumn >= firstColumn && MouseColumn <= lastColumn;
}

void WaitMouseRelease() {
  // At least one poll is made, so the position afterwards is that of the release.
  do {
    PollMouse();
  } while (MouseButtons != 0);
}

}  // namespace quorlin
