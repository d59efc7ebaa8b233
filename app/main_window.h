// The full-screen main window, its menu bar and the protocol every page
// follows:
//
//   Page SomePage() {
//     BeginPage(Page::Some);              // menu buttons, wait for release
//     DrawPageWindow("Title   ");         // then the page's own contents
//     for (;;) {
//       if (PageShouldClose()) return Page::Closed;
//       const Page next = HandleMenuBar();
//       if (next != Page::None) return next;
//       ...the page's own tests on MouseColumn, MouseRow, MouseButtons...
//     }
//   }
#pragma once

#include <string_view>

#include "app/pages.h"

namespace quorlin {

// Set by "Exit", Alt+X and Alt+F4; once set it stays set.
extern bool QuitRequested;

// Draws the main window and shows pages until the face ends.
void ShowMainWindow();

// One pass: the two shortcuts, one PollMouse, at most one menu entry.
// Returns the page chosen, or Page::None.
Page HandleMenuBar();

// QuitRequested, or the last poll found a left click on the control box.
// Does not poll.
bool PageShouldClose();

// Page protocol steps 1 and 2: the four page buttons with this page's one
// green, then wait until no mouse button is down.
void BeginPage(Page page);
// The page panel: (3, 7), 76 x 18, colour 3, no control box.
void DrawPageWindow(std::string_view title);

// Menu bar geometry: buttons on row 4, width 12.
constexpr int MenuRow = 4;
constexpr int MenuButtonWidth = 12;
constexpr int FileButtonColumn = 2;
constexpr int OptionsButtonColumn = 16;
constexpr int RunButtonColumn = 30;
constexpr int ExitButtonColumn = 44;
constexpr int InfoButtonColumn = 58;

// Runs one page by its enum value.
Page ShowPage(Page page);

}  // namespace quorlin
