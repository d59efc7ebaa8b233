/*
 * Holds the screen state that the drawing code shares, the cell memory and the current attribute,
 * and passes mode, font and cursor requests to the platform. UiStartup opens the session before it
 * takes the cell memory, and UiShutdown undoes the setup and closes the session last.
 */
#include "ui/screen.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "ui/console.h"
#include "ui/mouse.h"

namespace quorlin {

uint8_t* ScreenBuffer = nullptr;
uint8_t TextAttribute = 0x07;

const uint8_t UiFont[4096] = {
#include "data/ui_font.inc"
};

namespace {
bool UiActive = false;
bool ShutdownChained = false;

void ShutdownAtExit() { UiShutdown(); }
}  // namespace

SavedScreen::SavedScreen() : Attribute_(TextAttribute), Exceptions_(std::uncaught_exceptions()) {
  HideMouse();
  std::memcpy(Cells_, CellAt(1, 1), sizeof Cells_);
  ShowMouse();
}

SavedScreen::~SavedScreen() {
  // Comparing with the count from construction, not with zero, lets an object created during
  // unwinding still restore the screen.
  if (std::uncaught_exceptions() > Exceptions_) return;
  HideMouse();
  std::memcpy(CellAt(1, 1), Cells_, sizeof Cells_);
  ShowMouse();
  TextAttribute = Attribute_;
  UpdateScreen();
}

void SetForeground(uint8_t colour) {
  // Colour 1Eh becomes 8Eh, which over a background of 30h gives BEh.
  if (colour & 0xF0) colour = static_cast<uint8_t>((colour & 0x0F) | 0x80);
  TextAttribute = static_cast<uint8_t>((TextAttribute & 0x70) | colour);
}

void SetBackground(uint8_t colour) {
  TextAttribute = static_cast<uint8_t>((TextAttribute & 0x8F) | ((colour & 7) << 4));
}

void LoadUiFont(const uint8_t* table, uint8_t bytesPerGlyph) { CurrentPlatform().LoadFont(table, bytesPerGlyph); }

void EnableBrightBackgrounds() { CurrentPlatform().SetBlinking(false); }
void EnableBlinking() { CurrentPlatform().SetBlinking(true); }

void SetCursorShape(uint8_t startLine, uint8_t endLine) { CurrentPlatform().SetCursorShape({startLine, endLine}); }
void ShowTextCursor() { SetCursorShape(11, 12); }
void HideTextCursor() { SetCursorShape(0x50, 0x50); }

void TextMode(uint16_t mode) {
  Platform& p = CurrentPlatform();
  p.SetTextMode(mode);
  // Fetched again after the mode change, so that CellAt addresses the memory of the new mode.
  ScreenBuffer = p.TextMemory();
  GotoXY(1, 1);
}

int ScreenRows() { return CurrentPlatform().TextRows(); }

void UpdateScreen() { CurrentPlatform().Present(false); }
void FlushScreen() { CurrentPlatform().Present(true); }

void UiStartup() {
  Platform& p = CurrentPlatform();
  // Ctrl-Break checking: the platform's session ends the program on Ctrl-C
  // and gives the terminal back first.
  p.BeginSession();
  // The flag keeps a second UiStartup from registering the exit handler twice.
  if (!ShutdownChained) {
    std::atexit(ShutdownAtExit);
    ShutdownChained = true;
  }
  UiActive = true;
  ScreenBuffer = p.TextMemory();
  LoadUiFont(UiFont, 16);
  EnableBrightBackgrounds();
  HideTextCursor();
  // The reset leaves the counter at -1, so the single ShowMouse below is enough to reveal the
  // pointer.
  MousePresent = ResetMouse();
  if (MousePresent) {
    SetMouseSensitivity(256, 256, 1);
    ShowMouse();
  }
}

void UiShutdown() {
  if (!UiActive) return;
  // Cleared first, so the exit handler does nothing after an explicit shutdown.
  UiActive = false;
  ShowTextCursor();
  TextMode(ModeColour80);
  EnableBlinking();
  ResetMouse();
  if (MousePresent) HideMouse();
  CurrentPlatform().EndSession();
}

}  // namespace quorlin
