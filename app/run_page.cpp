#include "app/run_page.h"

#include "app/app_formatter.h"
#include "app/file_viewer.h"
#include "app/main_window.h"
#include "app/screen_report.h"
#include "app/settings.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/widgets.h"

namespace quorlin {

namespace {
constexpr int ViewButtonRow = 20;
}  // namespace

Page RunPage() {
  BeginPage(Page::Run);
  DrawPageWindow("Avvia");
  DrawWindow(false, 5, 12, 72, 5, WindowColour, "Avanzamento in Corso...");
  const uint8_t saved = TextAttribute;
  HideMouse();
  GotoXY(7, 15);
  WriteText("0%");
  GotoXY(71, 15);
  WriteText("100%");
  ShowMouse();
  uint8_t percentage = 0;
  PutText(10, 15, ProgressBarText(0, 1, 60, percentage));
  UpdateScreen();

  HideMouse();
  RunWithScreenReports();
  // No key or click is looked at during the run: one made meanwhile does
  // not act on the buttons drawn after it.
  ForgetUnseenInput();
  DrawButton(8, ViewButtonRow, 30, ButtonColour, "Visualizza file di input ");
  DrawButton(42, ViewButtonRow, 30, ButtonColour, "Visualizza file di output");
  ShowMouse();
  TextAttribute = saved;
  FlushScreen();

  for (;;) {
    if (PageShouldClose()) return Page::Closed;
    const Page next = HandleMenuBar();
    if (next != Page::None) return next;
    if (ClickedIn(9, 38, ViewButtonRow))
      ShowFileViewer(CurrentSettings.InputName);
    else if (ClickedIn(43, 72, ViewButtonRow))
      ShowFileViewer(CurrentSettings.OutputName);
  }
}

void ShowFileViewer(const std::string& name) {
  {
    const SavedScreen page;
    HideMouse();
    TextMode(ModeColour80 + ModeFont8x8);
    EnableBrightBackgrounds();
    HideTextCursor();
    {
      AppFileViewer viewer;
      viewer.WinTop = 2;
      viewer.WinBottom = ScreenRows() - 1;   // row 1 the title, the last row the status
      if (viewer.LoadFile(name)) viewer.Browse();
    }
    TextMode(ModeColour80);
    LoadUiFont(UiFont, 16);
  }
  ShowMouse();
  EnableBrightBackgrounds();
  HideTextCursor();
  // The viewer reads keys only: a click made in it is not the page's.
  ForgetUnseenInput();
  FlushScreen();
}

}  // namespace quorlin
