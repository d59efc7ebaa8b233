// The program's one descendant of the engine: it shows errors and progress,
// and finds dictionaries named without a directory.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "engine/formatter.h"
#include "engine/progress_quiet.h"

namespace quorlin {

// Where a run's reports appear: the screen (progress bar, error windows) or
// plain text lines for scripts.
class ReportDisplay : public ProgressQuiet {
 public:
  virtual ~ReportDisplay() = default;
  virtual void ShowError(uint8_t code, const std::vector<std::string>& lines) = 0;
  virtual void ShowProgress(int32_t position, int32_t total) = 0;
  // False for a display that shows no progress at all: it is never called for it.
  bool ShowsProgress = true;
  // Its quiet range (ProgressQuiet) is the engine's to test, before any call.
};

class AppFormatter : public Formatter {
 public:
  explicit AppFormatter(ReportDisplay* display = nullptr) : Display(display) {
    ProgressWanted = display && display->ShowsProgress;
    QuietProgress = display;
  }

  void ReportError(uint8_t code) override;
  void ShowProgress(uint8_t kind) override;
  bool LoadDictionary(const std::string& name) override;

  ReportDisplay* Display;
};

// The file and dictionary names and every choice of a run.
void CopySettings(const FormatSettings& settings, Formatter& engine);

// The message lines of an error code, CP437.
std::vector<std::string> ErrorMessageLines(uint8_t code);

// A dictionary line longer than an entry can be, CP437: "la riga N è
// troppo lunga (...)", and the four lines of the error window that name
// the dictionary (error code 1 or 2) and that line.
std::string LongDictionaryLineReason(int line);
std::vector<std::string> LongDictionaryLineLines(uint8_t code, std::string_view name, int line);

// The bar at position of total: (width * position) div total cells filled,
// and the percentage (position * 100) div total, kept in one byte. A total
// of 0 gives an empty bar.
struct ProgressBar {
  int32_t Filled;
  uint8_t Percentage;
};
ProgressBar ProgressBarFor(int32_t position, int32_t total, uint8_t width);
// filled copies of character 217 (a solid cell in the program's font), then
// blanks up to width.
std::string ProgressBarCells(int32_t filled, uint8_t width);
// Both in one: the cells, and the percentage through its parameter.
std::string ProgressBarText(int32_t position, int32_t total, uint8_t width, uint8_t& percentage);

// A dictionary name without a directory that is not in the current directory
// is looked for beside the program, then in the data directory of the tree
// the program is installed in (wherever that tree was unpacked), then in the
// data directory chosen at build time.
std::string ResolveDictionaryName(const std::string& name);

// Where the shipped dictionary of that name is: the first of the places
// above that holds it, else the program's directory. With its trailing "/".
std::string ShippedDictionaryDirectory(const std::string& name);

// The directory of the running program, with its trailing "/".
std::string ProgramDirectory();

}  // namespace quorlin
