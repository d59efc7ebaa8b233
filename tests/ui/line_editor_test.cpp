/*
 * Feeds EditLine() keys queued in advance on the headless platform and checks the text, cells,
 * cursor and beeps it leaves. Cases that share one field position sit in a table and run one after
 * another on the same screen, so the loop resets tones, colours and cursor before each. Separate
 * tests cover the length of a beep, the cursor shapes, a field that crosses the right edge and the
 * set of accepted characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/ui_fixture.h"
#include "ui/console.h"
#include "ui/line_editor.h"

namespace quorlin {
namespace {

using LineEditor = HeadlessUi;

// An extended key arrives as two bytes, 0 and then the key's code. The 0 is built with a count
// because a plain "\0" literal would convert to an empty string.
std::string Ext(uint8_t code) { return std::string(1, '\0') + static_cast<char>(code); }
const std::string Left = Ext(0x4B), Right = Ext(0x4D), CtrlLeft = Ext(0x73), CtrlRight = Ext(0x74);
const std::string Home = Ext(0x47), End = Ext(0x4F), Ins = Ext(0x52), Del = Ext(0x53);
const std::string Backspace = "\b", Esc = "\x1B", Enter = "\r";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Fifty distinct characters, so the visible slice shows which ones it is.
const std::string Fifty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";
// Taken from Fifty, so it must stay below it: these constants are initialised in the order they
// are written.
const std::string Twenty = Fifty.substr(0, 20);

// The field covers columns 28 to 66, so column 67 is the first cell outside it and the place of
// the cursor at offset 39.
constexpr int FieldColumn = 28, FieldRow = 12, FieldWidth = 39;

// Texts shorter than the 39 cells open with the cursor after their end, others on the first
// character. With fifty characters, End puts the cursor at offset 39 with character 12 shown
// first; 40 steps left then bring it to index 10, so the view starts there.
TEST_F(LineEditor, KeyTable) {
  struct Case {
    const char* Name;
    std::string Start;
    std::string Keys;
    std::string Text;      // after Enter
    std::string Shown;     // the 39 field cells, trailing blanks left out
    int CursorOffset;      // cursor column - field column
    int Beeps;
    int MaxLength = 255;
  } cases[] = {
      {"letters keep their case", "", "abC/x" + Enter, "abC/x", "abC/x", 5, 0},
      {"space and ! are refused", "AB", " !" + Enter, "AB", "AB", 2, 2},
      {"Esc empties and editing goes on", "HELLO", Esc + "x" + Enter, "x", "x", 1, 0},
      {"Esc leaves an empty field", "HELLO", Esc + Enter, "", "", 0, 0},
      {"long text opens on its first character", Fifty, Enter, Fifty, Fifty.substr(0, 39), 0, 0},
      {"End shows 12 to 50, cursor right of the field", Fifty, End + Enter, Fifty, Fifty.substr(11), 39, 0},
      {"short text opens after its end", Twenty, Enter, Twenty, Twenty, 20, 0},
      {"38 characters still open after the end", Fifty.substr(0, 38), Enter, Fifty.substr(0, 38),
       Fifty.substr(0, 38), 38, 0},
      {"39 characters open on the first", Fifty.substr(0, 39), Enter, Fifty.substr(0, 39), Fifty.substr(0, 39), 0, 0},
      {"Ctrl+Right stops at each word start and the end", "ONE TWO.SIX",
       Home + CtrlRight + "_" + CtrlRight + "_" + CtrlRight + "_" + Enter, "ONE _TWO._SIX_", "ONE _TWO._SIX_", 14, 0},
      {"Ctrl+Left stops at word starts and never beeps", "ONE TWO.SIX",
       CtrlLeft + CtrlLeft + "_" + Repeat(CtrlLeft, 3) + "_" + Enter, "_ONE _TWO.SIX", "_ONE _TWO.SIX", 1, 0},
      {"Ctrl+Right at the end does nothing", "AB C", CtrlRight + Enter, "AB C", "AB C", 4, 0},
      {"overwrite at the end appends", "AB", Ins + "CD" + Enter, "ABCD", "ABCD", 4, 0},
      {"overwrite replaces under the cursor", "ABC", Home + Ins + "XY" + Enter, "XYC", "XYC", 2, 0},
      {"overwrite at max length replaces the last", "ABC", Ins + "X" + Enter, "ABX", "ABX", 3, 0, 3},
      {"insert into a full text beeps", "ABC", Home + "X" + Enter, "ABC", "ABC", 0, 1, 3},
      {"insert in the middle", "AC", Left + "B" + Enter, "ABC", "ABC", 2, 0},
      {"Backspace deletes left of the cursor", "ABC", Left + Backspace + Enter, "AC", "AC", 1, 0},
      {"Del deletes under the cursor", "ABC", Home + Del + Enter, "BC", "BC", 0, 0},
      {"refused moves and deletions beep", "AB", Right + Del + Home + Left + Backspace + Enter, "AB", "AB", 0, 4},
      {"Right stops at max length", Fifty, Repeat(Right, 12) + Enter, Fifty, Fifty.substr(0, 39), 10, 2, 10},
      {"typing past the width scrolls", "", Fifty.substr(0, 45) + Enter, Fifty.substr(0, 45), Fifty.substr(6, 39), 39, 0},
      {"Home after scrolling", Fifty, End + Home + Enter, Fifty, Fifty.substr(0, 39), 0, 0},
      {"Left past the field start scrolls back", Fifty, End + Repeat(Left, 40) + Enter, Fifty, Fifty.substr(10, 39), 0, 0},
      {"other extended keys do nothing", "AB", Ext(0x3B) + Ext(0x48) + Enter, "AB", "AB", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Screen.Tones.clear();
    // The row is first cleared in attribute 30h, from the field to the right edge, so that a cell
    // written past the field shows up as 70h in the checks below.
    TextAttribute = 0x30;
    GotoXY(FieldColumn, FieldRow);
    ClrEol();
    TextAttribute = 0x70;
    GotoXY(FieldColumn, FieldRow);
    Screen.PushKeys(std::vector<uint8_t>(c.Keys.begin(), c.Keys.end()));
    std::string text = c.Start;
    EditLine(text, FileNameChars, FieldWidth, c.MaxLength);
    EXPECT_EQ(text, c.Text);
    std::string shown;
    for (int i = 0; i < FieldWidth; ++i) {
      shown += static_cast<char>(Char(FieldColumn + i, FieldRow));
      EXPECT_EQ(Attr(FieldColumn + i, FieldRow), 0x70) << "cell " << i;
    }
    // Shown may hold at most 39 characters, or this unsigned subtraction wraps.
    EXPECT_EQ(shown, c.Shown + std::string(FieldWidth - c.Shown.size(), ' '));
    EXPECT_EQ(Char(FieldColumn + FieldWidth, FieldRow), ' ');
    EXPECT_EQ(Attr(FieldColumn + FieldWidth, FieldRow), 0x30) << "the field is written past its width";
    EXPECT_EQ(Screen.CursorColumn - FieldColumn, c.CursorOffset);
    EXPECT_EQ(Screen.CursorRow, FieldRow);
    EXPECT_EQ(Screen.Tones, std::vector<unsigned>(static_cast<size_t>(c.Beeps), 1000u));
    EXPECT_FALSE(Screen.KeyAvailable()) << "Enter did not end the edit";
  }
}

TEST_F(LineEditor, BeepLastsSeventyMilliseconds) {
  Screen.PushKeys({'!', '\r'});
  std::string text;
  const uint64_t before = Screen.Clock;
  EditLine(text, FileNameChars, 10, 255);
  EXPECT_EQ(Screen.Clock - before, 70u);
  EXPECT_FALSE(Screen.Sounding);
}

// Keeps every cursor shape the editor sets, not only the last.
class ShapeRecorder : public HeadlessPlatform {
 public:
  void SetCursorShape(CursorShape shape) override {
    HeadlessPlatform::SetCursorShape(shape);
    Shapes.push_back({shape.Start, shape.End});
  }
  std::vector<std::pair<int, int>> Shapes;
};

TEST(LineEditorCursor, InsTogglesTheShapeAndEnterLeavesInsert) {
  ShapeRecorder p;
  SetCurrentPlatform(&p);
  TextMode(ModeColour80);
  p.PushKeys({0, 0x52, 'X', 0, 0x52, 0, 0x52, '\r'});
  std::string text = "AB";
  GotoXY(10, 5);
  EditLine(text, FileNameChars, 10, 255);
  EXPECT_EQ(text, "ABX");
  const std::vector<std::pair<int, int>> expected = {{3, 7}, {6, 7}, {3, 7}, {6, 7}};
  EXPECT_EQ(p.Shapes, expected);
  // p is a local object, so the platform pointer must be dropped before it goes out of scope.
  SetCurrentPlatform(nullptr);
  TextMode(ModeColour80);
}

// Width 8 from column 75 would reach column 82. The sixth letter lands in column 80, and the
// cursor after it moves to column 1 of row 4.
TEST_F(LineEditor, FieldNearTheRightEdgeCarriesTheCursorToTheNextRow) {
  TextAttribute = 0x70;
  GotoXY(75, 3);
  Screen.PushKeys({'A', 'B', 'C', 'D', 'E', 'F', '\r'});
  std::string text;
  EditLine(text, FileNameChars, 8, 255);
  EXPECT_EQ(text, "ABCDEF");
  EXPECT_EQ(Char(80, 3), 'F');
  EXPECT_EQ(Screen.CursorColumn, 1);
  EXPECT_EQ(Screen.CursorRow, 4);
}

TEST(FileNameCharsSet, HoldsTheNameCharactersAndTheSlash) {
  // No fixture starts the interface here, so the test builds the sets itself.
  BuildLineEditorSets();
  // The cast keeps 9Ch and F8h from becoming negative where char is signed.
  for (char c : std::string("AZaz09+-#$.:@\\^_/\x9C\xF8")) EXPECT_TRUE(FileNameChars.test(static_cast<uint8_t>(c))) << c;
  for (char c : std::string(" !*?~,;\"'\t\r\x1B\x80")) EXPECT_FALSE(FileNameChars.test(static_cast<uint8_t>(c))) << int(c);
}

}  // namespace
}  // namespace quorlin
