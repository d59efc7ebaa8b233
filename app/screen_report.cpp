#include "app/screen_report.h"

#include <unistd.h>

#include <algorithm>

#include "app/batch_face.h"
#include "app/command_line.h"
#include "app/settings.h"
#include "engine/buffered_file.h"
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
    TextAttribute = static_cast<uint8_t>(Cyan << 4 | Black);
    if ((++Skipped_ & 255) == 0) UpdateScreen();
    return;
  }
  // The same integer arithmetic as ProgressBarText.
  const int64_t t = total;
  const int32_t filled = static_cast<int32_t>((int64_t{BarWidth} * position) / t);
  const int percentage = static_cast<uint8_t>((int64_t{position} * 100) / t);
  if (filled != DrawnFilled_ || percentage != DrawnPercentage_) {
    uint8_t shown = 0;
    const std::string bar = ProgressBarText(position, total, BarWidth, shown);
    SetForeground(Green);
    SetBackground(Red);
    GotoXY(10, 15);
    WriteText(bar);
    SetForeground(Black);
    SetBackground(Cyan);
    GotoXY(38, 14);
    WriteNumber(shown, 3);
    WriteText("%");
    DrawnFilled_ = filled;
    DrawnPercentage_ = percentage;
  } else {
    TextAttribute = static_cast<uint8_t>(Cyan << 4 | Black);
  }
  // The positions that give this bar and this percentage.
  auto first = [t](int64_t value, int64_t scale) { return static_cast<int32_t>((value * t + scale - 1) / scale); };
  Total_ = total;
  SameFrom_ = std::max(first(filled, BarWidth), first(percentage, 100));
  SameBelow_ = std::min(first(filled + 1, BarWidth), first(percentage + 1, 100));
  UpdateScreen();
}

uint8_t RunWithScreenReports() {
  ScreenReportDisplay display;
  AppFormatter engine(&display);
  CopySettings(CurrentSettings, engine);
  engine.Run();
  return engine.Aborted;
}

int RunBatchOnScreen(const std::vector<std::string>& params) {
  UiStartup();
  TextAttribute = 0x07;
  ClrScr();
  int code = ExitSuccess;
  if (!ParseCommandLine(params, CurrentSettings)) {
    for (const std::string& line : UsageLines()) WriteLine(line);
    code = ExitUsage;
  } else {
    try {
      code = RunWithScreenReports() ? ExitRunError : ExitSuccess;
    } catch (const FatalFileError& e) {
      UiShutdown();
      const std::string line = "quorlin: errore fatale: " + std::string(e.what()) + "\n";
      (void)!::write(2, line.data(), line.size());
      return ExitFatalFile;
    }
  }
  GotoXY(1, 25);
  TextAttribute = 0x07;
  WriteText("Elaborazione terminata. Premi un tasto. . . ");
  FlushScreen();
  ReadKey();
  UiShutdown();
  return code;
}

}  // namespace quorlin
