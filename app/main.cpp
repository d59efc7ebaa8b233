// Program entry: start-up in the fixed order, then one of the two faces.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_formatter.h"
#include "app/batch_face.h"
#include "app/fatal_error.h"
#include "app/main_window.h"
#include "app/mouse_message.h"
#include "app/saved_settings.h"
#include "app/settings.h"
#include "engine/buffered_file.h"
#include "platform/cp437.h"
#include "platform/descriptor_io.h"
#include "platform/fatal_line.h"
#include "platform/outside_text.h"
#include "platform/own_executable.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/window.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace {

using namespace quorlin;

// The main window on the platform given: a terminal that reports the
// mouse, or a window.
int RunInteractiveFace(Platform* platform) {
  SetCurrentPlatform(platform);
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

// Where the interactive face is shown: QUORLIN_FACE, or --window alone.
enum class Face { Terminal, Window, Unknown };

Face ChosenFace(const char* setting) {
  const std::string_view face = setting ? setting : "";
  if (face.empty() || face == "terminal") return Face::Terminal;
  if (face == "window") return Face::Window;
  return Face::Unknown;
}

int StartInteractiveFace(Face face) {
  // Before any save can rename a new copy over the program file.
  (void)OwnExecutablePath();
  BuildLineEditorSets();
  if (face == Face::Window) {
    // No silent fall back to the terminal: the person asked for a window.
    std::string why;
    Platform* window = WindowPlatform(&why);
    if (!window) {
      WriteAll(2, Cp437TextToUtf8("quorlin: la finestra non si apre: " + why) + "\n");
      return ExitFatalFile;
    }
    return RunInteractiveFace(window);
  }
  // Without a mouse on the terminal: the mouse message.
  Platform* terminal = TerminalPlatform();
  if (!terminal || !terminal->ResetMouse()) return ShowMouseMessage();
  return RunInteractiveFace(terminal);
}

}  // namespace

// The batch face starts nothing it does not use: the terminal is opened only
// when the run is drawn on it, and SDL2 only for the window face. The batch
// face keeps its terminal whatever QUORLIN_FACE says.
int main(int argc, char** argv) {
  // A failure of the terminal ends with the same line as a refused read.
  SetFatalLineWriter(WriteFatalErrorLine);
  // In every face a reader that goes away (a closed pipe or FIFO) makes the
  // write fail: the fatal line and its exit code, not an end by SIGPIPE.
  IgnoreBrokenPipe();
  std::vector<std::string> params(argv + 1, argv + argc);
  CurrentSettings = DefaultSettings();
  TakeUserSavedSettings();
  if (params.size() == 1 && params[0] == "--window") return StartInteractiveFace(Face::Window);
  if (!params.empty()) return RunBatchFace(params);
  const char* setting = std::getenv("QUORLIN_FACE");
  const Face face = ChosenFace(setting);
  if (face == Face::Unknown) {
    WriteAll(2, "QUORLIN_FACE=" + OutsideTextToUtf8(setting) + ": " + Cp437TextToUtf8("serve terminal o window") + "\n");
    return ExitUsage;
  }
  return StartInteractiveFace(face);
}
