/*
 * Writes a fixed table of CP437 lines into the page panel once, then spends each pass on the menu
 * bar until another page is chosen or the face ends.
 */
#include "app/info_page.h"

#include "app/main_window.h"
#include "ui/console.h"
#include "ui/screen.h"

namespace quorlin {

const InfoLine InfoLines[7] = {
    {29, 11, "Quorlin 1.0"},
    {18, 13, "Freeware: pu\x95 essere copiato e distribuito liberamente."},
    {32, 16, "Ringraziamenti"},
    {16, 18, "A chi ha provato le prime versioni e segnalato gli errori,"},
    {16, 19, "a chi scrive ancora i suoi programmi in Turbo Pascal,"},
    {16, 20, "a chi ha suggerito nuove regole di impaginazione"},
    {16, 21, "e a chi legge con pazienza i listati degli altri."},
};

Page InfoPage() {
  BeginPage(Page::Info);
  DrawPageWindow("Informazioni");
  SetForeground(Black);
  SetBackground(Cyan);
  for (const InfoLine& line : InfoLines) {
    GotoXY(line.Column, line.Row);
    WriteText(line.Text);
  }
  UpdateScreen();
  for (;;) {
    // This reads what the previous pass left: HandleMenuBar answers Page::None to "Exit" and
    // Alt+X, so the page ends here one pass later.
    if (PageShouldClose()) return Page::Closed;
    const Page next = HandleMenuBar();
    if (next != Page::None) return next;
  }
}

}  // namespace quorlin
