// Draws the interactive face's screens with the program's own pages on the
// headless backend and saves them as pictures for docs/:
// render_interface <directory>. It works in /tmp/quorlin-esempi with a
// sample program and the dictionaries of the source tree.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/batch_face.h"
#include "app/main_window.h"
#include "app/screen_report.h"
#include "app/settings.h"
#include "platform/headless.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/screen_png.h"
#include "ui/mouse.h"
#include "ui/screen.h"

using namespace quorlin;

namespace {

namespace fs = std::filesystem;

std::string OutputDirectory;
bool AllSaved = true;

void Save(const uint8_t* cells, int rows, const char* name) {
  const std::string path = OutputDirectory + "/" + name;
  const bool ok = WritePng(RenderCells(cells, ScreenColumns, rows, UiFont), path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  AllSaved &= ok;
}

// The viewer's first key read saves the taller screen; the batch face's key
// wait saves its screen.
class RenderingPlatform : public ScriptedPlatform {
 public:
  uint8_t ReadKey() override {
    if (OnKey) {
      auto action = std::move(OnKey);
      OnKey = nullptr;
      action();
      return HeadlessPlatform::ReadKey();
    }
    if (!ViewerSaved) {
      Save(TextMemory(), TextRows(), "interface_viewer.png");
      ViewerSaved = true;
    }
    return HeadlessPlatform::ReadKey();
  }
  bool ViewerSaved = false;
  std::function<void()> OnKey;  // runs at the next key read (the batch face's wait)
};

const char* const SampleProgram =
    "program Demo;\r\n"
    "uses crt;\r\n"
    "const n=10;\r\n"
    "var i,total:integer;\r\n"
    "procedure show(x:integer); begin writeln('valore: ',x) end;\r\n"
    "begin total:=0; for i:=1 to n do begin total:=total+i; if total>20 then show(total) end;\r\n"
    "repeat dec(total,7) until total<0; writeln('fine') end.\r\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_interface <directory>\n");
    return 2;
  }
  OutputDirectory = fs::absolute(argv[1]).string();
  // A fixed place, so the viewer's title line is the same on every machine.
  const fs::path work = "/tmp/quorlin-esempi";
  fs::remove_all(work);
  fs::create_directories(work);
  fs::current_path(work);
  std::ofstream("DEMO.PAS", std::ios::binary) << SampleProgram;
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD", "TPASCAL7.WRD");
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/BASM.WRD", "BASM.WRD");

  CurrentSettings = DefaultSettings();
  CurrentSettings.InputName = "DEMO.PAS";
  CurrentSettings.OutputName = "DEMO_OUT.PAS";

  RenderingPlatform screen;
  screen.SetDisplayRows(50);
  SetCurrentPlatform(&screen);
  UiStartup();
  TextAttribute = 0x07;
  auto step = [&](int column, int row, uint8_t buttons, std::function<void()> action = {}) {
    screen.Steps.push_back({column, row, buttons, std::move(action)});
  };
  auto saveScreen = [&](const char* name) { return [&screen, name] { Save(screen.TextMemory(), 25, name); }; };
  step(40, 15, 0);
  step(40, 15, 0, saveScreen("interface_main_window.png"));
  step(36, 4, LeftButton);   // "Avvia"
  step(36, 4, 0);
  step(40, 15, 0, saveScreen("interface_run_page.png"));
  step(50, 20, LeftButton, [&] { screen.PushKeys({0, 80, 27}); });   // "Visualizza file di output"
  step(50, 20, 0);
  step(62, 4, LeftButton);   // "Info."
  step(62, 4, 0);
  step(40, 15, 0, saveScreen("interface_info_page.png"));
  step(1, 1, LeftButton);    // the control box
  try {
    ShowMainWindow();
  } catch (const ScriptExhausted& e) {
    std::fprintf(stderr, "render_interface: %s\n", e.what());
    AllSaved = false;
  }
  UiShutdown();

  // The batch face on a terminal: a run to the end, and a missing input.
  screen.SetDisplayRows(25);
  for (const auto& [params, name] : {std::pair{std::vector<std::string>{"-iDEMO.PAS", "-oDEMO_OUT.PAS"},
                                               "batch_run.png"},
                                     std::pair{std::vector<std::string>{"-iMANCANTE.PAS"}, "batch_error.png"}}) {
    CurrentSettings = DefaultSettings();
    screen.OnKey = [&screen, name = name] { Save(screen.TextMemory(), 25, name); };
    screen.PushKeys({13});
    RunBatchOnScreen(params);
  }
  SetCurrentPlatform(nullptr);
  fs::current_path("/");
  fs::remove_all(work);
  return AllSaved && screen.ViewerSaved ? 0 : 1;
}
