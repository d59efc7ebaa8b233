/*
 * Runs a blocking key loop that changes the caller's string directly, key by key. EditLine builds
 * an Editor, whose constructor takes the field's place from the console cursor, so the cursor must
 * be positioned before the call. Run hands each key to one of three handlers, which move text and
 * view together and redraw the field after a change. No copy of the old text is kept, so Enter
 * merely stops the loop.
 */
#include "ui/line_editor.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "ui/screen.h"

namespace quorlin {

namespace {

constexpr char FieldFillChar = ' ';
const CharSet WordBreakChars = MakeCharSet(" .;");
const CharSet EditEndKeys = MakeCharSet("\r");

// A space is in none of these groups, so a field limited to this set refuses it with a beep.
CharSet BuildFileNameChars() {
  CharSet letters, digits, signs, national;
  for (int c = 'A'; c <= 'Z'; ++c) letters.set(static_cast<size_t>(c));
  for (int c = 'a'; c <= 'z'; ++c) letters.set(static_cast<size_t>(c));
  for (int c = '0'; c <= '9'; ++c) digits.set(static_cast<size_t>(c));
  // "/" is the path separator here, so it belongs to a file name too.
  signs = MakeCharSet("+-#$.:@\\^_/");
  national = MakeCharSet("\x9C\xF8");   // pound and degree signs
  return letters | digits | signs | national;
}

// Cursor positions past column 80 carry over to the next row.
void MoveTo(int column, int row) {
  // Column 85 on row 3 becomes column 5 on row 4; column 80 itself stays.
  while (column > ScreenColumns) {
    column -= ScreenColumns;
    ++row;
  }
  GotoXY(column, row);
}

// Position_ counts the characters left of the cursor, Offset_ the cells from the field's start to
// the cursor, and First_ and Last_ are the 1-based bounds of the visible part. Between keys,
// Position_ = First_ - 1 + Offset_ and Last_ = First_ + Width_ - 1; a change to one of the four
// has to keep both.
class Editor {
 public:
  Editor(std::string& text, const CharSet& allowed, int width, int maxLength)
      : Text_(text), Allowed_(allowed), Width_(width), MaxLength_(maxLength) {
    StartColumn_ = WhereX();
    StartRow_ = WhereY();
    // With a width of 10, a text of 9 characters puts the cursor in the tenth cell; one of 10
    // starts at offset 0.
    Offset_ = Length() > Width_ - 1 ? 0 : Length();
    Position_ = Offset_;
    Redraw();
  }

  void Run() {
    for (;;) {
      uint8_t code = ReadKey();
      const bool extended = code == KeyExtended;
      // An extended key takes two reads, the marker and then its code. Without the second read
      // here, the next pass would take that code for a typed character.
      if (extended) code = ReadKey();
      if (extended)
        ExtendedKey(code);
      else if (code == KeyBackspace || code == KeyEnter || code == KeyEscape)
        ControlKey(code);
      else
        Type(static_cast<char>(code));
      if (EditEndKeys.test(code)) {
        SetCursorShape(InsertCursor.Start, InsertCursor.End);
        return;
      }
    }
  }

 private:
  int Length() const { return static_cast<int>(Text_.size()); }

  void Redraw() {
    MoveTo(StartColumn_, StartRow_);
    // Cells are written directly so that no byte of a name acts as a
    // control character of the console.
    const int n = std::min(Last_, Length());
    // The count runs on into the fill loop, which blanks what a longer text left behind.
    int cell = 0;
    for (int i = First_; i <= n; ++i) PutFieldCell(cell++, static_cast<uint8_t>(Text_[static_cast<size_t>(i - 1)]));
    while (cell < Width_) PutFieldCell(cell++, FieldFillChar);
    MoveTo(StartColumn_ + Offset_, StartRow_);
    UpdateScreen();
  }

  void PutFieldCell(int index, uint8_t ch) {
    int column = StartColumn_ + index, row = StartRow_;
    while (column > ScreenColumns) {
      column -= ScreenColumns;
      ++row;
    }
    // CellAt does no range check, so cells of a field that wraps below the last row are dropped
    // here.
    if (row > ScreenRows()) return;
    uint8_t* cell = CellAt(column, row);
    cell[0] = ch;
    cell[1] = TextAttribute;
  }

  void StepRight() {
    // Offset_ may reach Width_, one cell beyond the field, where the cursor stands after a full
    // field. From there on the text scrolls instead.
    if (Offset_ < Width_) {
      ++Offset_;
    } else {
      ++First_;
      ++Last_;
    }
    ++Position_;
  }

  // Callers check Position_ > 0 first; at offset 0 this means First_ is at least 2, so it never
  // drops below 1.
  void StepLeft() {
    if (Offset_ > 0) {
      --Offset_;
    } else {
      --First_;
      --Last_;
    }
    --Position_;
  }

