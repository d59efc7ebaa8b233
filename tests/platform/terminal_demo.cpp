// A tiny program on the terminal backend for the tmux smoke test: a window
// with a button, the last key and the mouse state written on it.
//   terminal_demo [raise SIGNAL]   (the second form ends by that signal)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/key_codes.h"
#include "platform/terminal.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/widgets.h"

using namespace quorlin;

int main(int argc, char** argv) {
  std::string why;
  Platform* terminal = TerminalPlatform(&why);
  if (!terminal) {
    std::fprintf(stderr, "terminal_demo: %s\n", why.c_str());
    return 2;
  }
  SetCurrentPlatform(terminal);
  UiStartup();
  std::fprintf(stderr, "demo: kept while the screen was up\n");
  TextAttribute = 0x07;
  DrawWindow(true, 1, 1, 80, 25, WindowColour, "Quorlin demo");
  SetForeground(Black);
  SetBackground(Cyan);
  DrawButton(2, 4, 12, ButtonColour, "Exit");
  PutText(4, 8, CheckBoxTicked);
  PutText(7, 8, "\x8A \xD9 \x01 \x1B");   // è, the solid cell, a smiley, an arrow
  if (argc > 2 && std::strcmp(argv[1], "raise") == 0) {
    FlushScreen();
    Delay(300);
    std::raise(std::atoi(argv[2]));
  }
  for (;;) {
    PollMouse();
    if (ClickedIn(3, 14, 4) || ClickedIn(1, 2, 1)) break;
    if ((LastScanCode() == ScanX || LastScanCode() == ScanF4) && (KeyboardFlags() & AltFlag)) break;
    if (KeyPressed()) {
      const uint8_t key = ReadKey();
      GotoXY(4, 10);
      WriteText("Tasto: ");
      WriteNumber(key);
      if (key == KeyExtended) {
        WriteText(",");
        WriteNumber(ReadKey());
      }
      ClrEol();
    }
    GotoXY(4, 11);
    WriteText("Mouse: ");
    WriteNumber(MouseColumn);
    WriteText(",");
    WriteNumber(MouseRow);
    WriteText(" tasti ");
    WriteNumber(MouseButtons);
    ClrEol();
  }
  UiShutdown();
  std::printf("demo: ended\n");
  return 0;
}
