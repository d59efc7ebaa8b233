// The file viewer: loading (line limits, long lines, odd endings), the
// clamped position, the key table and the title and status lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/file_viewer.h"
#include "platform/headless.h"
#include "ui/screen.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// Counts redraws, so a test can tell a key that acted from one that did not.
class CountingViewer : public AppFileViewer {
 public:
  // Browse draws through this override, so Draws counts the first picture and every redraw that a
  // key causes.
  void Draw() override {
    ++Draws;
    AppFileViewer::Draw();
  }
  int Draws = 0;
};

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rows are set and the platform made current before UiStartup, and TearDown undoes it in
    // the opposite order.
    Screen.SetDisplayRows(50);
    SetCurrentPlatform(&Screen);
    UiStartup();
    // The small font gives 50 rows. Row 1 is the title and row 50 the status line, so the view
    // keeps rows 2 to 49: 48 lines, the number behind the page limits in the tests below.
    TextMode(ModeColour80 + ModeFont8x8);
    char pattern[] = "/tmp/quorlin-viewer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    V.WinTop = 2;
    V.WinBottom = 49;
  }
  void TearDown() override {
    UiShutdown();
    SetCurrentPlatform(nullptr);
    fs::remove_all(Dir);
  }

  std::string Write(const std::string& bytes, const char* name = "view.pas") {
    const std::string path = (Dir / name).string();
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A failed ASSERT leaves only this helper, and the calling test goes on.
  void Load(const std::string& bytes) { ASSERT_TRUE(V.LoadFile(Write(bytes))); }
  static std::string Numbered(int count) {
    std::string s;
    for (int i = 1; i <= count; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
  }
  std::string Row(int row, int column = 1, int length = 80) const {
    std::string s;
    for (int c = column; c < column + length; ++c) s += static_cast<char>(Screen.Char(c, row));
    return s;
  }
  // Plays the keys (Esc is added) and returns the view's position.
  std::pair<int, int> Browse(std::vector<uint8_t> keys) {
    keys.push_back(27);
    Screen.PushKeys(keys);
    V.Browse();
    return {V.FirstLine, V.FirstCol};
  }

  HeadlessPlatform Screen;
  fs::path Dir;
  CountingViewer V;
};

TEST_F(Viewer, LoadingSplitsLinesAsTheyEnd) {
  // Worked case for long lines: 512 characters become 255, 255 and 2, so one line of the file
  // counts as three. The byte 1Ah is kept as text and does not end the file.
  struct Case {
    const char* What;
    std::string Bytes;
    std::vector<std::string> Lines;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF", "a\r\nbc\r\n", {"a", "bc"}},
      {"LF alone", "a\nbc\n", {"a", "bc"}},
      {"no line end after the last line", "a\r\nlast", {"a", "last"}},
      {"empty lines kept", "a\n\n\nb", {"a", "", "", "b"}},
      {"control bytes kept as they are", "\tx\x01\x1A\n", {"\tx\x01\x1A"}},
      {"255 characters stay one line", std::string(255, 'a') + "\n", {std::string(255, 'a')}},
      {"longer lines go on", std::string(255, 'a') + std::string(255, 'b') + "cd\n",
       {std::string(255, 'a'), std::string(255, 'b'), "cd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Load(c.Bytes);
    EXPECT_EQ(V.LineCount, static_cast<int>(c.Lines.size()));
    EXPECT_EQ(V.Lines, c.Lines);
  }
}

TEST_F(Viewer, LoadingStopsAtTheLineLimit) {
  Load(Numbered(20000));
  // Of 20000 lines the first 16383 are kept and the load still succeeds.
  EXPECT_EQ(V.LineCount, 16383);
  EXPECT_EQ(V.Lines.back(), "line 16383");
  // A long line at the limit is cut there.
  Load(Numbered(16382) + std::string(600, 'x'));
  EXPECT_EQ(V.LineCount, 16383);
  // The 600 characters would need three lines of 255, 255 and 90, but after 16382 lines only one
  // place is left, so just the first piece stays.
  EXPECT_EQ(V.Lines.back(), std::string(255, 'x'));
}

TEST_F(Viewer, FilesThatCannotBeOpenedLoadNothing) {
  // Left from an earlier load on purpose: a failed load has to clear it, or the viewer would show
  // the old text under a new name.
  V.Lines = {"stale"};
  V.LineCount = 1;
  EXPECT_FALSE(V.LoadFile((Dir / "missing.pas").string()));
  EXPECT_EQ(V.LineCount, 0);
  EXPECT_TRUE(V.Lines.empty());
  // On Linux a directory can be opened for reading, so a successful open alone does not prove that
  // there is a file to show.
  EXPECT_FALSE(V.LoadFile(Dir.string()));   // a directory
  EXPECT_FALSE(V.LoadFile(""));
}

TEST_F(Viewer, DrawPageClampsThePosition) {
  struct Case {
    // With 48 rows, 100 lines allow a first line of at most 100 - 48 + 1 = 53, and 48 lines or
    // fewer allow only 1. Columns run from 1 to 255, the longest line.
    int Lines, FirstLine, FirstCol;
    int WantLine, WantCol;
  } cases[] = {
      {100, 1, 1, 1, 1},     {100, 53, 1, 53, 1},  {100, 54, 1, 53, 1},  {100, 500, 1, 53, 1},
      {100, 0, 0, 1, 1},     {100, -47, -3, 1, 1}, {48, 2, 1, 1, 1},     {10, 5, 1, 1, 1},
      {0, 3, 1, 1, 1},       {100, 10, 255, 10, 255}, {100, 10, 256, 10, 255}, {100, 10, 9999, 10, 255},
  };
  for (const Case& c : cases) {
    // The lines are set directly, without a file, so Lines and LineCount must be kept equal by
    // hand.
    V.Lines.assign(static_cast<size_t>(c.Lines), "x");
    V.LineCount = c.Lines;
    V.FirstLine = c.FirstLine;
    V.FirstCol = c.FirstCol;
    V.DrawPage();
    EXPECT_EQ(V.FirstLine, c.WantLine) << c.Lines << " lines from " << c.FirstLine;
    EXPECT_EQ(V.FirstCol, c.WantCol) << "column " << c.FirstCol;
  }
}

TEST_F(Viewer, DrawPageShowsTheShiftedTextAndBlanksTheRest) {
  // The first line has 20 + 70 + 3 = 93 characters. From column 11 the view shows 11 to 90, which
  // leaves "END" just outside.
  Load("0123456789ABCDEFGHIJ" + std::string(70, '-') + "END\r\nshort\r\n\r\n");
  V.FirstCol = 11;
  TextAttribute = 0x1F;
  V.DrawPage();
  EXPECT_EQ(Row(2), "ABCDEFGHIJ" + std::string(70, '-'));
  EXPECT_EQ(Row(3), std::string(80, ' '));   // "short" lies left of the view
  EXPECT_EQ(Row(49), std::string(80, ' '));
  // Column 80 is checked on each row because blanked cells must take the current attribute too, up
  // to the right edge.
  for (int r = 2; r <= 49; ++r) EXPECT_EQ(Screen.Attr(80, r), 0x1F) << r;
  EXPECT_EQ(Screen.Attr(1, 1), 0x07);    // rows outside the area untouched
  EXPECT_EQ(Screen.Attr(1, 50), 0x07);
  V.FirstCol = 82;
  V.DrawPage();
  // From column 82 there remain nine dashes, then "END" in 91 to 93, then blanks.
  EXPECT_EQ(Row(2, 1, 13), "---------END ");
}

TEST_F(Viewer, KeysMoveThePositionWithinBounds) {
  struct Case {
    const char* What;
    // A special key is two bytes, 0 and then its scan code: 0, 80 is Down.
    std::vector<uint8_t> Keys;
    // A page moves 47 lines, one less than the view. From 1 the first PgDn reaches 48, the second
    // would reach 95 and stops at 53, and PgUp from there gives 6.
    int Line, Col;
  } cases[] = {
      {"Down twice", {0, 80, 0, 80}, 3, 1},
      {"Up at the top", {0, 72}, 1, 1},
      {"PgDn moves 47", {0, 81}, 48, 1},
      {"PgDn past the end stops at the last page", {0, 81, 0, 81, 0, 81}, 53, 1},
      {"PgUp back", {0, 81, 0, 81, 0, 73}, 6, 1},
      {"End", {0, 77, 0, 79}, 53, 1},
      {"Right and Left", {0, 77, 0, 77, 0, 77, 0, 75}, 1, 3},
      {"Home", {0, 81, 0, 77, 0, 71}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Load(Numbered(100));
    // Each case starts from the top left, whatever position the case before left behind.
    V.FirstLine = V.FirstCol = 1;
    EXPECT_EQ(Browse(c.Keys), std::make_pair(c.Line, c.Col));
  }
}

TEST_F(Viewer, OnlyTableKeysRedrawAndOnlyEscEnds) {
  Load(Numbered(100));
  // Enter, letters, F1 (0, 59) and Alt+] (0, 27) do nothing.
  Browse({13, 'a', 'Z', 0, 59, 0, 27, ' '});
  // The one redraw is the picture shown on entry. The 27 after a 0 is a scan code, so it must not
  // end the loop as Esc does.
  EXPECT_EQ(V.Draws, 1);
  EXPECT_EQ(V.FirstLine, 1);
  V.Draws = 0;
  Browse({0, 80, 'x', 0, 72});
  // One picture on entry, one for Down and one for Up; the letter between them adds none.
  EXPECT_EQ(V.Draws, 3);
}

TEST_F(Viewer, ShortFilesStayAtTheTop) {
  Load("one\r\ntwo\r\n");
  EXPECT_EQ(Browse({0, 80, 0, 81, 0, 79}), std::make_pair(1, 1));
  EXPECT_EQ(Row(2, 1, 4), "one ");
  EXPECT_EQ(Row(3, 1, 4), "two ");
  EXPECT_EQ(Row(4), std::string(80, ' '));
}

TEST_F(Viewer, StatusLineOfAnEmptyFile) {
  const std::string path = Write("", "empty.pas");
  const fs::path before = fs::current_path();
  fs::current_path(Dir);
  ASSERT_TRUE(V.LoadFile("empty.pas"));   // a relative name: the title shows it in full
  EXPECT_EQ(Browse({0, 79, 0, 81}), std::make_pair(1, 1));
  // Restored only after Browse, since the relative name was loaded from this directory, and before
  // TearDown removes it.
  fs::current_path(before);
  EXPECT_EQ(Row(1), (" File visualizzato: " + path + std::string(80, ' ')).substr(0, 80));
  EXPECT_EQ(Screen.Attr(1, 1), 0x70);
  EXPECT_EQ(Screen.Attr(80, 1), 0x70);
  const std::string status = Row(50);
  EXPECT_EQ(status.substr(0, 11), " 0 Linee,  ");
  EXPECT_NE(status.find(" bytes free"), std::string::npos) << status;
  EXPECT_EQ(status.substr(59), "Linea: 1 Col: +0" + std::string(5, ' '));
  EXPECT_EQ(Screen.Attr(80, 50), 0x70);
  for (int r = 2; r <= 49; ++r) EXPECT_EQ(Row(r), std::string(80, ' '));
  EXPECT_EQ(Screen.Attr(40, 25), 0x1F);
}

TEST_F(Viewer, StatusLineFollowsTheShiftUpTo254) {
  Load(std::string(300, 'w') + "\n" + Numbered(99));
  std::vector<uint8_t> keys;
  // 260 steps are more than the 254 that fit, so the shift reaches its limit before End resets it.
  for (int i = 0; i < 260; ++i) keys.insert(keys.end(), {0, 77});
  keys.insert(keys.end(), {0, 79});   // End puts the column back to 1...
  keys.insert(keys.end(), {0, 77});   // ...and one step right again
  // 300 characters make two lines, and with 99 more there are 101, so the last page starts at 101
  // - 48 + 1 = 54.
  EXPECT_EQ(Browse(keys), std::make_pair(54, 2));
  const std::string status = Row(50);
  EXPECT_EQ(status.substr(0, 13), " 101 Linee,  ");   // the long line takes two
  EXPECT_EQ(status.substr(59, 17), "Linea: 54 Col: +1");
  V.FirstLine = 1;
  V.FirstCol = 400;
  V.Draw();
  // Draw clamps the 400 to 255 before the status line is written, which gives +254.
  EXPECT_EQ(Row(50).substr(59, 19), "Linea: 1 Col: +254 ");
  EXPECT_EQ(Row(2, 1, 3), "w  ");   // the 255th character of the first part
  EXPECT_EQ(Row(3), std::string(80, ' '));   // its 45-character rest lies left of the view
}

TEST_F(Viewer, ALongPathKeepsItsEndOnTheTitleRow) {
  const std::string path = "/" + std::string(70, 'd') + "/NAME.PAS";
  const std::string title = TitleLine(path);
  EXPECT_EQ(title.size(), 80u);
  // The label takes 20 cells and the dots 3, which leaves 57 for the end of this 80-character
  // path. A short path comes back without padding, as the last check shows.
  EXPECT_EQ(title.substr(0, 23), " File visualizzato: ...");
  EXPECT_EQ(title.substr(title.size() - 9), "/NAME.PAS");
  EXPECT_EQ(TitleLine("/a/B.PAS"), " File visualizzato: /a/B.PAS");
}

}  // namespace
}  // namespace quorlin
