// The "Avvia" page: a run on every showing, the bar, the error window that
// stays, the two view buttons and the page given back after a view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/settings.h"
#include "platform/headless.h"
#include "support/scripted_platform.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "support/files.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

// The first key read of a view copies the taller screen as the user sees it.
// OnPresent, when set, runs once at the next showing of the screen: input
// that comes while the program draws or runs, polling nothing.
class ViewingPlatform : public ScriptedPlatform {
 public:
  void Present(bool force) override {
    ScriptedPlatform::Present(force);
    if (auto action = std::exchange(OnPresent, nullptr)) action();
  }
  std::function<void()> OnPresent;
  uint8_t ReadKey() override {
    if (!InView) {
      InView = true;
      ViewShots.emplace_back(TextMemory(), TextMemory() + TextRows() * BytesPerScreenRow);
      ViewRows.push_back(TextRows());
    }
    const uint8_t code = HeadlessPlatform::ReadKey();
    if (code == 27) InView = false;
    return code;
  }
  std::vector<std::vector<uint8_t>> ViewShots;
  std::vector<int> ViewRows;
  bool InView = false;
};

constexpr int PageBytes = 80 * 25 * 2;

class RunPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen.IdlePollLimit = 2000;
    Screen.SetDisplayRows(50);
    SetCurrentPlatform(&Screen);
    UiStartup();
    TextAttribute = 0x07;
    char pattern[] = "/tmp/quorlin-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    CurrentSettings = DefaultSettings();
    CurrentSettings.InputName = (Dir / "INPUT.PAS").string();
    CurrentSettings.OutputName = (Dir / "OUTPUT.PAS").string();
    CurrentSettings.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
    CurrentSettings.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
    Move(40, 15);
  }
  void TearDown() override {
    UiShutdown();
    SetCurrentPlatform(nullptr);
    fs::remove_all(Dir);
  }

  static void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Numbered(int count) {
    std::string s;
    for (int i = 1; i <= count; ++i) s += "line " + std::to_string(i) + ";\r\n";
    return s;
  }

  void Move(int column, int row, uint8_t buttons = 0) { Screen.Steps.push_back({column, row, buttons, {}}); }
  void Click(int column, int row) {
    Move(column, row, LeftButton);
    Move(column, row, 0);
  }
  void Then(std::function<void()> action) { Screen.Steps.push_back({40, 15, 0, std::move(action)}); }
  void Avvia() { Click(36, 4); }
  void CloseBox() { Move(1, 1, LeftButton); }
  void Run() { ASSERT_NO_THROW(ShowMainWindow()); }

  std::string Text(int column, int row, int length) const {
    std::string s;
    for (int c = column; c < column + length; ++c) s += static_cast<char>(Screen.Char(c, row));
    return s;
  }
  static std::string ShotText(const std::vector<uint8_t>& shot, int column, int row, int length) {
    std::string s;
    for (int c = column; c < column + length; ++c) s += static_cast<char>(shot[(row - 1) * 160 + (c - 1) * 2]);
    return s;
  }
  std::vector<uint8_t> Page() {
    return std::vector<uint8_t>(Screen.TextMemory(), Screen.TextMemory() + PageBytes);
  }
  // What the page shows right after the run: the button states the first
  // poll of its loop finds.
  void SnapAfterRun(std::vector<uint8_t>& into) {
    Then([&into, this] { into = Page(); });
  }

  ViewingPlatform Screen;
  fs::path Dir;
};