  void ResetView() {
    First_ = 1;
    Last_ = Width_;
    Offset_ = 0;
    Position_ = 0;
  }

  bool CanGoRight() const { return Position_ < MaxLength_ && Position_ < Length(); }

  bool IsBreak(int index) const { return WordBreakChars.test(static_cast<uint8_t>(Text_[static_cast<size_t>(index)])); }

  // The cursor stands at the start of a word: a break character on its
  // left and none under it.
  bool AtWordStart() const {
    if (Position_ == 0) return true;
    const bool underIsBreak = Position_ < Length() && IsBreak(Position_);
    return IsBreak(Position_ - 1) && !underIsBreak;
  }

  void ExtendedKey(uint8_t code) {
    switch (code) {
      case KeyLeft:
        if (Position_ > 0) {
          StepLeft();
          Redraw();
        } else {
          Beep();
        }
        break;
      case KeyRight:
        if (CanGoRight()) {
          StepRight();
          Redraw();
        } else {
          Beep();
        }
        break;
      case KeyCtrlRight:
        // In "ab. cd" the cursor goes from 0 to 4, passing 3 because a space is under it there.
        // The inner break leaves the loop, not the switch.
        while (CanGoRight()) {
          StepRight();
          Redraw();
          if (AtWordStart()) break;
        }
        break;
      case KeyCtrlLeft:
        while (Position_ > 0) {
          StepLeft();
          Redraw();
          if (AtWordStart()) break;
        }
        break;
      case KeyDel:
        if (Position_ < Length()) {
          Text_.erase(static_cast<size_t>(Position_), 1);
          Redraw();
        } else {
          Beep();
        }
        break;
      case KeyHome:
        ResetView();
        Redraw();
        break;
      case KeyEnd:
        // With 20 characters and a width of 8, characters 13 to 20 show and the cursor stands just
        // after them, at offset 8.
        if (Length() > Width_ - 1) {
          First_ = Length() - Width_ + 1;
          Last_ = Length();
          Offset_ = Width_;
        } else {
          First_ = 1;
          Last_ = Width_;
          Offset_ = Length();
        }
        Position_ = Length();
        Redraw();
        break;
      case KeyIns:
        InsertMode_ = !InsertMode_;
        if (InsertMode_)
          SetCursorShape(InsertCursor.Start, InsertCursor.End);
        else
          SetCursorShape(OverwriteCursor.Start, OverwriteCursor.End);
        break;
      default:
        break;
    }
  }

  void ControlKey(uint8_t code) {
    if (code == KeyBackspace) {
      if (Position_ > 0) {
        // The erase needs the position from before the step left.
        Text_.erase(static_cast<size_t>(Position_ - 1), 1);
        StepLeft();
        Redraw();
      } else {
        Beep();
      }
    } else if (code == KeyEscape) {
      Text_.clear();
      ResetView();
      Redraw();
    }
  }

  // Names keep the case they are typed in: no letter is changed.
  void Type(char ch) {
    if (!Allowed_.test(static_cast<uint8_t>(ch))) {
      Beep();
      return;
    }
    if (InsertMode_) {
      if (Length() < MaxLength_) {
        // The step comes first, so Position_ - 1 is the place where the cursor stood.
        StepRight();
        Text_.insert(static_cast<size_t>(Position_ - 1), 1, ch);
      } else {
        Beep();
      }
    } else {
      // At MaxLength_ the cursor stays put and the character before it is replaced.
      if (Position_ < MaxLength_) StepRight();
      // Position_ is still 0 here when MaxLength_ is 0, and there is nothing to write to.
      if (Position_ > 0) {
        if (Position_ <= Length())
          Text_[static_cast<size_t>(Position_ - 1)] = ch;
        else
          Text_.push_back(ch);
      }
    }
    Redraw();
  }

  std::string& Text_;
  const CharSet& Allowed_;
  const int Width_;
  const int MaxLength_;
  int StartColumn_ = 1, StartRow_ = 1;
  int Offset_ = 0;
  int Position_ = 0;
  int First_ = 1;
  // Width_ is declared earlier, so it already has its value here.
  int Last_ = Width_;
  bool InsertMode_ = true;
};

}  // namespace

CharSet MakeCharSet(std::string_view chars) {
  CharSet set;
  // Where char is signed, a byte such as 9Ch would turn into a huge index without the cast, and
  // set would throw.
  for (char c : chars) set.set(static_cast<uint8_t>(c));
  return set;
}

CharSet FileNameChars = BuildFileNameChars();

void BuildLineEditorSets() { FileNameChars = BuildFileNameChars(); }

void Beep() { Beep(BeepFrequency, BeepDuration); }

void EditLine(std::string& text, const CharSet& allowed, int width, int maxLength) {
  Editor editor(text, allowed, width, maxLength);
  editor.Run();
  // The mouse was not polled meanwhile: what it did is not the caller's.
  ForgetUnseenInput();
}

}  // namespace quorlin
