// The "Opzioni" page on the headless backend: scripted mouse states, cells
// and attributes checked. Clicks on "Salva Opzioni" would rewrite this very
// test program, so in this process the save is only ever refused (a name too
// long for the block); real saves run in a copy of the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/options_page.h"
#include "app/saved_settings.h"
#include "app/settings.h"
#include "platform/own_executable.h"
#include "support/settings_printer.h"
#include "support/ui_fixture.h"
#include "ui/screen.h"
#include "ui/widgets.h"
#include "support/files.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

constexpr int PageBytes = StandardScreenRows * BytesPerScreenRow;
constexpr const char* InCopyVariable = "QUORLIN_OPTIONS_PAGE_COPY";
const std::string TooLongName = "/" + std::string(300, 'n');


class OptionsPageTest : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    keptCurrent_ = CurrentSettings;
    keptSaved_ = SavedSettings;
    keptFactory_ = FactorySettings;
    keptExtras_ = SavedExtras;
    QuitRequested = false;
    TextAttribute = ScreenAttribute;
    Screen.IdlePollLimit = 200;
    Settings(0, 0, 2, 1);
    // Released states are harmless wherever they are read: the drawing's
    // waits for a release take them, and the page loop ignores them.
    Idle(10);
  }
  void TearDown() override {
    CurrentSettings = keptCurrent_;
    SavedSettings = keptSaved_;
    FactorySettings = keptFactory_;
    SavedExtras = keptExtras_;
    QuitRequested = false;
    HeadlessUi::TearDown();
  }

  static void Settings(uint8_t keyword, uint8_t identifier, uint8_t indent, uint8_t divider, uint8_t comments = 0) {
    CurrentSettings.KeywordCase = keyword;
    CurrentSettings.IdentifierCase = identifier;
    CurrentSettings.IndentSpaces = indent;
    CurrentSettings.ProcedureDivider = divider;
    CurrentSettings.KeepComments = comments;
  }
  void Idle(int polls) {
    for (int i = 0; i < polls; ++i) Screen.PushMouseCell(40, 2, 0);
  }
  void Press(int column, int row, int polls = 1, uint8_t buttons = 1) {
    for (int i = 0; i < polls; ++i) Screen.PushMouseCell(column, row, buttons);
  }
  void Click(int column, int row, int polls = 1, uint8_t buttons = 1) {
    Press(column, row, polls, buttons);
    // Enough for every wait for a release that the action makes.
    Idle(6);
  }
  // Runs the page through the script, then a click on the control box.
  Page Run() {
    Click(1, 1);
    return OptionsPage();
  }

  std::string Text(int column, int row, size_t length) const {
    std::string s;
    for (size_t i = 0; i < length; ++i) s += static_cast<char>(Char(column + static_cast<int>(i), row));
    return s;
  }
  // The marked row of a radio group (12-15), 0 when none or several.
  int MarkedRow(int pictureColumn) const {
    int marked = 0;
    for (int row = 12; row <= 15; ++row) {
      const std::string picture = Text(pictureColumn, row, 2);
      if (picture == RadioSelected) {
        if (marked != 0) return 0;
        marked = row;
      } else {
        EXPECT_EQ(std::string(RadioClear), picture) << "row " << row;
      }
    }
    return marked;
  }
  std::string PageText() const { return std::string(reinterpret_cast<const char*>(ScreenBuffer), PageBytes); }

  FormatSettings keptCurrent_;
  SettingsBlock keptSaved_, keptFactory_;
  ExtraSettingsBlock keptExtras_;
};

