// The window face for real: the program in a private Xvfb, driven with
// xdotool, its window read back pixel by pixel. What it must show comes
// from the same pages run on the headless backend in the same directory,
// drawn with the program's font in the VGA palette.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/settings.h"
#include "platform/window_frame.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/screen_png.h"
#include "tests/support/x_session.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace {

using namespace quorlin;
using namespace quorlin::testing;
namespace fs = std::filesystem;

// A click on a cell, with the keys typed after it.
struct Click {
  int Column, Row;
  std::vector<uint8_t> Keys = {};
};

struct Screen {
  std::vector<uint8_t> Cells;
  int Rows = 25;
  uint8_t Char(int column, int row) const { return Cells[(row - 1) * BytesPerScreenRow + (column - 1) * 2]; }
  uint8_t Attr(int column, int row) const { return Cells[(row - 1) * BytesPerScreenRow + (column - 1) * 2 + 1]; }
  // The first cell holding this code; {0, 0} when none does.
  std::pair<int, int> Find(uint8_t code) const {
    for (int row = 1; row <= Rows; ++row)
      for (int column = 1; column <= ScreenColumns; ++column)
        if (Char(column, row) == code) return {column, row};
    return {0, 0};
  }
};

// The headless backend; the viewer's first key read is where its screen is kept.
class Recording : public ScriptedPlatform {
 public:
  uint8_t ReadKey() override {
    if (AtViewer && Rows_() == MaxScreenRows && Kept.Cells.empty()) Keep();
    return HeadlessPlatform::ReadKey();
  }
  void Keep() {
    Kept.Rows = TextRows();
    Kept.Cells.assign(TextMemory(), TextMemory() + Kept.Rows * BytesPerScreenRow);
  }
  int Rows_() const { return TextRows(); }
  bool AtViewer = false;
  Screen Kept;
};

// What the pages show after these clicks, in dir, as a first start of the
// program shows them; or the viewer's screen, when the last click opens it.
Screen ExpectedScreen(const fs::path& dir, const std::vector<Click>& clicks, bool viewer = false) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  CurrentSettings = DefaultSettings();
  Recording screen;
  screen.AtViewer = viewer;
  screen.SetDisplayRows(MaxScreenRows);
  SetCurrentPlatform(&screen);
  UiStartup();
  TextAttribute = 0x07;
  // A page begins by waiting for the button to be up.
  screen.Steps.push_back({40, 15, 0});
  for (const Click& c : clicks) {
    for (int i = 0; i < 4; ++i) screen.Steps.push_back({40, 15, 0});
    screen.Steps.push_back({c.Column, c.Row, LeftButton, [&screen, keys = c.Keys] {
                              if (!keys.empty()) screen.PushKeys(keys);
                            }});
    screen.Steps.push_back({c.Column, c.Row, 0});
  }
  if (viewer) screen.PushKeys({27});
  // A page may wait for the button again while it draws: it is done once
  // it polls in its loop.
  for (int i = 0; i < 4; ++i) screen.Steps.push_back({40, 15, 0});
  screen.Steps.push_back({40, 15, 0, [&screen, viewer] {
                            if (!viewer) screen.Keep();
                          }});
  screen.Steps.push_back({1, 1, LeftButton});   // the control box ends it
  try {
    ShowMainWindow();
  } catch (const ScriptExhausted& e) {
    // A dialog may keep polling past the end: its screen was kept already.
    if (screen.Kept.Cells.empty()) ADD_FAILURE() << "the headless pages: " << e.what();
  }
  UiShutdown();
  SetCurrentPlatform(nullptr);
  fs::current_path(before);
  return screen.Kept;
}

ScreenImage Drawn(const Screen& s) {
  return RenderCells(s.Cells.data(), ScreenColumns, s.Rows, s.Rows == MaxScreenRows ? BuiltInFont8x8 : UiFont,
                     FrameHeight / s.Rows);
}

