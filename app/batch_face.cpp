#include "app/batch_face.h"

#include <cstdio>

#include "app/app_formatter.h"
#include "app/command_line.h"
#include "app/fatal_error.h"
#include "app/file_batch_report.h"
#include "app/file_form.h"
#include "app/lsp_server.h"
#include "app/project_config.h"
#include "app/screen_report.h"
#include "app/settings.h"
#include "app/stream_form.h"
#include "engine/buffered_file.h"
#include "platform/cp437.h"
#include "platform/outside_text.h"
#include "platform/descriptor_io.h"
#include "platform/key_wait.h"
#include "platform/pending_files.h"
#include "platform/terminal.h"
#include "ui/console.h"
#include "ui/screen.h"

namespace quorlin {

bool AtInteractiveTerminal() { return IsTerminal(0) && IsTerminal(1); }

void WriteTextLines(int fd, const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += Cp437TextToUtf8(line);
    out += '\n';
  }
  WriteAll(fd, out);
}

void WaitForKey() { WaitForKeyPress(); }

namespace {

// Plain-text reports: to the person at the terminal, or to standard error
// for scripts. Progress is not shown as text.
class PlainReportDisplay : public ReportDisplay {
 public:
  explicit PlainReportDisplay(int fd) : fd_(fd) { ShowsProgress = false; }
  void ShowError(uint8_t, const std::vector<std::string>& lines) override { WriteTextLines(fd_, lines); }
  void ShowProgress(int32_t, int32_t) override {}

 private:
  int fd_;
};

void FinalMessage() {
  const std::string text = Cp437ToUtf8("Elaborazione terminata. Premi un tasto. . . ");
  WriteAll(1, text);
  WaitForKey();
  WriteAll(1, "\n");
}

}  // namespace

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
      WriteFatalErrorLine(e.what());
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

namespace {

// A usage error as plain lines: what is wrong first, then the usage text,
// then where the other forms are told.
void WritePlainUsage(int fd, const std::string& refusal) {
  if (!refusal.empty()) WriteAll(fd, refusal + "\n");
  std::vector<std::string> lines = UsageLines();
  lines.push_back("Le altre forme (file, cartelle, --check, --eol, ...): quorlin --help");
  WriteTextLines(fd, lines);
}

// --print-config: for each named file (or standard input's), the settings
// that apply and where each comes from.
int PrintConfig(const FormatSettings& settings, const BatchRequest& request) {
  ConfigCache configs(request.ConfigName, request.NoConfig);
  std::vector<std::string> names = request.Paths.Names;
  if (names.empty()) names.push_back(request.StdinFilename.empty() ? "./-" : request.StdinFilename);
  int code = ExitSuccess;
  for (const std::string& name : names) {
    const ConfigFile* config = nullptr;
    std::string error;
    if (!configs.For(DirectoryOf(name), config, error)) {
      WriteAll(2, error + "\n");
      code = ExitUsage;
      continue;
    }
    std::string out = "# " + OutsideTextToUtf8(name) + "\n";
    for (const std::string& line : DescribeConfig(ApplyConfig(settings, request.Given, *config), request.Given, *config))
      out += line + "\n";
    WriteAll(1, out);
  }
  return code;
}

}  // namespace

int RunBatchFace(const std::vector<std::string>& params) {
  // The forms beyond the classic run never draw and never wait for a key:
  // their texts are plain lines on the standard streams.
  FormatSettings settings = CurrentSettings;
  BatchRequest request;
  if (!ParseCommandLine(params, settings, request)) {
    // One line, never the screen: the usage text would not say what went wrong.
    if (!request.OptionNamingAFile.empty()) {
      WriteAll(2, OptionNamingAFileLine(request.OptionNamingAFile) + "\n");
      return ExitUsage;
    }
    if (UsesNewForms(params)) {
      WritePlainUsage(2, request.Refusal);
      return ExitUsage;
    }
  } else if (request.Help) {
    WriteTextLines(1, HelpLines());
    return ExitSuccess;
  } else if (request.Version) {
    WriteTextLines(1, {VersionLine()});
    return ExitSuccess;
  } else if (request.Lsp) {
    return RunLanguageServer(settings, request);
  } else if (request.PrintConfig) {
    return PrintConfig(settings, request);
  } else if (request.FileForm) {
    return RunFileForm(settings, request);
  } else if (!request.Classic()) {
    return RunStreamForm(settings, request);
  }
  const bool person = AtInteractiveTerminal();
  // A person at a terminal that holds the 80 x 25 screen sees the run there:
  // the bar, the error windows and the final message on row 25.
  if (person && TerminalFitsScreen()) {
    if (Platform* terminal = TerminalPlatform()) {
      SetCurrentPlatform(terminal);
      return RunBatchOnScreen(params);
    }
  }
  const int messages = person ? 1 : 2;
  int code = ExitSuccess;
  if (!ParseCommandLine(params, CurrentSettings)) {
    BatchRequest why;
    FormatSettings scratch = CurrentSettings;
    ParseCommandLine(params, scratch, why);
    WritePlainUsage(messages, why.Refusal);
    code = ExitUsage;
  } else {
    // An ending signal must not leave the in-place run's temporary file, nor
    // old bytes behind a replaced output's new ones.
    InstallPendingFileHandlers();
    PlainReportDisplay display(messages);
    AppFormatter engine(&display);
    CopySettings(CurrentSettings, engine);
    try {
      engine.Run();
      code = engine.Aborted ? ExitRunError : ExitSuccess;
    } catch (const FatalFileError& e) {
      WriteFatalErrorLine(e.what());
      return ExitFatalFile;
    }
  }
  if (person) FinalMessage();
  return code;
}

}  // namespace quorlin