TEST_F(RunPageTest, ARunFillsTheBarAndOffersTheViews) {
  WriteFile(CurrentSettings.InputName, "program p; begin writeln('x') end.");
  std::vector<uint8_t> page;
  uint8_t attrAfter = 0;
  bool pointerShown = false;
  Avvia();
  Then([&] {
    page = Page();
    attrAfter = TextAttribute;
    pointerShown = MousePointerVisible();
  });
  CloseBox();
  Run();
  auto text = [&](int column, int row, int length) { return ShotText(page, column, row, length); };
  EXPECT_EQ(text(39, 7, 5), "Avvia");
  EXPECT_EQ(text(30, 12, 23), "Avanzamento in Corso...");
  EXPECT_EQ(text(7, 15, 2), "0%");
  EXPECT_EQ(text(71, 15, 4), "100%");
  EXPECT_EQ(text(10, 15, 60), std::string(60, '\xD9'));
  for (int c = 10; c < 70; ++c) EXPECT_EQ(page[(15 - 1) * 160 + (c - 1) * 2 + 1], 0x42) << c;   // green on red
  EXPECT_EQ(text(38, 14, 4), "100%");
  EXPECT_EQ(page[(14 - 1) * 160 + (38 - 1) * 2 + 1], 0x30);
  EXPECT_EQ(text(11, 20, 25), "Visualizza file di input ");
  EXPECT_EQ(text(45, 20, 25), "Visualizza file di output");
  EXPECT_EQ(page[(20 - 1) * 160 + (11 - 1) * 2 + 1], 0x7F);
  EXPECT_EQ(Screen.Attr(36, 4), 0x2F);   // "Avvia" is the page shown
  EXPECT_EQ(attrAfter, 0x30);
  EXPECT_TRUE(pointerShown);
  const std::string out = ReadFile(CurrentSettings.OutputName);
  EXPECT_NE(out.find("PROGRAM"), std::string::npos) << out;
  EXPECT_NE(out.find("Writeln"), std::string::npos) << out;
}

TEST_F(RunPageTest, MissingInputShowsErrorThreeThatStaysAndTheButtons) {
  WriteFile(CurrentSettings.OutputName, "old output");
  std::vector<uint8_t> page;
  Avvia();
  SnapAfterRun(page);
  Move(40, 20);
  Then([&] { EXPECT_EQ(Page(), page) << "the error window must stay"; });
  CloseBox();
  Run();
  auto text = [&](int column, int row, int length) { return ShotText(page, column, row, length); };
  EXPECT_EQ(text(36, 10, 9), "Errore   ");
  EXPECT_EQ(text(12, 13, 55), "Errore caricando il file di input contenente il listato");
  EXPECT_EQ(text(12, 14, 14), "da riordinare.");
  EXPECT_EQ(text(12, 15, 56), "Probabilmente il file specificato non esiste oppure \x8A di");
  EXPECT_EQ(text(12, 16, 37), "sola lettura e non pu\x95 essere aperto.");
  EXPECT_EQ(text(11, 20, 25), "Visualizza file di input ");
  EXPECT_EQ(text(45, 20, 25), "Visualizza file di output");
  EXPECT_EQ(ReadFile(CurrentSettings.OutputName), "old output");
}

TEST_F(RunPageTest, EmptyInputLeavesTheBarEmptyAndWritesNoPercentage) {
  WriteFile(CurrentSettings.InputName, "");
  WriteFile(CurrentSettings.OutputName, "old output");
  std::vector<uint8_t> page;
  Avvia();
  SnapAfterRun(page);
  CloseBox();
  Run();
  EXPECT_EQ(ShotText(page, 10, 15, 60), std::string(60, ' '));
  for (int c = 10; c < 70; ++c) EXPECT_EQ(page[(15 - 1) * 160 + (c - 1) * 2 + 1], 0x30) << c;
  EXPECT_EQ(ShotText(page, 38, 14, 4), "    ");
  EXPECT_TRUE(fs::exists(CurrentSettings.OutputName));
  EXPECT_EQ(fs::file_size(CurrentSettings.OutputName), 0u);
}

TEST_F(RunPageTest, EveryShowingIsANewRun) {
  WriteFile(CurrentSettings.InputName, "begin a end.");
  std::string first;
  Avvia();
  Then([&] {
    first = ReadFile(CurrentSettings.OutputName);
    WriteFile(CurrentSettings.InputName, "begin second end.");
  });
  Avvia();
  CloseBox();
  Run();
  EXPECT_NE(first.find('A'), std::string::npos) << first;
  const std::string second = ReadFile(CurrentSettings.OutputName);
  EXPECT_NE(second.find("Second"), std::string::npos) << second;
}

