/*
 * Draws the engine's errors and progress as text cells, and starts a run that reports through
 * them. The display remembers the last bar and the range of positions that look the same, so a
 * call within that range returns without redrawing. This state belongs to one display object, and
 * each run makes a new one.
 */
#include "app/screen_report.h"

#include <algorithm>

#include "app/settings.h"
#include "ui/console.h"
#include "ui/screen.h"
#include "ui/widgets.h"

namespace quorlin {

namespace {
constexpr uint8_t BarWidth = 60;
}

void ScreenReportDisplay::ShowError(uint8_t, const std::vector<std::string>& lines) {
  DrawWindow(false, 10, 10, 60, 10, WindowColour, "Errore   ");
  int row = 13;
  for (const std::string& line : lines) {
    // Rows 13 to 16 hold four lines; further ones are dropped.
    if (row > 16) break;
    GotoXY(12, row++);
    WriteText(line);
  }
  UpdateScreen();
}

void ScreenReportDisplay::ShowProgress(int32_t position, int32_t total) {
  if (total <= 0) return;
  // Called for every word: while the position stays in the range where
  // neither the bar nor the percentage changes, there is nothing to draw.
  if (total == Total_ && position >= SameFrom_ && position < SameBelow_) {
    // Leaves the same attribute as a redraw would, because ShowError writes in whatever is
    // current.
    TextAttribute = static_cast<uint8_t>(Cyan << 4 | Black);
    if ((++Skipped_ & 255) == 0) UpdateScreen();
    return;
  }
  const ProgressBar now = ProgressBarFor(position, total, BarWidth);
  const int32_t filled = now.Filled;
  const int percentage = now.Percentage;
  if (filled != DrawnFilled_ || percentage != DrawnPercentage_) {
    SetForeground(Green);
    SetBackground(Red);
    GotoXY(10, 15);
    WriteText(ProgressBarCells(filled, BarWidth));
    SetForeground(Black);
    SetBackground(Cyan);
    GotoXY(38, 14);
    WriteNumber(now.Percentage, 3);
    WriteText("%");
    DrawnFilled_ = filled;
    DrawnPercentage_ = percentage;
  } else {
    TextAttribute = static_cast<uint8_t>(Cyan << 4 | Black);
  }
  // The positions that give this bar and this percentage.
  const int64_t t = total;
  // Rounds up to the smallest position that reaches a value: with total 1000, 7 of 60 cells start
  // at 7059 / 60 = 117. The product needs 64 bits.
  auto first = [t](int64_t value, int64_t scale) { return static_cast<int32_t>((value * t + scale - 1) / scale); };
  Total_ = total;
  // The narrower of both ranges: at 117 of 1000, the bar holds for 117 to 133 and 11% for 110 to
  // 119, so 117 to 119 are skipped.
  SameFrom_ = std::max(first(filled, BarWidth), first(percentage, 100));
  SameBelow_ = std::min(first(filled + 1, BarWidth), first(percentage + 1, 100));
  UpdateScreen();
}

uint8_t RunWithScreenReports() {
  // Declared before the engine, which holds its address, and so destroyed after it.
  ScreenReportDisplay display;
  AppFormatter engine(&display);
  CopySettings(CurrentSettings, engine);
  engine.Run();
  return engine.Aborted;
}

}  // namespace quorlin
