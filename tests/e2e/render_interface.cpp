// Draws the batch face's screens on a terminal with the program's own code
// on the headless backend and saves them as pictures for docs/:
// render_interface <directory>. It works in /tmp/quorlin-esempi with a
// sample program and the dictionaries of the source tree. The interactive
// face's pictures come from the window face itself (scripts/window-pictures).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/batch_face.h"
#include "app/screen_report.h"
#include "app/settings.h"
#include "platform/headless.h"
#include "tests/support/sample_program.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/screen_png.h"
#include "ui/screen.h"

using namespace quorlin;
using quorlin::testing::SampleProgram;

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

// The batch face's key wait saves its screen.
class RenderingPlatform : public ScriptedPlatform {
 public:
  uint8_t ReadKey() override {
    if (OnKey) {
      auto action = std::move(OnKey);
      OnKey = nullptr;
      action();
    }
    return HeadlessPlatform::ReadKey();
  }
  std::function<void()> OnKey;  // runs at the next key read (the batch face's wait)
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_interface <directory>\n");
    return 2;
  }
  OutputDirectory = fs::absolute(argv[1]).string();
  // A fixed place, the same as the window face's pictures.
  const fs::path work = "/tmp/quorlin-esempi";
  fs::remove_all(work);
  fs::create_directories(work);
  fs::current_path(work);
  std::ofstream("DEMO.PAS", std::ios::binary) << SampleProgram;
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD", "TPASCAL7.WRD");
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/BASM.WRD", "BASM.WRD");

  RenderingPlatform screen;
  SetCurrentPlatform(&screen);
  // The batch face on a terminal: a run to the end, and a missing input.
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
  return AllSaved ? 0 : 1;
}
