// The program's one descendant of the engine: it shows errors and progress,
// and finds dictionaries named without a directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/formatter.h"

namespace quorlin {

// Where a run's reports appear: the screen (progress bar, error windows) or
// plain text lines for scripts.
class ReportDisplay {
 public:
  virtual ~ReportDisplay() = default;
  virtual void ShowError(uint8_t code, const std::vector<std::string>& lines) = 0;
  virtual void ShowProgress(int32_t position, int32_t total) = 0;
};

class AppFormatter : public Formatter {
 public:
  explicit AppFormatter(ReportDisplay* display = nullptr) : Display(display) {}

  void ReportError(uint8_t code) override;
  void ShowProgress(uint8_t kind) override;
  bool LoadDictionary() override;

  ReportDisplay* Display;
};

// The settings of a run, in the order the engine takes them.
void CopySettings(const FormatSettings& settings, Formatter& engine);

// The message lines of an error code, CP437.
std::vector<std::string> ErrorMessageLines(uint8_t code);

// filled copies of character 217 (a solid cell in the program's font), then
// blanks up to width; percentage is (position * 100) div total.
std::string ProgressBarText(int32_t position, int32_t total, uint8_t width, uint8_t& percentage);

// A dictionary name without a directory that is not in the current directory
// is looked for beside the program, then in the installed data directory.
std::string ResolveDictionaryName(const std::string& name);

// The directory of the running program, with its trailing "/".
std::string ProgramDirectory();

}  // namespace quorlin