TEST_F(RunPageTest, ViewingTheOutputUsesTheTallerModeAndGivesThePageBack) {
  WriteFile(CurrentSettings.InputName, "program p; begin writeln('x') end.");
  std::vector<uint8_t> before, after;
  uint8_t attrBefore = 0, attrAfter = 0;
  Avvia();
  Then([&] {
    before = Page();
    attrBefore = TextAttribute;
  });
  Screen.Steps.push_back({50, 20, LeftButton, [&] { Screen.PushKeys({0, 80, 'q', 27}); }});
  Move(50, 20, 0);
  Then([&] {
    after = Page();
    attrAfter = TextAttribute;
  });
  CloseBox();
  Run();
  ASSERT_EQ(Screen.ViewShots.size(), 1u);
  const std::vector<uint8_t>& view = Screen.ViewShots[0];
  EXPECT_EQ(Screen.ViewRows[0], 50);
  EXPECT_EQ(ShotText(view, 1, 1, 20), " File visualizzato: ");
  const std::string path = fs::path(CurrentSettings.OutputName).lexically_normal().string();
  EXPECT_EQ(ShotText(view, 21, 1, static_cast<int>(path.size())), path);
  EXPECT_EQ(ShotText(view, 1, 2, 7), "PROGRAM");
  EXPECT_EQ(view[(2 - 1) * 160 + 1], 0x1F);
  EXPECT_EQ(ShotText(view, 1, 50, 1), " ");
  EXPECT_EQ(ShotText(view, 60, 50, 16), "Linea: 1 Col: +0");
  // Back on the page: every cell, the font, the mode, the pointer, the
  // cursor and the attribute as they were.
  EXPECT_EQ(after, before);
  EXPECT_EQ(attrAfter, attrBefore);
  EXPECT_EQ(Screen.Mode, ModeColour80);
  EXPECT_EQ(Screen.TextRows(), 25);
  EXPECT_EQ(Screen.Font, UiFont);
  EXPECT_FALSE(Screen.Blinking);
  EXPECT_EQ(Screen.Cursor.Start, 0x50);
  EXPECT_TRUE(MousePointerVisible());
}

// Clicks made while the page does not poll (during the run, or while the
// viewer reads keys) do not act once it polls again: neither one on the
// input view button drawn after the run, nor one where "Exit" is.
TEST_F(RunPageTest, ClicksDuringTheRunAndTheViewerAreDropped) {
  WriteFile(CurrentSettings.InputName, "program p; begin writeln('x') end.");
  bool quitAfterView = true;
  Screen.Steps.push_back({36, 4, LeftButton});
  Screen.Steps.push_back({36, 4, 0, [&] {
    Screen.OnPresent = [&] {
      Screen.MouseReport(20, 20, LeftButton);
      Screen.MouseReport(20, 20, 0);
    };
  }});
  Screen.Steps.push_back({50, 20, LeftButton, [&] {
    Screen.WhileWaiting.push_back([&] {
      Screen.MouseReport(50, 4, LeftButton);
      Screen.MouseReport(50, 4, 0);
      Screen.PushKeys({27});
    });
  }});
  Move(50, 20, 0);
  Then([&] { quitAfterView = QuitRequested; });
  CloseBox();
  Run();
  EXPECT_EQ(Screen.ViewShots.size(), 1u) << "only the output was viewed";
  EXPECT_FALSE(quitAfterView);
  EXPECT_FALSE(QuitRequested);
}

// The viewer takes the rows the terminal has whenever it draws, 25 at
// least, also when the terminal is resized while it waits for a key; the
// page under it comes back in 25 rows and its clicks act.
TEST_F(RunPageTest, TheViewerFollowsAResizeAndThePageComesBack) {
  WriteFile(CurrentSettings.InputName, Numbered(100));
  struct Case {
    int From, To, Rows;
  } cases[] = {{40, 30, 30}, {40, 20, 25}, {30, 50, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.From) + " to " + std::to_string(c.To));
    Screen.Steps.clear();
    Screen.ViewShots.clear();
    Screen.SetDisplayRows(c.From);
    Move(40, 15);
    Avvia();
    std::vector<uint8_t> resized;
    int resizedRows = 0, rowsAfter = 0;
    std::string titleAfter;
    Screen.Steps.push_back({20, 20, LeftButton, [&] {   // the input: lines as they were written
      Screen.WhileWaiting.push_back([&] { Screen.Resize(c.To); });
      Screen.WhileWaiting.push_back([&] {
        resizedRows = Screen.TextRows();
        resized.assign(Screen.TextMemory(), Screen.TextMemory() + resizedRows * BytesPerScreenRow);
        Screen.PushKeys({27});
      });
    }});
    Move(20, 20, 0);
    Click(60, 4);   // "Info.": the page's clicks are live
    Then([&] {
      rowsAfter = Screen.TextRows();
      titleAfter = Text(3, 7, 76);
    });
    CloseBox();
    Run();
    ASSERT_EQ(Screen.ViewShots.size(), 1u);
    ASSERT_EQ(resizedRows, c.Rows);
    EXPECT_EQ(ShotText(resized, 1, 1, 20), " File visualizzato: ");
    EXPECT_EQ(ShotText(resized, 1, 2, 7), "line 1;");
    EXPECT_EQ(ShotText(resized, 1, c.Rows - 1, 80).find("line " + std::to_string(c.Rows - 2) + ";"), 0u);
    EXPECT_EQ(ShotText(resized, 1, c.Rows, 12), " 100 Linee, ");
    EXPECT_EQ(ShotText(resized, 60, c.Rows, 16), "Linea: 1 Col: +0");
    EXPECT_EQ(resized[(c.Rows - 1) * 160 + 1], 0x70);
    EXPECT_EQ(rowsAfter, 25);
    EXPECT_NE(titleAfter.find("Informazioni"), std::string::npos) << titleAfter;
  }
}

