// Program entry: start-up in the fixed order, then one of the two faces.
#include <string>
#include <vector>

#include "app/app_formatter.h"
#include "app/batch_face.h"
#include "app/fatal_error.h"
#include "app/main_window.h"
#include "app/mouse_message.h"
#include "app/saved_settings.h"
#include "app/settings.h"
#include "engine/buffered_file.h"
#include "platform/fatal_line.h"
#include "platform/own_executable.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace {

using namespace quorlin;

// Without parameters: the main window on a terminal that reports the mouse,
// the mouse message otherwise.
int RunInteractiveFace() {
  // Before any save can rename a new copy over the program file.
  (void)OwnExecutablePath();
  BuildLineEditorSets();
  Platform* terminal = TerminalPlatform();
  if (!terminal || !terminal->ResetMouse()) return ShowMouseMessage();
  SetCurrentPlatform(terminal);
  // From now on "Orig. Opzioni" brings back the shipped dictionaries: beside
  // the program, or in the data directory of an installed tree. The program
  // file itself is not written here.
  const std::string directory = ShippedDictionaryDirectory(CurrentSettings.DictionaryName);
  SetBlockString(FactorySettings, 0, directory + CurrentSettings.DictionaryName);
  SetBlockString(FactorySettings, BlockAsmNameOffset, directory + CurrentSettings.AsmDictionaryName);
  LoadSavedSettings();
  UiStartup();
  try {
    ShowMainWindow();
  } catch (const FatalFileError& e) {
    UiShutdown();
    WriteFatalErrorLine(e.what());
    return ExitFatalFile;
  }
  UiShutdown();
  return ExitSuccess;
}

}  // namespace

// The batch face starts nothing it does not use: the terminal is opened only
// when the run is drawn on it.
int main(int argc, char** argv) {
  // A failure of the terminal ends with the same line as a refused read.
  SetFatalLineWriter(WriteFatalErrorLine);
  // In every face a reader that goes away (a closed pipe or FIFO) makes the
  // write fail: the fatal line and its exit code, not an end by SIGPIPE.
  IgnoreBrokenPipe();
  std::vector<std::string> params(argv + 1, argv + argc);
  CurrentSettings = DefaultSettings();
  TakeUserSavedSettings();
  if (!params.empty()) return RunBatchFace(params);
  return RunInteractiveFace();
}
