/*
 * Runs the pages one after another: each page function returns the page to show next, and
 * ShowMainWindow goes on until that is Page::Closed or Page::None. The pages share QuitRequested
 * and the mouse state of the last poll. HandleMenuBar refreshes that state while PageShouldClose
 * only reads it, so a page calls both on every pass.
 */
#include "app/main_window.h"

#include "platform/key_codes.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/widgets.h"

namespace quorlin {

bool QuitRequested = false;

namespace {

struct MenuEntry {
  int Column;
  const char* Label;
  Page Target;   // Page::Closed stands for "Exit"
};

constexpr MenuEntry MenuEntries[] = {
    {FileButtonColumn, "File", Page::InputOutput}, {OptionsButtonColumn, "Opzioni", Page::Options},
    {RunButtonColumn, "Avvia", Page::Run},         {ExitButtonColumn, "Exit", Page::Closed},
    {InfoButtonColumn, "Info.", Page::Info},
};

}  // namespace

Page ShowPage(Page page) {
  switch (page) {
    case Page::InputOutput: return InputOutputPage();
    case Page::Options: return OptionsPage();
    case Page::Run: return RunPage();
    case Page::Info: return InfoPage();
    default: return Page::Closed;
  }
}

void ShowMainWindow() {
  QuitRequested = false;
  DrawWindow(true, 1, 1, 80, 25, WindowColour, "Quorlin");
  SetForeground(Black);
  SetBackground(Cyan);
  for (const MenuEntry& e : MenuEntries) DrawButton(e.Column, MenuRow, MenuButtonWidth, ButtonColour, e.Label);
  UpdateScreen();
  Page page = Page::InputOutput;
  while (page != Page::Closed && page != Page::None) page = ShowPage(page);
}

Page HandleMenuBar() {
  const uint8_t scan = LastScanCode();
  if ((scan == ScanX || scan == ScanF4) && (KeyboardFlags() & AltFlag)) QuitRequested = true;
  PollMouse();
  // Once the face is ending no page is started: a click on "Avvia" in the
  // same pass as Alt+X must not begin a run.
  if (QuitRequested || MouseButtons != LeftButton || MouseRow != MenuRow) return Page::None;
  for (const MenuEntry& e : MenuEntries) {
    // The active columns start one to the right of e.Column: the button at 2 answers on 3 to 14,
    // the next one, at 16, on 17 to 28.
    if (MouseColumn >= e.Column + 1 && MouseColumn <= e.Column + MenuButtonWidth) {
      if (e.Target == Page::Closed) {
        QuitRequested = true;
        // No page is returned for "Exit"; the flag makes the caller's next PageShouldClose end the
        // page.
        return Page::None;
      }
      return e.Target;
    }
  }
  return Page::None;
}

bool PageShouldClose() {
  return QuitRequested || (MouseButtons == LeftButton && MouseRow == 1 && (MouseColumn == 1 || MouseColumn == 2));
}

void BeginPage(Page page) {
  SetBackground(Cyan);
  for (const MenuEntry& e : MenuEntries) {
    // "Exit" is never the current page, so it keeps the colour ShowMainWindow drew it in.
    if (e.Target == Page::Closed) continue;
    DrawButton(e.Column, MenuRow, MenuButtonWidth, e.Target == page ? CurrentPageButtonColour : ButtonColour,
               e.Label);
  }
  UpdateScreen();
  // The click that chose this page may still be held down. Without the wait, the page's first poll
  // could take it as a new click and start the page over again.
  WaitMouseRelease();
}

void DrawPageWindow(std::string_view title) {
  DrawWindow(false, 3, 7, 76, 18, WindowColour, title);
  UpdateScreen();
}

}  // namespace quorlin
