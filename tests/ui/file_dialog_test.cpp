/*
 * Drives SelectFile() with scripted mouse and key input in a fresh temporary directory, then
 * checks the screens, the returned name and that the current directory is as before. A test builds
 * its files, queues its clicks, keys and looks, and only then calls Run(), which returns when the
 * script picks a file or closes the dialog. Shots are numbered from 0 in the order of the Look()
 * calls and are checked afterwards. The last test calls the directory functions directly, without
 * a dialog.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/headless.h"
#include "ui/file_dialog.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/widgets.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// A scripted "look" (a button bit no mouse has) copies the screen as the
// user sees it at that moment and may change the world under the dialog;
// the dialog itself sees no button down.
class LookingPlatform : public HeadlessPlatform {
 public:
  static constexpr uint8_t LookButton = 0x80;
  // The screen is copied before the action runs, so a shot shows what the dialog had drawn before
  // the files changed. Setting buttons to 0 makes the look appear to the caller as a pointer with
  // nothing pressed.
  void ReadMouse(uint16_t& x, uint16_t& y, uint8_t& buttons) override {
    HeadlessPlatform::ReadMouse(x, y, buttons);
    if (!(buttons & LookButton)) return;
    buttons = 0;
    Shots.emplace_back(TextMemory(), TextMemory() + StandardScreenRows * BytesPerScreenRow);
    if (!Actions.empty()) {
      auto action = std::move(Actions.front());
      Actions.erase(Actions.begin());
      if (action) action();
    }
  }
  std::vector<std::vector<uint8_t>> Shots;
  std::vector<std::function<void()>> Actions;
};

constexpr int X = 20, Y = 9;
constexpr int DirColumn = X + 2, FileColumn = X + 22;
// Left cell of each two-cell scroll bar. The arrows are on rows Y + 3 and Y + 11, and the seven
// track rows between them run from Y + 4 to Y + 10.
constexpr int DirScroll = X + 17, FileScroll = X + 37;

class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentPlatform(&Screen);
    UiStartup();
    char pattern[] = "/tmp/quorlin-dialog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Before = fs::current_path();
    fs::current_path(pattern);
    // Read back instead of taken from pattern, so that comparisons use the spelling
    // CurrentDirectory() itself gives.
    Root = CurrentDirectory();
  }
  void TearDown() override {
    // The process must leave the directory before it is deleted, or later tests would start from a
    // current directory that no longer exists.
    fs::current_path(Before);
    fs::remove_all(Root);
    UiShutdown();
    SetCurrentPlatform(nullptr);
  }

  static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

  void Click(int column, int row) {
    Screen.PushMouseCell(column, row, LeftButton);
    Screen.PushMouseCell(column, row, 0);
  }
  // Adds an entry to Actions even when there is nothing to do, so that the n-th action stays
  // paired with the n-th look. The cell at column 1, row 25 lies outside the dialog.
  void Look(std::function<void()> action = nullptr) {
    Screen.PushMouseCell(1, 25, LookingPlatform::LookButton);
    Screen.Actions.push_back(std::move(action));
  }
  void Cancel() { Screen.PushMouseCell(X + 5, Y + 13, LeftButton); }

  // A dialog closed without a pick leaves Name as it was, so "UNCHANGED" after the call means that
  // no file was chosen.
  void Run(const std::string& mask = "*.*") { SelectFile(X, Y, Cyan, "File di input", mask, Name); }

  // Text of a row of a snapshot.
  std::string Text(size_t shot, int column, int row, int length) const {
    // Columns and rows count from 1, and a cell is a character byte followed by its attribute
    // byte. With 160 bytes a row, column 22 of row 12 is at 11 x 160 + 21 x 2 = 1802. at() throws
    // when the look was not reached.
    std::string s;
    for (int c = column; c < column + length; ++c)
      s += static_cast<char>(Screen.Shots.at(shot)[static_cast<size_t>((row - 1) * BytesPerScreenRow + (c - 1) * 2)]);
    return s;
  }
  uint8_t AttrAt(size_t shot, int column, int row) const {
    return Screen.Shots.at(shot)[static_cast<size_t>((row - 1) * BytesPerScreenRow + (column - 1) * 2 + 1)];
  }
  // The names shown in a pane, icons and padding taken off.
  std::vector<std::string> Shown(size_t shot, int column) const {
    // Reads the nine list rows, 13 cells each after the two-cell icon. Blank rows are skipped, so
    // a short list gives fewer than nine names.
    std::vector<std::string> names;
    for (int row = Y + 3; row <= Y + 11; ++row) {
      std::string cells = Text(shot, column + 2, row, 13);
      cells.erase(cells.find_last_not_of(' ') + 1);
      if (!cells.empty()) names.push_back(cells);
    }
    return names;
  }
  // Track rows (0-6) holding the black thumb cells.
  std::vector<int> ThumbRows(size_t shot, int scrollColumn) const {
    std::vector<int> rows;
    for (int r = 0; r < 7; ++r)
      if (AttrAt(shot, scrollColumn, Y + 4 + r) == 0 && AttrAt(shot, scrollColumn + 1, Y + 4 + r) == 0) rows.push_back(r);
    return rows;
  }

  LookingPlatform Screen;
  fs::path Before;
  std::string Root;
  std::string Name = "UNCHANGED";
};

// Sorting ignores case, so "alpha" stands before "Zeta". The directory pane takes in ".git" and
// the link to "sub", while the file pane leaves out ".hidden" and neither pane shows the dangling
// link.
TEST_F(FileDialog, ListsSortedWithIconsAndRestoresTheScreen) {
  fs::create_directory("sub");
  fs::create_directory(".git");
  fs::create_directory("Zeta");
  fs::create_directory("alpha");
  for (const char* f : {"b.pas", "A.TXT", "c.Pas", ".hidden", "x~1.pas", "averyveryverylongname.txt", "my prog.PAS",
                        "notes.pascal"})
    Touch(f);
  fs::create_symlink("sub", "link-to-sub");
  fs::create_symlink("missing", "dangling");

  TextAttribute = 0x30;
  PutText(1, 1, "behind the dialog");
  TextAttribute = 0x4E;
  const std::vector<uint8_t> before(ScreenBuffer, ScreenBuffer + 4000);
  Look();
  Cancel();
  Run();

  EXPECT_EQ(Shown(0, DirColumn), (std::vector<std::string>{".", "..", ".git", "alpha", "link-to-sub", "sub", "Zeta"}));
  // A name has 12 cells: "notes.pascal" just fits, while the longer one keeps 11 characters and
  // ends in the AFh mark.
  EXPECT_EQ(Shown(0, FileColumn), (std::vector<std::string>{"A.TXT", "averyveryve\xAF", "b.pas", "c.Pas", "my prog.PAS",
                                                            "notes.pascal", "x~1.pas"}));
  // Icons: folder for directories, the Pascal page for ".pas" in any case.
  EXPECT_EQ(Text(0, DirColumn, Y + 3, 2), FolderIcon);
  EXPECT_EQ(Text(0, FileColumn, Y + 3, 2), FileIcon);      // A.TXT
  EXPECT_EQ(Text(0, FileColumn, Y + 5, 2), PasFileIcon);   // b.pas
  EXPECT_EQ(Text(0, FileColumn, Y + 6, 2), PasFileIcon);   // c.Pas
  EXPECT_EQ(Text(0, FileColumn, Y + 8, 2), FileIcon);      // notes.pascal
  EXPECT_EQ(AttrAt(0, FileColumn + 2, Y + 3), 0x30);
  // Frame pieces, the drive and the mask.
  EXPECT_EQ(Text(0, X + 2, Y, 39).find("File di input") != std::string::npos, true);
  EXPECT_EQ(Text(0, X + 14, Y + 13, 6), "\xCB\xCC\xE5 / ");
  EXPECT_EQ(Text(0, X + 21, Y + 13, 18), "*.*" + std::string(15, ' '));
  EXPECT_EQ(AttrAt(0, X + 21, Y + 13), 0x70);
  EXPECT_EQ(AttrAt(0, X + 38, Y + 13), 0x70);
  EXPECT_EQ(Text(0, X + 2, Y + 13, 10).find("Cancel") != std::string::npos, true);
  EXPECT_EQ(ThumbRows(0, DirScroll), std::vector<int>{0});
  EXPECT_EQ(ThumbRows(0, FileScroll), std::vector<int>{0});
  EXPECT_EQ(Text(0, FileScroll, Y + 3, 2), "\xD3\xEA");
  EXPECT_EQ(Text(0, FileScroll, Y + 11, 2), "\xD7\xEF");
  EXPECT_EQ(Text(0, FileScroll, Y + 8, 1), "\xBD");

  EXPECT_EQ(std::vector<uint8_t>(ScreenBuffer, ScreenBuffer + 4000), before);
  EXPECT_EQ(TextAttribute, 0x4E);
  EXPECT_EQ(Name, "UNCHANGED");
  EXPECT_EQ(CurrentDirectory(), Root);
}

// With 21 files and nine rows the top entry can be 0 to 12. The thumb row is cut down, not
// rounded: top 11 gives 11 x 6 / 12 = 5.5, shown as row 5.
TEST_F(FileDialog, ScrollingTwentyOneFiles) {
  for (int i = 1; i <= 21; ++i) Touch((i < 10 ? "f0" : "f") + std::to_string(i) + ".txt");
  auto first = [&](size_t shot) { return Shown(shot, FileColumn).front(); };

  Look();                                   // 0
  Click(FileScroll, Y + 7);                 // track row 3: top 3 x 12 / 6 = 6
  Look();                                   // 1
  // Ten held presses from top 6: six steps reach 12, and the other four neither scroll nor wait.
  for (int i = 0; i < 10; ++i) Screen.PushMouseCell(FileScroll + 1, Y + 11, LeftButton);   // held
  Screen.PushMouseCell(FileScroll + 1, Y + 11, 0);
  Look();                                   // 2
  Click(FileScroll, Y + 3);                 // one up
  Look();                                   // 3
  Click(FileScroll, Y + 4);                 // track row 0: back to the top
  Look();                                   // 4
  Click(FileScroll, Y + 3);                 // at the top: nothing
  Look();                                   // 5
  Cancel();
  const uint64_t start = Screen.Clock;
  Run();

  EXPECT_EQ(first(0), "f01.txt");
  EXPECT_EQ(ThumbRows(0, FileScroll), std::vector<int>{0});
  EXPECT_EQ(first(1), "f07.txt");
  EXPECT_EQ(ThumbRows(1, FileScroll), std::vector<int>{3});   // 6 x 6 / 12
  EXPECT_EQ(Text(1, FileScroll, Y + 4, 2), "\xBD ");          // the old thumb's track is back
  // Held on the down arrow: six steps to the end, then it stops.
  EXPECT_EQ(first(2), "f13.txt");
  EXPECT_EQ(Shown(2, FileColumn).back(), "f21.txt");
  EXPECT_EQ(ThumbRows(2, FileScroll), std::vector<int>{6});
  EXPECT_EQ(first(3), "f12.txt");
  EXPECT_EQ(ThumbRows(3, FileScroll), std::vector<int>{5});   // 11 x 6 / 12
  EXPECT_EQ(first(4), "f01.txt");
  EXPECT_EQ(ThumbRows(4, FileScroll), std::vector<int>{0});
  EXPECT_EQ(first(5), "f01.txt");
  // 150 ms after each step: the track click, six held steps, one up, the
  // track again; the click at the top waits for nothing.
  EXPECT_EQ(Screen.Clock - start, 9u * 150u);
}

TEST_F(FileDialog, LongListsKeepEveryEntry) {
  // Numbers from 1001 to 1300 have the same length, so name order is number order. The range is
  // 300 - 9 = 291, and the middle click's 145.5 goes up to 146, which puts the 147th file,
  // "n1147", first.
  for (int i = 1; i <= 300; ++i) Touch("n" + std::to_string(1000 + i));
  Click(FileScroll, Y + 10);   // the bottom of the track
  Look();
  Click(FileScroll, Y + 7);    // the middle: top round(3 x 291 / 6) = 146
  Look();
  Cancel();
  Run();
  EXPECT_EQ(Shown(0, FileColumn).back(), "n1300");
  EXPECT_EQ(Shown(0, FileColumn).size(), 9u);
  EXPECT_EQ(ThumbRows(0, FileScroll), std::vector<int>{6});
  EXPECT_EQ(Shown(1, FileColumn).front(), "n1147");
  EXPECT_EQ(ThumbRows(1, FileScroll), std::vector<int>{3});   // 146 x 6 / 291
}

TEST_F(FileDialog, TrackRoundsHalvesUp) {
  for (int i = 1; i <= 12; ++i) Touch("g" + std::to_string(100 + i));   // range 3
  for (int r = 1; r <= 6; ++r) {
    Click(FileScroll, Y + 4 + r);
    Look();
  }
  Cancel();
  Run();
  // Track rows 1 to 6 give 0.5, 1, 1.5, 2, 2.5 and 3, which become tops 1, 1, 2, 2, 3 and 3; top 1
  // is "g102".
  const char* expectedFirst[] = {"g102", "g102", "g103", "g103", "g104", "g104"};   // top round(r x 3 / 6)
  for (int r = 0; r < 6; ++r) EXPECT_EQ(Shown(static_cast<size_t>(r), FileColumn).front(), expectedFirst[r]) << r + 1;
}

// Nine files just fill the nine rows, so the range is 0 and clicks on arrows and track do nothing.
// The clock check shows that they do not wait the 150 ms of a real step either.
TEST_F(FileDialog, ShortListsDoNotScroll) {
  for (int i = 1; i <= 9; ++i) Touch("h" + std::to_string(i));
  Click(FileScroll, Y + 11);
  Click(FileScroll, Y + 8);
  Click(DirScroll, Y + 11);
  Look();
  Cancel();
  const uint64_t start = Screen.Clock;
  Run();
  EXPECT_EQ(Shown(0, FileColumn).front(), "h1");
  EXPECT_EQ(ThumbRows(0, FileScroll), std::vector<int>{0});
  EXPECT_EQ(Screen.Clock, start);
}

// Row Y + 8 is the sixth of the pane, and there is only one file. No Cancel() is queued, so the
// click itself has to close the dialog.
TEST_F(FileDialog, ClickOnAnEmptyFileRowClosesWithoutAName) {
  Touch("one.pas");
  Click(FileColumn + 3, Y + 8);
  Run();
  EXPECT_EQ(Name, "UNCHANGED");
  EXPECT_EQ(CurrentDirectory(), Root);
}

TEST_F(FileDialog, ClickBelowTheLastDirectoryOnlyWaitsForTheRelease) {
  fs::create_directory("sub");
  for (int i = 0; i < 3; ++i) Screen.PushMouseCell(DirColumn + 4, Y + 10, LeftButton);
  Screen.PushMouseCell(DirColumn + 4, Y + 10, 0);
  Look();
  Cancel();
  Run();
  ASSERT_EQ(Screen.Shots.size(), 1u);   // still open after the release
  EXPECT_EQ(Shown(0, DirColumn), (std::vector<std::string>{".", "..", "sub"}));
  EXPECT_EQ(CurrentDirectory(), Root);
}

TEST_F(FileDialog, EnteringASubDirectoryAndCancelling) {
  fs::create_directories("sub/deeper");
  Touch("top.pas");
  Touch("sub/inner.pas");
  Click(DirColumn, Y + 5);   // ".", "..", "sub"
  Look();
  Click(DirColumn, Y + 4);   // ".." back up
  Look();
  Click(X, Y);               // the control box
  Run();
  EXPECT_EQ(Shown(0, DirColumn), (std::vector<std::string>{".", "..", "deeper"}));
  EXPECT_EQ(Shown(0, FileColumn), std::vector<std::string>{"inner.pas"});
  EXPECT_EQ(Shown(1, FileColumn), std::vector<std::string>{"top.pas"});
  EXPECT_EQ(Name, "UNCHANGED");
  EXPECT_EQ(CurrentDirectory(), Root);
}

// The result is built from the listed entry, not from the cut text on the screen, and the current
// directory goes back to Root even after a pick elsewhere.
TEST_F(FileDialog, ChoosingAFileInAnotherDirectoryGivesItsFullPath) {
  fs::create_directories("sub");
  Touch("sub/a file with a very long name.pas");
  Touch("sub/b.pas");
  Click(DirColumn + 5, Y + 5);    // "sub"
  Click(FileColumn + 8, Y + 3);   // its first file, cut on the screen
  Run();
  EXPECT_EQ(Name, Root + "/sub/a file with a very long name.pas");
  EXPECT_EQ(CurrentDirectory(), Root);
  EXPECT_EQ(MouseButtons, 0) << "the pick waits for the release";
}

TEST_F(FileDialog, MaskEditShowsMatchingFilesFromTheTop) {
  for (int i = 1; i <= 21; ++i) Touch("f" + std::to_string(100 + i) + ".txt");
  Touch("one.PAS");
  Touch("two.pas");
  Click(FileScroll, Y + 10);              // scrolled to the end
  Look();
  // The press opens the mask field, 27 is Esc and empties the old mask, and the carriage return
  // ends the edit.
  Screen.PushMouseCell(X + 25, Y + 13, LeftButton);   // the mask field
  Screen.PushKeys({27, '*', '.', 'p', 'A', 's', '\r'});
  Screen.PushMouseCell(X + 25, Y + 13, 0);
  Look();
  Screen.PushMouseCell(X + 25, Y + 13, LeftButton);
  Screen.PushKeys({27, '\r'});            // an empty mask
  Screen.PushMouseCell(X + 25, Y + 13, 0);
  Look();
  Cancel();
  Run("*.TXT");
  EXPECT_EQ(ThumbRows(0, FileScroll), std::vector<int>{6});
  EXPECT_EQ(Shown(1, FileColumn), (std::vector<std::string>{"one.PAS", "two.pas"}));
  EXPECT_EQ(ThumbRows(1, FileScroll), std::vector<int>{0});
  EXPECT_EQ(Text(1, X + 21, Y + 13, 18), "*.pAs" + std::string(13, ' '));
  EXPECT_TRUE(Shown(2, FileColumn).empty());
  EXPECT_EQ(ThumbRows(2, FileScroll), std::vector<int>{0});
}

TEST_F(FileDialog, DriveKeyChangesNothing) {
  fs::create_directory("sub");
  Click(X + 15, Y + 13);
  Screen.PushKeys({0, 0x3B});   // F1: both codes are taken
  Look();
  Cancel();
  Run();
  EXPECT_EQ(Text(0, X + 18, Y + 13, 2), "/ ");
  EXPECT_EQ(Shown(0, DirColumn), (std::vector<std::string>{".", "..", "sub"}));
  EXPECT_FALSE(Screen.KeyAvailable());
  EXPECT_EQ(CurrentDirectory(), Root);
}

TEST_F(FileDialog, VanishedDirectoriesGiveEmptyListsNotErrors) {
  fs::create_directory("gone");
  fs::create_directory("doomed");
  Touch("doomed/x.pas");
  // Runs after shot 0 is taken, so the click that follows lands on a row the dialog still shows
  // although its directory is gone.
  Look([&] { fs::remove("gone"); });
  Click(DirColumn, Y + 6);   // ".", "..", "doomed", "gone": "gone" was listed but is no more
  Look();
  Click(DirColumn, Y + 5);   // "doomed"
  // The path is absolute, so it does not depend on which directory the dialog is in at that
  // moment. Reading the lists again then gives nothing, not even "." and "..", as shot 3 shows.
  Look([&] { fs::remove_all(Root + "/doomed"); });
  Click(X + 15, Y + 13);     // the drive selector reads the lists again
  Screen.PushKeys({'C'});
  Look();
  Cancel();
  Run();
  EXPECT_EQ(Shown(1, DirColumn), (std::vector<std::string>{".", "..", "doomed"}));
  EXPECT_TRUE(Shown(3, DirColumn).empty());
  EXPECT_TRUE(Shown(3, FileColumn).empty());
  EXPECT_EQ(CurrentDirectory(), Root);
}

// UTF-8 names are listed in their code page 437 cells, a character the
// code page lacks as the stand-in, and picked by their real names; the
// mask matches the cells, one character a "?".
TEST_F(FileDialog, NamesThatAreNotAsciiAreShownInCellsAndPickedAsTheyAre) {
  fs::create_directory("st\xC3\xA0ti");           // "stàti"
  Touch("citt\xC3\xA0.pas");                       // "città.pas"
  Touch("\xE2\x82\xACuro.pas");                    // "€uro.pas": no euro sign in the code page
  Touch("prezzo\xC2\xA3.txt");                     // "prezzo£.txt"
  Look();
  Screen.PushMouseCell(X + 25, Y + 13, LeftButton);   // the mask field
  // The "?" stands for one cell: 85h on the screen, but the two bytes C3h A0h in the real name.
  Screen.PushKeys({27, 'c', 'i', 't', 't', '?', '.', '*', '\r'});
  Screen.PushMouseCell(X + 25, Y + 13, 0);
  Look();
  Click(FileColumn + 3, Y + 3);
  Run();
  EXPECT_EQ(Shown(0, DirColumn), (std::vector<std::string>{".", "..", "st\x85ti"}));
  EXPECT_EQ(Shown(0, FileColumn), (std::vector<std::string>{"citt\x85.pas", "prezzo\x9C.txt", "\xFEuro.pas"}));
  EXPECT_EQ(Text(0, FileColumn, Y + 3, 2), PasFileIcon);
  EXPECT_EQ(Shown(1, FileColumn), std::vector<std::string>{"citt\x85.pas"});
  EXPECT_EQ(Name, Root + "/citt\xC3\xA0.pas");
}

TEST_F(FileDialog, ANameWithAStandInOpensByItsRealName) {
  Touch("\xE2\x82\xACuro.pas");
  Touch("x\xFF.pas");   // not UTF-8 at all
  Look();
  Click(FileColumn + 3, Y + 3);
  Run();
  EXPECT_EQ(Shown(0, FileColumn), (std::vector<std::string>{"x\xFE.pas", "\xFEuro.pas"}));
  // The byte FFh comes back as it is on disk; a name built from the cells would hold FEh and match
  // no file.
  EXPECT_EQ(Name, Root + "/x\xFF.pas");
  EXPECT_TRUE(fs::exists(Name));
  Click(FileColumn + 3, Y + 4);
  Run();
  EXPECT_EQ(Name, Root + "/\xE2\x82\xACuro.pas");
  EXPECT_TRUE(fs::exists(Name));
}

TEST(DirectoryServices, FullPathAndMasks) {
  const std::string cwd = CurrentDirectory();
  // Single dots, doubled slashes and a trailing slash are dropped. A ".." at the root stays at the
  // root, so "/x/../../y/" goes from "/x" to "/", stays at "/" and ends as "/y".
  EXPECT_EQ(FullPath("a/./b//c/../d"), cwd + "/a/b/d");
  EXPECT_EQ(FullPath("/x/../../y/"), "/y");
  EXPECT_EQ(FullPath("/"), "/");
  // Matching ignores case and covers the whole name. "*.*" and "PROG.*" take names with no dot
  // too, "*." takes "README" but not "x.txt", and an empty mask does not match.
  struct {
    const char* Mask;
    const char* Name;
    bool Match;
  } cases[] = {
      {"*.*", "Makefile", true},     {"*.*", "a.b.c", true},         {"*.WRD", "basm.wrd", true},
      {"*.WRD", "basm.wrd.bak", false}, {"*.wrd", "TPASCAL7.WRD", true}, {"?.pas", "a.pas", true},
      {"?.pas", "ab.pas", false},    {"*.", "README", true},          {"*.", "x.txt", false},
      {"a*b*c", "aXbYc", true},      {"a*b*c", "aXbY", false},        {"", "x", false},
      {"PROG.*", "prog", true},      {"*", "anything.at.all", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.Mask, c.Name), c.Match) << c.Mask << " " << c.Name;
  // The old entry shows that a failed listing empties the vector instead of leaving it as it was.
  std::vector<DirectoryEntry> entries = {{"stale", EntryKind::File}};
  EXPECT_FALSE(ListDirectory("/nonexistent/quorlin", entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(ChangeDirectory("/nonexistent/quorlin"));
  EXPECT_EQ(CurrentDirectory(), cwd);
}

}  // namespace
}  // namespace quorlin
