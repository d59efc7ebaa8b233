// The main window, the menu bar and the page protocol, driven with scripted
// mouse states and key events on the headless backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "app/settings.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "support/scripted_platform.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;


class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen.IdlePollLimit = 2000;
    SetCurrentPlatform(&Screen);
    UiStartup();
    TextAttribute = 0x07;
    char pattern[] = "/tmp/quorlin-main-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    CurrentSettings = DefaultSettings();
    CurrentSettings.InputName = (Dir / "INPUT.PAS").string();
    CurrentSettings.OutputName = (Dir / "OUTPUT.PAS").string();
    CurrentSettings.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
    CurrentSettings.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
    std::FILE* f = std::fopen(CurrentSettings.InputName.c_str(), "wb");
    std::fputs("begin end.", f);
    std::fclose(f);
    Restart();
  }
  void TearDown() override {
    UiShutdown();
    SetCurrentPlatform(nullptr);
    fs::remove_all(Dir);
  }

  // Every script starts with no button down: the first page waits for that.
  void Restart() {
    Screen.Steps.clear();
    Move(40, 15);
  }
  void Move(int column, int row, uint8_t buttons = 0) { Screen.Steps.push_back({column, row, buttons}); }
  void Click(int column, int row, uint8_t buttons = LeftButton) {
    Move(column, row, buttons);
    Move(column, row, 0);
  }
  void Key(int column, int row, uint8_t scan, bool alt) {
    Screen.Steps.push_back({column, row, 0, {}, true, {scan, alt}});
  }
  void Then(std::function<void()> action) { Screen.Steps.push_back({1, 1, 0, std::move(action)}); }
  void CloseBox() { Move(2, 1, LeftButton); }

  // Runs the face; the script must end it.
  void Run() { ASSERT_NO_THROW(ShowMainWindow()); }

  std::string Text(int column, int row, int length) const {
    std::string s;
    for (int c = column; c < column + length; ++c) s += static_cast<char>(Screen.Char(c, row));
    return s;
  }
  // The page window's centred title, as drawn in its bar on row 7.
  std::string PageTitle() const {
    std::string bar = Text(5, 7, 74);
    const size_t a = bar.find_first_not_of(' '), b = bar.find_last_not_of(' ');
    return a == std::string::npos ? "" : bar.substr(a, b - a + 1);
  }
  // Marks an empty cell of a page window; a redraw of the page wipes it.
  void Scribble() { Screen.TextMemory()[(9 - 1) * 160 + (40 - 1) * 2] = '#'; }
  bool Scribbled() const { return Screen.Char(40, 9) == '#'; }
  // The menu bar works alike on every page; the checks run on the
  // information page, which has no controls of its own.
  void GoToInfo() { Click(60, 4); }
  bool OutputWritten() const { return fs::exists(CurrentSettings.OutputName); }

  ScriptedPlatform Screen;
  fs::path Dir;
};

TEST_F(MainWindow, OpensOnTheFilePageAndTheControlBoxEndsIt) {
  std::string title, fileFace, buttons;
  uint8_t fileAttr = 0, optionsAttr = 0, exitAttr = 0;
  Then([&] {
    title = Text(38, 1, 7);
    buttons = Text(1, 4, 80);
    fileAttr = Screen.Attr(7, 4);
    optionsAttr = Screen.Attr(19, 4);
    exitAttr = Screen.Attr(49, 4);
  });
  CloseBox();
  Run();
  EXPECT_EQ(title, "Quorlin");
  EXPECT_EQ(Screen.Char(1, 1), 0xD8);
  EXPECT_EQ(Screen.Attr(1, 1), 0xF0);
  EXPECT_EQ(Screen.Char(2, 1), 0xF3);
  // Labels centred on the five faces (columns 3-14, 17-28, ...).
  EXPECT_EQ(buttons.substr(6, 4), "File");
  EXPECT_EQ(buttons.substr(18, 7), "Opzioni");
  EXPECT_EQ(buttons.substr(33, 5), "Avvia");
  EXPECT_EQ(buttons.substr(48, 4), "Exit");
  EXPECT_EQ(buttons.substr(61, 5), "Info.");
  EXPECT_EQ(buttons.substr(1, 5), "     ");
  EXPECT_EQ(fileAttr, 0x2F);      // the page shown: green
  EXPECT_EQ(optionsAttr, 0x7F);
  EXPECT_EQ(exitAttr, 0x7F);
  EXPECT_EQ(PageTitle(), "File");
  EXPECT_FALSE(QuitRequested);   // the control box ends the face without it
  EXPECT_FALSE(OutputWritten());
}