// The first cell whose pixels differ, "" when none does; a row may be
// left out.
std::string FirstDifference(const ScreenImage& shown, const ScreenImage& expected, int rows, int skippedRow) {
  if (shown.Width != expected.Width || shown.Height != expected.Height)
    return "window of " + std::to_string(shown.Width) + "x" + std::to_string(shown.Height);
  const int height = FrameHeight / rows;
  for (int y = 0; y < expected.Height; ++y)
    for (int x = 0; x < expected.Width; ++x)
      if (y / height + 1 != skippedRow && shown.Pixel(x, y) != expected.Pixel(x, y))
        return "cell " + std::to_string(x / 8 + 1) + "," + std::to_string(y / height + 1) + " line " +
               std::to_string(y % height);
  return "";
}

class WindowFace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!X.Start(ScreenWidth, ScreenHeight)) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    for (const char* dict : {"TPASCAL7.WRD", "BASM.WRD"})
      fs::copy_file(fs::path(QUORLIN_SOURCE_DIR) / "data" / dict, Dir.Path() / dict);
  }
  void StartWindow(const std::vector<std::string>& args = {"--window"}, const std::vector<std::string>& env = {}) {
    X.StartProgram(QUORLIN_BINARY, args, Dir.Path(), env);
    ASSERT_NE(0u, X.WaitForWindow()) << "no window on " << X.Display;
  }
  // Waits until the window shows the screen; the first difference if it
  // never does.
  std::string WaitForScreen(const Screen& expected, int skippedRow = 0, int ms = 10000) {
    const ScreenImage want = Drawn(expected);
    std::string difference;
    for (int waited = 0; waited <= ms; waited += 50) {
      ScreenImage shown;
      if (!X.Grab(shown)) {
        difference = "the window cannot be read";
      } else {
        difference = FirstDifference(shown, want, expected.Rows, skippedRow);
        if (difference.empty()) return "";
      }
      XSession::Pause(50);
    }
    if (const char* keep = std::getenv("QUORLIN_WINDOW_TEST_PICTURES")) {
      // Both pictures, for a person to compare.
      ScreenImage shown;
      if (X.Grab(shown)) WritePng(shown, std::string(keep) + "/shown.png");
      WritePng(want, std::string(keep) + "/expected.png");
    }
    return difference;
  }
  // The pixels of one cell against its glyph in the program's font.
  void ExpectCell(const Screen& s, std::pair<int, int> cell, const char* what) {
    ASSERT_NE(0, cell.first) << what << " is not on the screen";
    ScreenImage shown;
    ASSERT_TRUE(X.Grab(shown));
    const auto [column, row] = cell;
    const uint8_t* glyph = UiFont + s.Char(column, row) * 16;
    const uint8_t attr = s.Attr(column, row);
    for (int line = 0; line < 16; ++line)
      for (int px = 0; px < 8; ++px)
        EXPECT_EQ(VgaColour((glyph[line] & (0x80 >> px)) ? attr & 15 : attr >> 4),
                  shown.Pixel((column - 1) * 8 + px, (row - 1) * 16 + line))
            << what << " at " << column << "," << row << ", line " << line << " pixel " << px;
  }

  int ScreenWidth = 1024, ScreenHeight = 768;
  TempDir Dir;
  XSession X;
};

TEST_F(WindowFace, MainWindowIsItsCellsInTheProgramsFontAndTheVgaColours) {
  StartWindow();
  const Screen expected = ExpectedScreen(Dir.Path(), {});
  EXPECT_EQ("", WaitForScreen(expected));
  ExpectCell(expected, expected.Find(0xBD), "a window's left edge");
  ExpectCell(expected, expected.Find(0xDF), "a shadow");
  ExpectCell(expected, expected.Find(0xD8), "the control box");
  // The shadow's boundary: seven scan lines of the colour above, then the
  // shadow's black.
  const auto [column, row] = expected.Find(0xDF);
  const uint8_t attr = expected.Attr(column, row);
  ASSERT_NE(attr & 15, attr >> 4);
  ScreenImage shown;
  ASSERT_TRUE(X.Grab(shown));
  for (int px = 0; px < 8; ++px) {
    EXPECT_EQ(VgaColour(attr & 15), shown.Pixel((column - 1) * 8 + px, (row - 1) * 16 + 6)) << px;
    EXPECT_EQ(VgaColour(attr >> 4), shown.Pixel((column - 1) * 8 + px, (row - 1) * 16 + 7)) << px;
  }
}

