// Takes the interface pictures of docs/ from the window face itself: the
// program in a private Xvfb, driven with xdotool as a user drives it, each
// page read back from the window: window_pictures <program> <directory>.
// It works in /tmp/quorlin-esempi with a sample program and the
// dictionaries of the source tree.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/sample_program.h"
#include "tests/support/x_session.h"

using namespace quorlin;
using namespace quorlin::testing;

namespace {

namespace fs = std::filesystem;

// Saves the window once it has stayed the same for a moment: the page has
// finished drawing.
bool Save(XSession& x, const std::string& path) {
  ScreenImage previous, shown;
  for (int tries = 0; tries < 100; ++tries) {
    XSession::Pause(100);
    if (!x.Grab(shown)) continue;
    if (shown.Rgb == previous.Rgb) {
      const bool ok = WritePng(shown, path);
      std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
      return ok;
    }
    previous = shown;
  }
  std::printf("FAILED %s: the window did not settle\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_pictures <program> <directory>\n");
    return 2;
  }
  const std::string program = fs::absolute(argv[1]).string();
  const std::string out = fs::absolute(argv[2]).string();
  // A fixed place, so the viewer's title line is the same on every machine.
  const fs::path work = "/tmp/quorlin-esempi";
  fs::remove_all(work);
  fs::create_directories(work);
  std::ofstream(work / "DEMO.PAS", std::ios::binary) << SampleProgram;
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD", work / "TPASCAL7.WRD");
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/BASM.WRD", work / "BASM.WRD");

  XSession x;
  if (!x.Start()) {
    std::fprintf(stderr, "window_pictures: Xvfb and xdotool are needed\n");
    return 1;
  }
  x.StartProgram(program, {"--window"}, work);
  if (!x.WaitForWindow()) {
    std::fprintf(stderr, "window_pictures: no window\n");
    return 1;
  }
  bool ok = true;
  // The names typed into their fields, as a user would.
  for (const auto& [row, name] : {std::pair{12, "DEMO.PAS"}, std::pair{13, "DEMO_OUT.PAS"}}) {
    x.Click(40, row);
    x.Keys("Escape");
    x.Type(name);
    x.Keys("Return");
  }
  x.Click(40, 24);   // the pointer off the buttons
  ok &= Save(x, out + "/interface_main_window.png");
  x.Click(36, 4);    // "Avvia"
  ok &= Save(x, out + "/interface_run_page.png");
  x.Click(50, 20);   // "Visualizza file di output"
  ok &= Save(x, out + "/interface_viewer.png");
  x.Keys("Escape");
  x.Click(62, 4);    // "Info."
  ok &= Save(x, out + "/interface_info_page.png");
  x.Keys("alt+x");
  ok &= x.WaitForExit() == 0;
  fs::remove_all(work);
  return ok ? 0 : 1;
}
