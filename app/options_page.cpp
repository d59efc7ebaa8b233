// The "Opzioni" page: its window, until the page's own controls are built.
#include "app/main_window.h"

namespace quorlin {

Page OptionsPage() {
  BeginPage(Page::Options);
  DrawPageWindow("Opzioni   ");
  for (;;) {
    if (PageShouldClose()) return Page::Closed;
    const Page next = HandleMenuBar();
    if (next != Page::None) return next;
  }
}

}  // namespace quorlin