TEST_F(MainWindow, ClicksThatChooseNothing) {
  struct Case {
    const char* What;
    int Column, Row;
    uint8_t Buttons;
  } cases[] = {
      {"between File and Opzioni", 15, 4, LeftButton},
      {"on Opzioni's draw column", 16, 4, LeftButton},
      {"right of Info.", 71, 4, LeftButton},
      {"right button on Avvia", 36, 4, 2},
      {"left and right on Avvia", 36, 4, 3},
      {"middle button on Exit", 50, 4, 4},
      {"Avvia's shadow row", 36, 5, LeftButton},
      {"inside the page", 40, 15, LeftButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Restart();
    GoToInfo();
    Then([&] { Scribble(); });
    Click(c.Column, c.Row, c.Buttons);
    Move(40, 15);
    CloseBox();
    Run();
    EXPECT_TRUE(Scribbled()) << "the page was drawn again";
    EXPECT_EQ(PageTitle(), "Informazioni");
    EXPECT_FALSE(QuitRequested);
    EXPECT_FALSE(OutputWritten());
  }
}

TEST_F(MainWindow, ShortcutsEndTheFace) {
  struct Case {
    const char* What;
    uint8_t Scan;
    bool Alt;
    bool Ends;
  } cases[] = {
      {"Alt+X", 0x2D, true, true},
      {"Alt+F4", 0x3E, true, true},
      {"X alone", 0x2D, false, false},
      {"F4 alone", 0x3E, false, false},
      {"Alt+C", 0x2E, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Restart();
    Screen.SetLastKeyEvent({});
    GoToInfo();
    // Resting on "Avvia" with no button down.
    Key(36, 4, c.Scan, c.Alt);
    Move(36, 4);
    Move(36, 4);
    if (!c.Ends) {
      Screen.SetLastKeyEvent({});
      CloseBox();
    }
    Run();
    EXPECT_EQ(QuitRequested, c.Ends);
    EXPECT_EQ(PageTitle(), "Informazioni");
    EXPECT_FALSE(OutputWritten());
  }
}

TEST_F(MainWindow, AltXInTheSamePassAsAClickOnAvviaStartsNoRun) {
  GoToInfo();
  Key(36, 4, 0x2D, true);
  Move(36, 4, LeftButton);
  Move(36, 4, 0);
  Run();
  EXPECT_TRUE(QuitRequested);
  EXPECT_EQ(PageTitle(), "Informazioni");
  EXPECT_FALSE(OutputWritten());
}

// The menu bar is dead while the file dialog is open: an Alt+X pressed
// there is not taken up by the page after "Cancel", which stays live.
TEST_F(MainWindow, AltXInTheFileDialogDoesNotEndTheFaceAfterCancel) {
  bool quitAfterCancel = true;
  Click(67, 12);             // the input's browse button: the dialog at (20, 9)
  Key(40, 15, ScanX, true);   // polled by the dialog
  Move(40, 15);
  Click(25, 22);             // "Cancel"
  Move(40, 15);
  Then([&] { quitAfterCancel = QuitRequested; });
  GoToInfo();
  CloseBox();
  Run();
  EXPECT_FALSE(quitAfterCancel);
  EXPECT_FALSE(QuitRequested);
  EXPECT_EQ(PageTitle(), "Informazioni");
}

TEST_F(MainWindow, ExitEndsWithoutAsking) {
  GoToInfo();
  Click(45, 4);
  Run();
  EXPECT_TRUE(QuitRequested);
  EXPECT_EQ(PageTitle(), "Informazioni");
}

TEST_F(MainWindow, MenuChoosesPagesAndChoosingTheShownPageDrawsItAfresh) {
  std::string afterInfo, afterOptions;
  uint8_t infoAttr = 0, fileAttr = 0;
  Click(59, 4);   // Info., leftmost face column
  Then([&] {
    afterInfo = PageTitle();
    infoAttr = Screen.Attr(62, 4);
    fileAttr = Screen.Attr(7, 4);
  });
  Click(28, 4);   // Opzioni, rightmost face column
  Then([&] { afterOptions = PageTitle(); });
  Click(70, 4);   // Info., rightmost face column
  Then([&] { Scribble(); });
  Click(64, 4);   // Info. again
  CloseBox();
  Run();
  EXPECT_EQ(afterInfo, "Informazioni");
  EXPECT_EQ(infoAttr, 0x2F);
  EXPECT_EQ(fileAttr, 0x7F);
  EXPECT_EQ(afterOptions, "Opzioni");
  EXPECT_EQ(PageTitle(), "Informazioni");
  EXPECT_FALSE(Scribbled());
  EXPECT_FALSE(OutputWritten());
}

TEST_F(MainWindow, APageWaitsForTheChoosingButtonToBeReleased) {
  // While "Info." is held the buttons already show the new page, but its
  // window waits for the release; the held polls choose nothing more.
  std::string titleWhileHeld;
  uint8_t infoWhileHeld = 0;
  Move(60, 4, LeftButton);
  Move(60, 4, LeftButton);
  Screen.Steps.push_back({60, 4, LeftButton, [&] {
                            titleWhileHeld = PageTitle();
                            infoWhileHeld = Screen.Attr(62, 4);
                          }});
  Move(60, 4, LeftButton);
  Move(60, 4, 0);
  Then([&] { Scribble(); });
  CloseBox();
  Run();
  EXPECT_EQ(titleWhileHeld, "File");
  EXPECT_EQ(infoWhileHeld, 0x2F);
  EXPECT_EQ(PageTitle(), "Informazioni");
  EXPECT_TRUE(Scribbled());
}

TEST_F(MainWindow, PageShouldCloseJudgesTheLastPollOnly) {
  struct Case {
    int Column, Row;
    uint8_t Buttons;
    bool Close;
  } cases[] = {
      {1, 1, 1, true}, {2, 1, 1, true}, {3, 1, 1, false}, {1, 2, 1, false}, {1, 1, 2, false}, {1, 1, 3, false},
      {1, 1, 0, false},
  };
  QuitRequested = false;
  for (const Case& c : cases) {
    MouseColumn = static_cast<uint16_t>(c.Column);
    MouseRow = static_cast<uint16_t>(c.Row);
    MouseButtons = c.Buttons;
    EXPECT_EQ(PageShouldClose(), c.Close) << c.Column << "," << c.Row << " buttons " << int(c.Buttons);
  }
  MouseButtons = 0;
  QuitRequested = true;
  EXPECT_TRUE(PageShouldClose());
  QuitRequested = false;
}

}  // namespace
}  // namespace quorlin