TEST_F(WindowFace, ClicksOnOpzioniAndACheckBoxChangeThePage) {
  StartWindow();
  ASSERT_EQ("", WaitForScreen(ExpectedScreen(Dir.Path(), {})));
  X.Click(20, 4);   // "Opzioni"
  const Screen options = ExpectedScreen(Dir.Path(), {{20, 4}});
  EXPECT_EQ("", WaitForScreen(options));
  X.Click(35, 22);   // "Mantieni commenti"
  const Screen ticked = ExpectedScreen(Dir.Path(), {{20, 4}, {35, 22}});
  // The box is the two cells before the label.
  ASSERT_EQ(0xCD, options.Char(27, 22));
  ASSERT_EQ(0xD2, ticked.Char(27, 22)) << "the headless page did not tick the box";
  EXPECT_EQ("", WaitForScreen(ticked));
  ExpectCell(ticked, {27, 22}, "the ticked check box");
  ExpectCell(ticked, {28, 22}, "the ticked check box");
}

TEST_F(WindowFace, TypedTextGoesIntoTheField) {
  StartWindow();
  ASSERT_EQ("", WaitForScreen(ExpectedScreen(Dir.Path(), {})));
  X.Click(40, 12);   // "File input"
  X.Keys("Escape");
  X.Type("demo.pas");
  X.Keys("Return");
  const Screen typed = ExpectedScreen(Dir.Path(), {{40, 12, {27, 'd', 'e', 'm', 'o', '.', 'p', 'a', 's', 13}}});
  ASSERT_EQ('d', typed.Char(28, 12));
  EXPECT_EQ("", WaitForScreen(typed));
}

TEST_F(WindowFace, FileDialogShowsTheIcons) {
  std::ofstream(Dir.Path() / "DEMO.PAS") << "program Demo; begin end.";
  fs::create_directory(Dir.Path() / "lavori");
  StartWindow();
  ASSERT_EQ("", WaitForScreen(ExpectedScreen(Dir.Path(), {})));
  X.Click(67, 12);   // the browse button of "File input"
  const Screen dialog = ExpectedScreen(Dir.Path(), {{67, 12}});
  EXPECT_EQ("", WaitForScreen(dialog));
  ExpectCell(dialog, dialog.Find(0xCA), "the Pascal file icon");
  ExpectCell(dialog, dialog.Find(0xE0), "the folder icon");
  ExpectCell(dialog, dialog.Find(0xCB), "the drive icon");
}

TEST_F(WindowFace, ViewerShowsFiftyRowsInTheEightLineFont) {
  std::ofstream(Dir.Path() / "INPUT.PAS") << "program Demo;\r\nvar i:integer;\r\nbegin for i:=1 to 3 do writeln(i) end.";
  // Before the program starts: the headless runs write OUTPUT.PAS too, the
  // same bytes, and must not do it while the window's run reads it.
  const Screen main = ExpectedScreen(Dir.Path(), {});
  const Screen run = ExpectedScreen(Dir.Path(), {{36, 4}});
  const Screen viewer = ExpectedScreen(Dir.Path(), {{36, 4}, {50, 20}}, true);
  ASSERT_EQ(MaxScreenRows, viewer.Rows);
  StartWindow();
  ASSERT_EQ("", WaitForScreen(main));
  X.Click(36, 4);   // "Avvia": INPUT.PAS into OUTPUT.PAS
  ASSERT_EQ("", WaitForScreen(run));
  X.Click(50, 20);   // "Visualizza file di output"
  // The status row tells the free memory, which is not the test's.
  EXPECT_EQ("", WaitForScreen(viewer, MaxScreenRows));
  X.Keys("Escape");   // back to the run page, in 25 rows and the program's font
  EXPECT_EQ("", WaitForScreen(run));
}

// A screen that holds the frame twice over in both directions: every pixel
// of the frame is a 2 x 2 square, and a click still finds its cell.
class WindowFaceScaled : public WindowFace {
 protected:
  WindowFaceScaled() {
    ScreenWidth = 1400;
    ScreenHeight = 1000;
  }
  std::string WaitForScaledScreen(const Screen& expected) {
    const ScreenImage want = Drawn(expected);
    std::string difference;
    for (int waited = 0; waited <= 10000; waited += 50) {
      ScreenImage shown;
      if (!X.Grab(shown)) return "the window cannot be read";
      if (shown.Width != 2 * FrameWidth || shown.Height != 2 * FrameHeight)
        return "window of " + std::to_string(shown.Width) + "x" + std::to_string(shown.Height);
      difference.clear();
      for (int y = 0; y < shown.Height && difference.empty(); ++y)
        for (int x = 0; x < shown.Width && difference.empty(); ++x)
          if (shown.Pixel(x, y) != want.Pixel(x / 2, y / 2))
            difference = "pixel " + std::to_string(x) + "," + std::to_string(y);
      if (difference.empty()) return "";
      XSession::Pause(50);
    }
    return difference;
  }
};

