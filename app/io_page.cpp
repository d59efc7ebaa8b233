// The "File" page: its window, until the page's own controls are built.
#include "app/main_window.h"

namespace quorlin {

Page InputOutputPage() {
  BeginPage(Page::InputOutput);
  DrawPageWindow("File   ");
  for (;;) {
    if (PageShouldClose()) return Page::Closed;
    const Page next = HandleMenuBar();
    if (next != Page::None) return next;
  }
}

}  // namespace quorlin
