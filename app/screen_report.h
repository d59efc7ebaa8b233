// The engine's reports drawn on the screen: the error window and the
// progress bar with its percentage, at the places of the run page's
// progress window. Used by the run page and by the batch face on a
// terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_formatter.h"

namespace quorlin {

class ScreenReportDisplay : public ReportDisplay {
 public:
  // Window at (10, 10), 60 x 10, colour 3, lines from (12, 13) in the
  // attribute current at the call.
  void ShowError(uint8_t code, const std::vector<std::string>& lines) override;
  // Bar at (10, 15) green on red, percentage at (38, 14) black on cyan.
  // Called for every word: cells are rewritten only when the bar or the
  // percentage changed, and the terminal is updated at its capped pace.
  void ShowProgress(int32_t position, int32_t total) override;

 private:
  int32_t DrawnFilled_ = -1;
  int DrawnPercentage_ = -1;
  // Positions [SameFrom_, SameBelow_) of Total_ show what is drawn now.
  int32_t Total_ = 0, SameFrom_ = 0, SameBelow_ = 0;
  unsigned Skipped_ = 0;
};

// One run of the engine with CurrentSettings, reporting on the screen.
// Returns the code it aborted with (0 after a whole run). A refused read
// or write after an open throws FatalFileError.
uint8_t RunWithScreenReports();

}  // namespace quorlin