TEST_F(WindowFaceScaled, WholeScaleThatFitsKeepsTheAspect) {
  StartWindow();
  X.Scale = 2;
  EXPECT_EQ("", WaitForScaledScreen(ExpectedScreen(Dir.Path(), {})));
  X.Click(20, 4);   // "Opzioni"
  EXPECT_EQ("", WaitForScaledScreen(ExpectedScreen(Dir.Path(), {{20, 4}})));
}

class WindowFaceEnd : public WindowFace, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowFaceEnd, KeyEndsTheProgramWithExit0) {
  StartWindow();
  ASSERT_EQ("", WaitForScreen(ExpectedScreen(Dir.Path(), {})));
  X.Keys(GetParam());
  EXPECT_EQ(0, X.WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(AltX, WindowFaceEnd, ::testing::Values("alt+x", "alt+F4"));

TEST_F(WindowFace, QuorlinFaceWindowWithoutParametersOpensTheWindow) {
  StartWindow({}, {"QUORLIN_FACE=window"});
  EXPECT_EQ("", WaitForScreen(ExpectedScreen(Dir.Path(), {})));
  X.Keys("alt+x");
  EXPECT_EQ(0, X.WaitForExit());
}

// The batch face keeps its terminal, or its plain lines without one,
// whatever QUORLIN_FACE says; a value it does not know is refused.
TEST(WindowChoice, QuorlinFaceLeavesTheBatchFaceAloneAndRefusesUnknownValues) {
  TempDir dir;
  for (const char* dict : {"TPASCAL7.WRD", "BASM.WRD"})
    fs::copy_file(fs::path(QUORLIN_SOURCE_DIR) / "data" / dict, dir.Path() / dict);
  std::ofstream(dir.Path() / "a.pas") << "begin end.";
  const auto run = [&](const std::string& face, const std::string& args) {
    const fs::path err = dir.Path() / "err";
    const std::string command = "cd '" + dir.Path().string() + "' && QUORLIN_FACE=" + face + " DISPLAY= '" +
                                QUORLIN_BINARY + "' " + args + " </dev/null >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return std::pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(err));
  };
  EXPECT_EQ(0, run("window", "-ia.pas -ob.pas").first);
  EXPECT_TRUE(fs::exists(dir.Path() / "b.pas"));
  const auto [code, text] = run("finestra", "");
  EXPECT_EQ(2, code);
  EXPECT_EQ("QUORLIN_FACE=finestra: serve terminal o window\n", text);
}

// Where no window can be opened: one Italian line and exit 3, no terminal
// face in its place.
TEST(WindowRefusal, NoDisplayIsOneLineAndExit3) {
  TempDir dir;
  for (const char* display : {"", ":4097"}) {   // none set; one with no server behind it
    const fs::path err = dir.Path() / "err";
    const std::string command = std::string("cd '") + dir.Path().string() + "' && env -u WAYLAND_DISPLAY DISPLAY=" +
                                display + " '" + QUORLIN_BINARY + "' --window </dev/null >/dev/null 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << display;
    EXPECT_EQ(3, WEXITSTATUS(status)) << display;
    const std::string text = ReadFile(err);
    EXPECT_EQ(0u, text.find("quorlin: la finestra non si apre: ")) << text;
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
  }
}

TEST(WindowRefusal, WindowWithFileParametersIsAUsageError) {
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--window", "-ia.pas"}, std::vector<std::string>{"a.pas", "--window"}}) {
    const Result r = RunQuorlin(args, dir.Path());
    EXPECT_EQ(2, r.code) << args[0];
    EXPECT_NE(std::string::npos, r.err.find("--window: la finestra si apre senza altri parametri")) << r.err;
  }
}

}  // namespace