TEST_F(OptionsPageTest, DrawsTheSettingsAsLaidOut) {
  Settings(1, 3, 7, 0, 1);
  EXPECT_EQ(Page::Closed, Run());

  EXPECT_EQ(0x2F, Attr(19, 4)) << "the Opzioni menu button is the current page";
  EXPECT_EQ("Opzioni", Text(37, 7, 7));
  EXPECT_EQ("Formato Parole Riservate", Text(11, 10, 24));
  EXPECT_EQ("Formato Identificatori", Text(49, 10, 22));
  EXPECT_EQ("Altre Opzioni", Text(34, 18, 13));
  const struct {
    int Column, Row;
    std::string Text;
  } texts[] = {
      {16, 12, "Usa dizionario"}, {16, 13, "MAIUSCOLO"}, {16, 14, "minuscolo"}, {16, 15, "Ignora"},
      {53, 12, "Standardizzato"}, {53, 13, "MAIUSCOLO"}, {53, 14, "minuscolo"}, {53, 15, "Ignora"},
      {27, 20, "Spazi di rientro: "}, {30, 21, "Usa divisore procedure"},
      {45, 20, "\xDE\xF3"}, {48, 20, " 7"}, {51, 20, "\xD8\xF2"}, {27, 21, "\xCD\xFD"},
      {30, 22, "Mantieni commenti"}, {27, 22, "\xD2\xB9"},
      {59, 19, "Salva Opzioni"}, {59, 21, "Orig. Opzioni"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(t.Text, Text(t.Column, t.Row, t.Text.size())) << t.Column << "," << t.Row;
    EXPECT_NE(0, Attr(t.Column, t.Row));
  }
  EXPECT_EQ(0x30, Attr(16, 12));
  EXPECT_EQ(0x30, Attr(48, 20));
  for (int row : {21, 22})
    for (int column : {27, 28, 30}) EXPECT_EQ(0x30, Attr(column, row)) << column << "," << row;
  EXPECT_EQ(0x03, Attr(46, 20)) << "second cell of an arrow drawn through the swap";
  EXPECT_EQ(0x7F, Attr(60, 19));
  EXPECT_EQ(0x7F, Attr(71, 21));
  EXPECT_EQ(13, MarkedRow(13));
  EXPECT_EQ(15, MarkedRow(50));
}

TEST_F(OptionsPageTest, RadioPicturesAndLabelsSetTheirGroup) {
  const struct {
    int Column, Row;
    int Keyword, Identifier;   // expected after the click
  } cases[] = {
      {13, 13, 1, 0}, {14, 14, 2, 0}, {16, 15, 3, 0}, {29, 13, 1, 0},   // picture, label, label's end
      {50, 13, 0, 1}, {51, 13, 0, 1}, {53, 14, 0, 2}, {66, 15, 0, 3},
      {12, 13, 0, 0}, {30, 13, 0, 0}, {49, 13, 0, 0}, {67, 13, 0, 0},   // just beside
      {20, 11, 0, 0}, {20, 16, 0, 0}, {55, 16, 0, 0},                   // above and below the rows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Column << "," << c.Row);
    Settings(0, 0, 2, 1);
    Idle(10);
    Click(c.Column, c.Row);
    Run();
    EXPECT_EQ(c.Keyword, CurrentSettings.KeywordCase);
    EXPECT_EQ(c.Identifier, CurrentSettings.IdentifierCase);
    EXPECT_EQ(12 + c.Keyword, MarkedRow(13));
    EXPECT_EQ(12 + c.Identifier, MarkedRow(50));
  }
}

TEST_F(OptionsPageTest, HeldArrowsStepEvery200MillisecondsAndStopAtTheEnds) {
  const struct {
    int Column;
    uint8_t From, To;
    const char* Shown;
  } cases[] = {{51, 2, 99, "99"}, {52, 97, 99, "99"}, {45, 2, 0, " 0"}, {46, 99, 0, " 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Column);
    Settings(0, 0, c.From, 1);
    Idle(10);
    Press(c.Column, 20, 150);
    Idle(1);
    const uint64_t start = Screen.Clock;
    Run();
    EXPECT_EQ(c.To, CurrentSettings.IndentSpaces);
    EXPECT_EQ(c.Shown, Text(48, 20, 2));
    const unsigned steps = c.From > c.To ? c.From - c.To : c.To - c.From;
    EXPECT_EQ(200u * (1 + steps), Screen.Clock - start) << "one pause to draw, one per step";
  }
}

TEST_F(OptionsPageTest, OneStepPerPassWhileHeld) {
  Press(51, 20, 5);
  Idle(1);
  Run();
  EXPECT_EQ(7, CurrentSettings.IndentSpaces);
  EXPECT_EQ(" 7", Text(48, 20, 2));
}

TEST_F(OptionsPageTest, CellsBesideTheArrowsChangeNothing) {
  for (int column : {44, 47, 48, 49, 50, 53}) Click(column, 20);
  Click(45, 19);
  Click(51, 21);   // the divider's clickable row, not an arrow: toggles it
  const uint64_t start = Screen.Clock;
  Run();
  EXPECT_EQ(2, CurrentSettings.IndentSpaces);
  EXPECT_EQ(200u, Screen.Clock - start) << "no pause but the one of the drawing";
  EXPECT_EQ(0, CurrentSettings.ProcedureDivider);
}

TEST_F(OptionsPageTest, TheDividerTogglesOncePerClickHoweverLongHeld) {
  const struct {
    int Column, Polls;
    uint8_t After;
    const char* Box;
  } cases[] = {
      {27, 1, 0, "\xCD\xFD"}, {40, 60, 0, "\xCD\xFD"}, {51, 3, 0, "\xCD\xFD"}, {26, 1, 1, "\xD2\xB9"},
      {52, 1, 1, "\xD2\xB9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Column);
    Settings(0, 0, 2, 1);
    Idle(10);
    Click(c.Column, 21, c.Polls);
    Run();
    EXPECT_EQ(c.After, CurrentSettings.ProcedureDivider);
    EXPECT_EQ(c.Box, Text(27, 21, 2));
  }
  // Two clicks: back where it was.
  Settings(0, 0, 2, 1);
  Idle(10);
  Click(35, 21, 20);
  Click(35, 21, 20);
  Run();
  EXPECT_EQ(1, CurrentSettings.ProcedureDivider);
}

// The frame of the other options at (25, 18), width 30, height 6: its
// title, five body rows down to the comments box's row and a blank one, the
// edge closed and the shadow on row 24, the page window's last body row.
TEST_F(OptionsPageTest, TheOtherOptionsFrameHoldsBothCheckBoxes) {
  Run();
  EXPECT_EQ(0x1F, Attr(26, 18));
  EXPECT_EQ(0x1F, Attr(54, 18));
  EXPECT_EQ(ShadowGlyph, Char(55, 18));
  for (int row = 19; row <= 23; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(LeftEdgeGlyph, Char(25, row));
    EXPECT_EQ(0x30, Attr(25, row));
    EXPECT_EQ(0x30, Attr(54, row));
    EXPECT_EQ(0x00, Attr(55, row)) << "the right shadow";
  }
  EXPECT_EQ(std::string(28, ' '), Text(26, 23, 28)) << "the row below the boxes is blank";
  EXPECT_EQ(BottomEdgeGlyph, Char(25, 24));
  for (int column = 26; column <= 55; ++column) EXPECT_EQ(ShadowGlyph, Char(column, 24)) << column;
  EXPECT_EQ(' ', Char(56, 24)) << "the shadow ends with the frame";
  EXPECT_EQ(LeftEdgeGlyph, Char(3, 24)) << "inside the page window";
  EXPECT_EQ(BottomEdgeGlyph, Char(3, 25));
}

// The comments box acts as the divider box does, on its own row, and each
// leaves the other alone.
TEST_F(OptionsPageTest, EachCheckBoxTogglesItsOwnChoiceOncePerClick) {
  const struct {
    int Column, Row, Polls;
    uint8_t Divider, Comments;   // after the click, from divider on and comments off
  } cases[] = {
      {27, 22, 1, 1, 1}, {28, 22, 1, 1, 1}, {30, 22, 1, 1, 1}, {46, 22, 60, 1, 1}, {51, 22, 3, 1, 1},
      {26, 22, 1, 1, 0}, {52, 22, 1, 1, 0}, {40, 23, 1, 1, 0},   // beside the box and below it
      {27, 21, 1, 0, 0}, {51, 21, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Column << "," << c.Row);
    Settings(0, 0, 2, 1, 0);
    Idle(10);
    Click(c.Column, c.Row, c.Polls);
    Run();
    EXPECT_EQ(c.Divider, CurrentSettings.ProcedureDivider);
    EXPECT_EQ(c.Comments, CurrentSettings.KeepComments);
    EXPECT_EQ(c.Divider ? CheckBoxTicked : CheckBoxClear, Text(27, 21, 2));
    EXPECT_EQ(c.Comments ? CheckBoxTicked : CheckBoxClear, Text(27, 22, 2));
  }
  // Two clicks: back where it was; the divider's box between them stays.
  Settings(0, 0, 2, 0, 1);
  Idle(10);
  Click(35, 22, 20);
  Click(35, 22, 20);
  Run();
  EXPECT_EQ(1, CurrentSettings.KeepComments);
  EXPECT_EQ(0, CurrentSettings.ProcedureDivider);
}

TEST_F(OptionsPageTest, FactoryButtonShowsTheFactoryValuesWithoutWritingTheFile) {
  const std::string file = ReadFile(OwnExecutablePath());
  // As the interactive face sets them at its start.
  SetBlockString(FactorySettings, 0, "/opt/quorlin/TPASCAL7.WRD");
  SetBlockString(FactorySettings, BlockAsmNameOffset, "/opt/quorlin/BASM.WRD");
  CurrentSettings.DictionaryName = "X.WRD";
  Settings(2, 1, 9, 0, 1);
  Idle(10);
  Click(60, 21, 30);
  Run();

  FormatSettings factory;   // the delivered choices, the names beside the program
  factory.InputName = CurrentSettings.InputName;
  factory.OutputName = CurrentSettings.OutputName;
  factory.DictionaryName = "/opt/quorlin/TPASCAL7.WRD";
  factory.AsmDictionaryName = "/opt/quorlin/BASM.WRD";
  EXPECT_EQ(factory, CurrentSettings);
  EXPECT_EQ(0, std::memcmp(FactorySettings.Bytes, SavedSettings.Bytes, SettingsBlockSize));
  EXPECT_EQ(12, MarkedRow(13));
  EXPECT_EQ(12, MarkedRow(50));
  EXPECT_EQ(" 2", Text(48, 20, 2));
  EXPECT_EQ("\xD2\xB9", Text(27, 21, 2));
  EXPECT_EQ(0, CurrentSettings.KeepComments) << "comments are dropped as delivered";
  EXPECT_EQ("\xCD\xFD", Text(27, 22, 2));
  EXPECT_EQ(0x7F, Attr(60, 21)) << "the button is back to its colour";
  EXPECT_EQ(file, ReadFile(OwnExecutablePath()));
}

TEST_F(OptionsPageTest, OtherButtonsAndCellsDoNothing) {
  const FormatSettings before = CurrentSettings;
  const struct {
    int Column, Row;
    uint8_t Buttons;
  } cases[] = {
      {13, 13, 2}, {50, 14, 2}, {51, 20, 2}, {45, 20, 2}, {27, 21, 2}, {27, 22, 2}, {60, 19, 2},   // right button
      {60, 21, 2}, {27, 22, 3},
      {13, 13, 3}, {51, 20, 5},                                                                    // left with another
      {57, 19, 1}, {73, 21, 1}, {60, 20, 1}, {60, 22, 1}, {4, 12, 1}, {40, 24, 1},                 // beside the controls
  };
  for (const auto& c : cases) Click(c.Column, c.Row, 3, c.Buttons);
  const uint64_t start = Screen.Clock;
  Run();
  EXPECT_EQ(before, CurrentSettings);
  EXPECT_EQ(200u, Screen.Clock - start);
}

TEST_F(OptionsPageTest, MenuChoicesLeaveThePageWithItsChanges) {
  Click(13, 14);
  Click(5, 4);   // "File"
  EXPECT_EQ(Page::InputOutput, OptionsPage());
  EXPECT_EQ(2, CurrentSettings.KeywordCase);
}

// A refused save shows the window until the next click, which does nothing
// else; then the page is as it was.
TEST_F(OptionsPageTest, ARefusedSaveIsShownUntilTheNextClick) {
  Settings(1, 2, 5, 0);
  CurrentSettings.DictionaryName = TooLongName;
  Run();
  const std::string untouched = PageText();

  Settings(1, 2, 5, 0);
  Idle(10);
  Click(65, 19, 5);
  try {
    OptionsPage();
    ADD_FAILURE() << "the page ended without waiting on the window";
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ("Errore", Text(36, 10, 6));
  EXPECT_EQ("Le opzioni non sono state salvate.", Text(12, 12, 34));
  EXPECT_EQ("Nome di dizionario oltre 255 caratteri.", Text(12, 14, 39));
  EXPECT_EQ(0x7F, Attr(60, 19)) << "the button is back to its colour under the window";

  // Again, now with a click on "minuscolo" to close the window.
  QuitRequested = false;
  Idle(10);
  Click(65, 19, 5);
  Click(16, 14);
  Run();
  EXPECT_EQ(1, CurrentSettings.KeywordCase) << "the closing click did nothing else";
  EXPECT_EQ(untouched, PageText());
  EXPECT_EQ(0, std::memcmp(keptSaved_.Bytes, SavedSettings.Bytes, SettingsBlockSize));
}

// The save for real, in a copy of this program run for this one test: a
// save that works shows nothing; one into a read-only directory changes
// nothing on disk and shows why.
TEST_F(OptionsPageTest, SavingInACopyOfTheProgram) {
  if (const char* mode = std::getenv(InCopyVariable)) {
    CurrentSettings.DictionaryName = "D:\\DZ\\TPASCAL7.WRD";
    CurrentSettings.AsmDictionaryName = "BASM.WRD";
    Settings(1, 3, 4, 0);
    Click(40, 22);   // "Mantieni commenti": the second block changes too
    Click(60, 19);
    if (std::string(mode) == "saved") {
      EXPECT_EQ(Page::Closed, Run());
      EXPECT_NE("Errore", Text(36, 10, 6));
      EXPECT_EQ("Formato Parole Riservate", Text(11, 10, 24));
      EXPECT_EQ(0x7F, Attr(60, 19));
    } else {
      EXPECT_THROW(OptionsPage(), ScriptExhausted);
      EXPECT_EQ("Le opzioni non sono state salvate.", Text(12, 12, 34));
      const std::string reason = "La cartella del programma non \x8A scrivibile.";
      EXPECT_EQ(reason, Text(12, 14, reason.size()));
    }
    return;
  }

  const std::optional<uint64_t> at = OwnFileOffsetOf(&SavedSettings, SettingsBlockSize);
  const std::optional<uint64_t> extrasAt = OwnFileOffsetOf(&SavedExtras, ExtraBlockSize);
  ASSERT_TRUE(at && extrasAt);
  char tmpl[] = "/tmp/quorlin-options-XXXXXX";
  ASSERT_NE(nullptr, ::mkdtemp(tmpl));
  const fs::path dir = tmpl, copy = dir / "program";
  const std::string original = ReadFile(OwnExecutablePath());
  fs::copy_file(OwnExecutablePath(), copy);
  fs::permissions(copy, fs::perms(0755));

  auto runCopy = [&](const char* mode, bool asNobody) {
    const passwd* nobody = asNobody ? ::getpwnam("nobody") : nullptr;
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (nobody && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
        _exit(125);
      ::setenv(InCopyVariable, mode, 1);
      ::execl(copy.c_str(), copy.c_str(), "--gtest_filter=OptionsPageTest.SavingInACopyOfTheProgram", nullptr);
      _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  };

  // Root writes through permissions: the refused save then runs as nobody,
  // who owns the copy and its directory.
  const bool root = ::geteuid() == 0;
  if (root && ::getpwnam("nobody") == nullptr) {
    std::cout << "[ SKIPPED  ] read-only half: running as root and there is no user nobody\n";
  } else {
    if (root) {
      const passwd* nobody = ::getpwnam("nobody");
      ASSERT_EQ(0, ::chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid));
      ASSERT_EQ(0, ::chown(copy.c_str(), nobody->pw_uid, nobody->pw_gid));
    }
    fs::permissions(dir, fs::perms(0555));
    EXPECT_EQ(0, runCopy("refused", root));
    fs::permissions(dir, fs::perms(0755));
    EXPECT_EQ(original, ReadFile(copy));
  }

  EXPECT_EQ(0, runCopy("saved", false));
  const std::string saved = ReadFile(copy);
  ASSERT_EQ(original.size(), saved.size());
  std::string expected = original;
  std::string block(reinterpret_cast<const char*>(SavedSettings.Bytes), SettingsBlockSize);
  block[0] = 18;
  block.replace(1, 18, "D:\\DZ\\TPASCAL7.WRD");
  block.replace(512, 4, std::string("\1\3\4\0", 4));
  expected.replace(*at, SettingsBlockSize, block);
  std::string extras(reinterpret_cast<const char*>(SavedExtras.Bytes), ExtraBlockSize);
  extras.replace(0, 5, std::string("QRL\1\1", 5));
  expected.replace(*extrasAt, ExtraBlockSize, extras);
  EXPECT_TRUE(expected == saved) << "the copy differs elsewhere than in its saved blocks";

  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace quorlin
