// Draws sample screens with the toolkit on the headless backend and saves
// them as pictures: render_screens <directory>.
#include <cstdio>
#include <string>

#include "platform/headless.h"
#include "tests/support/screen_png.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/widgets.h"

using namespace quorlin;

namespace {

// Takes its picture from the global ScreenBuffer, so it saves whatever was drawn last. A failure
// is printed and also returned, which lets main go on to the next picture.
bool Save(const std::string& directory, const char* name) {
  const std::string path = directory + "/" + name;
  const bool ok = WritePng(RenderCells(ScreenBuffer, ScreenColumns, ScreenRows(), UiFont), path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

// currentPage counts from 0 and picks the one button drawn in the current page's colour. The
// buttons are 12 wide and start every 14 columns, at 2, 16, 30, 44 and 58, so two columns stay
// free between them.
void MainWindow(int currentPage) {
  TextAttribute = 0x07;
  DrawWindow(true, 1, 1, 80, 25, WindowColour, "Quorlin");
  SetForeground(Black);
  SetBackground(Cyan);
  const char* labels[] = {"File", "Opzioni", "Avvia", "Exit", "Info."};
  for (int i = 0; i < 5; ++i)
    DrawButton(2 + 14 * i, 4, 12, i == currentPage ? CurrentPageButtonColour : ButtonColour, labels[i]);
}

// The widgets are fixed pictures at absolute screen positions, with no state behind them. The file
// list comes last because its window lies over part of the options page.
void WidgetsScreen() {
  MainWindow(1);
  DrawWindow(false, 3, 7, 76, 18, WindowColour, "Opzioni   ");
  TextAttribute = ScreenAttribute;
  PutText(6, 9, "Parole riservate:");
  PutText(8, 10, RadioSelected);
  PutText(11, 10, "come nel dizionario");
  PutText(8, 11, RadioClear);
  PutText(11, 11, "maiuscole");
  PutText(6, 13, "Indentazione:");
  PutText(20, 13, DecreaseButton);
  PutText(23, 13, "2");
  PutText(25, 13, IncreaseButton);
  PutText(8, 15, CheckBoxTicked);
  PutText(11, 15, "Divisore fra le procedure");
  PutText(8, 16, CheckBoxClear);
  PutText(11, 16, "Un'altra scelta");
  TextAttribute = TextFieldAttribute;
  PutRawText(6, 19, " PROVA~1.PAS                    ");
  TextAttribute = ScreenAttribute;
  PutText(39, 19, BrowseButton);

  // a file list as the file dialog shows one
  DrawWindow(true, 46, 9, 30, 12, WindowColour, "Apri file");
  TextAttribute = ScreenAttribute;
  PutText(48, 11, FolderIcon);
  PutRawText(51, 11, "SORGENTI");
  PutText(48, 12, PasFileIcon);
  PutRawText(51, 12, "PROVA.PAS");
  PutText(48, 13, FileIcon);
  PutRawText(51, 13, "LEGGIMI.TXT");
  PutText(48, 15, DriveIcon);
  PutRawText(52, 15, "C:");
  // The glyphs fill column 72 between the scroll buttons in rows 10 and 19.
  for (int r = 11; r <= 18; ++r) PutCell(72, r, LeftEdgeGlyph);
  PutText(72, 10, ScrollUpButton);
  PutText(72, 19, ScrollDownButton);
  DrawButton(55, 18, 10, ButtonColour, "Cancel");
}

// Starts from a cleared screen instead of MainWindow. The bar and the percentage lie within the
// rectangle of the error window, columns 10 to 69 and rows 10 to 19, and are drawn before it; the
// message must follow the window.
void ErrorScreen() {
  TextAttribute = 0x07;
  ClrScr();
  SetForeground(Green);
  SetBackground(Red);
  GotoXY(10, 15);
  // 30 filled cells of 60 match the 50 per cent written below.
  WriteText(std::string(30, '\xD9') + std::string(30, ' '));
  SetForeground(Black);
  SetBackground(Cyan);
  GotoXY(38, 14);
  WriteNumber(50, 3);
  WriteText("%");
  DrawWindow(false, 10, 10, 60, 10, WindowColour, "Errore   ");
  // The space after each hex escape also ends it: a hex digit such as the d of "di" would
  // otherwise become part of the escape.
  const char* lines[] = {"Errore caricando il file di input contenente il listato", "da riordinare.",
                         "Probabilmente il file specificato non esiste oppure \x8A di",
                         "sola lettura e non pu\x95 essere aperto."};
  for (int i = 0; i < 4; ++i) {
    GotoXY(12, 13 + i);
    WriteText(lines[i]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_screens <directory>\n");
    return 2;
  }
  // The backend is set before UiStartup and, as a local of main, outlives UiShutdown.
  HeadlessPlatform screen;
  SetCurrentPlatform(&screen);
  UiStartup();
  bool ok = true;
  MainWindow(0);
  DrawWindow(false, 3, 7, 76, 18, WindowColour, "File   ");
  // With &= a failed picture does not stop the later ones, yet still makes the exit code 1.
  ok &= Save(argv[1], "toolkit_main_window.png");
  WidgetsScreen();
  ok &= Save(argv[1], "toolkit_widgets.png");
  ErrorScreen();
  ok &= Save(argv[1], "toolkit_error_window.png");
  UiShutdown();
  return ok ? 0 : 1;
}