// Names are shown in their cells: the title of a file named in UTF-8.
TEST_F(RunPageTest, TheViewerTitleShowsAUtf8NameInCells) {
  WriteFile(CurrentSettings.InputName, "begin end.");
  CurrentSettings.OutputName = (Dir / "citt\xC3\xA0.pas").string();
  Avvia();
  Screen.Steps.push_back({50, 20, LeftButton, [&] { Screen.PushKeys({27}); }});
  Move(50, 20, 0);
  CloseBox();
  Run();
  ASSERT_EQ(Screen.ViewShots.size(), 1u);
  const std::string shown = fs::path(Dir).lexically_normal().string() + "/citt\x85.pas";
  EXPECT_EQ(ShotText(Screen.ViewShots[0], 21, 1, static_cast<int>(shown.size()) + 1), shown + " ");
  EXPECT_TRUE(fs::exists(CurrentSettings.OutputName));
}

TEST_F(RunPageTest, AFileThatCannotBeOpenedShowsNothingAndClicksBetweenButtonsDoNothing) {
  std::vector<uint8_t> before, after;
  Avvia();   // no input: error 3, and no output file either
  Then([&] { before = Page(); });
  Click(9, 20);    // input view: missing
  Click(72, 20);   // output view: missing
  Click(40, 20);   // between the buttons
  Click(39, 20);
  Click(42, 20);
  Then([&] { after = Page(); });
  CloseBox();
  Run();   // a key read would throw: no view was shown
  EXPECT_TRUE(Screen.ViewShots.empty());
  EXPECT_EQ(after, before);
  EXPECT_EQ(Screen.Mode, ModeColour80);
  EXPECT_EQ(Screen.Font, UiFont);
}

// A FIFO with nobody at its other end, as input, output or dictionary,
// neither holds the run nor hangs the page.
TEST_F(RunPageTest, FifosAsInputOutputAndDictionaryDoNotHoldTheRun) {
  const std::string fifo = (Dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const FormatSettings usual = CurrentSettings;
  WriteFile(usual.InputName, "program p; begin writeln('x') end.");
  struct Case {
    std::string name;
    std::string FormatSettings::*field;
    const char* errorLine;  // the error window's first line, or none
    bool formatted;         // the output holds the program, formatted
  };
  const std::vector<Case> cases = {
      {"input", &FormatSettings::InputName, nullptr, false},
      {"output", &FormatSettings::OutputName, "Errore registrando il file di output.", false},
      {"dictionary", &FormatSettings::DictionaryName, nullptr, true},
  };
  std::vector<std::vector<uint8_t>> pages(cases.size());
  std::vector<std::string> outputs(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    Then([&, i] {
      CurrentSettings = usual;
      CurrentSettings.*cases[i].field = fifo;
      WriteFile(usual.OutputName, "old output");
    });
    Avvia();
    Then([&, i] {
      pages[i] = Page();
      outputs[i] = ReadFile(usual.OutputName);
    });
  }
  CloseBox();
  ::alarm(10);
  const auto start = std::chrono::steady_clock::now();
  Run();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ::alarm(0);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(ShotText(pages[i], 36, 10, 9) == "Errore   ", c.errorLine != nullptr) << c.name;
    if (c.errorLine) {
      EXPECT_EQ(ShotText(pages[i], 12, 13, 37), c.errorLine) << c.name;
    }
    EXPECT_EQ(outputs[i].find("Writeln") != std::string::npos, c.formatted) << c.name << ": " << outputs[i];
  }
  EXPECT_EQ(outputs[0], "");            // an empty input gives an empty output
  EXPECT_EQ(outputs[1], "old output");  // the output that could not be opened
}

}  // namespace
}  // namespace quorlin
