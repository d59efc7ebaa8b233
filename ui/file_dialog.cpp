#include "ui/file_dialog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/directory.h"
#include "platform/key_codes.h"
#include "ui/console.h"
#include "ui/line_editor.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/widgets.h"

namespace quorlin {

namespace {

constexpr int PaneWidth = 18, PaneHeight = 10;
constexpr int TrackRows = 7;
constexpr int EntryCells = 15;       // icon, name, blanks
constexpr int ShownNameCells = 12;   // the 8.3 name's room
constexpr char CutMark = '\xAF';     // "»": the name goes on
constexpr unsigned ScrollPace = 150;
constexpr char DriveName = '/';      // no drive letters: the one root

struct ListEntry {
  std::string Name;    // the system's name, used when it is clicked
  std::string Shown;   // EntryCells cells as drawn
};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes as unsigned, so UTF-8 names follow their characters' order.
bool LowerBefore(char p, char q) {
  return static_cast<uint8_t>(LowerAscii(p)) < static_cast<uint8_t>(LowerAscii(q));
}

// By name ignoring case, "." and ".." first; exact bytes break ties so the
// order does not depend on the listing's.
bool NameBefore(const std::string& a, const std::string& b) {
  auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), LowerBefore);
  const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), LowerBefore);
  if (less != greater) return less;
  return a < b;
}

bool IsPascalName(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot != 4) return false;
  return LowerAscii(name[dot + 1]) == 'p' && LowerAscii(name[dot + 2]) == 'a' && LowerAscii(name[dot + 3]) == 's';
}

ListEntry MakeEntry(std::string_view icon, const DirectoryEntry& entry) {
  ListEntry e;
  e.Name = entry.Name;
  e.Shown.assign(icon);
  const std::string& cells = entry.Shown;
  if (cells.size() <= ShownNameCells) {
    e.Shown += cells;
  } else {
    e.Shown.append(cells, 0, ShownNameCells - 1);
    e.Shown += CutMark;
  }
  e.Shown.resize(EntryCells, ' ');
  return e;
}

class Pane {
 public:
  Pane(int windowColumn, std::string_view title) : WindowColumn(windowColumn), Title(title) {}

  const int WindowColumn;   // the pane's window; entries one column right
  const std::string_view Title;
  std::vector<ListEntry> Entries;
  int Top = 0;
  int Thumb = 0;

  int EntryColumn() const { return WindowColumn + 1; }
  int ScrollColumn() const { return WindowColumn + 16; }
  // The two cells of the scroll pictures and the track.
  bool OnScrollBar(int column) const { return column == ScrollColumn() || column == ScrollColumn() + 1; }
  int Count() const { return static_cast<int>(Entries.size()); }
  int MaxTop() const { return std::max(Count() - ListRows, 0); }
};

class FileDialog {
 public:
  FileDialog(int x, int y, uint8_t colour, std::string_view title, std::string mask)
      : X_(x), Y_(y), Colour_(colour), Title_(title), Mask_(std::move(mask)),
        Directories_(x + 1, "Directory"), Files_(x + 21, "Files") {}

  // The full path of the name clicked, empty when the dialog was closed
  // without one.
  std::string Run() {
    StartDirectory_ = CurrentDirectory();
    {
      const SavedScreen under;
      Open();
      while (!Done_) {
        PollMouse();
        if (MouseButtons != LeftButton) continue;
        HandleClick();
      }
    }
    std::string full;
    if (!Chosen_.empty()) full = FullPath(Chosen_);
    ChangeDirectory(StartDirectory_);   // if that fails the user's directory stays
    return full;
  }

 private:
  uint8_t BodyAttribute() const { return static_cast<uint8_t>(Colour_ << 4); }   // black on the window colour

  void Open() {
    DrawWindow(true, X_, Y_, FileDialogWidth, FileDialogHeight, Colour_, Title_);
    // Everything else sits on the dialog's body, so that is the colour
    // the shadows fall on.
    TextAttribute = BodyAttribute();
    DrawButton(X_ + 1, Y_ + 13, 10, BrightWhite, "Cancel");
    DrawFrame(Directories_);
    DrawFrame(Files_);

    SetBackground(Colour_);
    SetForeground(Black);
    PutText(X_ + 14, Y_ + 13, DriveIcon);
    DrawDrive();

    GotoXY(X_ + 21, Y_ + 13);
    SetBackground(BrightWhite);
    HideMouse();
    WriteText(std::string(18, ' '));
    GotoXY(X_ + 21, Y_ + 13);
    // A mask longer than its field is shown cut; the editor scrolls it.
    std::string_view shown = Mask_;
    WriteText(shown.substr(0, std::min<size_t>(shown.size(), 18)));
    ShowMouse();
    SetBackground(Colour_);

    ReadLists();
    DrawList(Directories_);
    DrawList(Files_);
  }

  void DrawDrive() {
    const char drive[] = {DriveName, ' '};
    PutRawText(X_ + 18, Y_ + 13, std::string_view(drive, 2));
  }

  void DrawFrame(Pane& pane) {
    DrawWindow(false, pane.WindowColumn, Y_ + 2, PaneWidth, PaneHeight, Colour_, pane.Title);
    const uint8_t saved = TextAttribute;
    TextAttribute = BodyAttribute();
    PutText(pane.ScrollColumn(), Y_ + 3, ScrollUpButton);
    for (int row = Y_ + 4; row < Y_ + 4 + TrackRows; ++row) PutText(pane.ScrollColumn(), row, "\xBD");
    PutText(pane.ScrollColumn(), Y_ + 11, ScrollDownButton);
    TextAttribute = saved;
  }

  void DrawList(Pane& pane) {
    const uint8_t saved = TextAttribute;
    if (pane.Count() - pane.Top <= ListRows) DrawFrame(pane);
    TextAttribute = BodyAttribute();
    const int visible = std::min(pane.Count() - pane.Top, ListRows);
    for (int i = 0; i < visible; ++i)
      PutRawText(pane.EntryColumn(), Y_ + 3 + i, pane.Entries[static_cast<size_t>(pane.Top + i)].Shown);
    PutText(pane.ScrollColumn(), Y_ + 4 + pane.Thumb, "\xBD ");
    pane.Thumb = pane.Count() <= ListRows ? 0 : pane.Top * (TrackRows - 1) / (pane.Count() - ListRows);
    TextAttribute = 0;
    PutText(pane.ScrollColumn(), Y_ + 4 + pane.Thumb, "  ");
    TextAttribute = saved;
    SetBackground(Colour_);
    UpdateScreen();
  }

  // One reading of the current directory gives both lists.
  void ReadLists() {
    ListDirectory(".", Listing_);   // an unreadable directory lists nothing
    std::vector<const DirectoryEntry*> found;
    for (const DirectoryEntry& e : Listing_)
      if (e.Kind == EntryKind::Directory) found.push_back(&e);
    Fill(Directories_, found, [](const std::string&) { return FolderIcon; });
    FillFiles();
  }

  // The file list from the last reading of the directory, through the mask.
  void FillFiles() {
    std::vector<const DirectoryEntry*> found;
    for (const DirectoryEntry& e : Listing_)
      if (e.Kind == EntryKind::File && e.Name[0] != '.' && MatchesMask(Mask_, e.Shown)) found.push_back(&e);
    Fill(Files_, found, [](const std::string& n) { return IsPascalName(n) ? PasFileIcon : FileIcon; });
  }

  template <typename IconOf>
  void Fill(Pane& pane, std::vector<const DirectoryEntry*>& found, IconOf iconOf) {
    std::sort(found.begin(), found.end(),
              [](const DirectoryEntry* a, const DirectoryEntry* b) { return NameBefore(a->Name, b->Name); });
    pane.Entries.clear();
    for (const DirectoryEntry* e : found) pane.Entries.push_back(MakeEntry(iconOf(e->Name), *e));
    pane.Top = 0;
  }

  void Navigate() {
    DrawFrame(Directories_);
    DrawFrame(Files_);
    ReadLists();
    DrawList(Directories_);
    DrawList(Files_);
  }

  // One step of a held button on a scroll bar; repeats while it is held.
  void Scroll(Pane& pane) {
    const int offset = MouseRow - Y_;
    if (offset == 3) {
      if (pane.Top > 0) {
        --pane.Top;
        DrawList(pane);
        Delay(ScrollPace);
      }
    } else if (offset == 11) {
      if (pane.Top < pane.Count() - ListRows) {
        ++pane.Top;
        DrawList(pane);
        Delay(ScrollPace);
      }
    } else if (pane.Count() > ListRows) {
      // The nearest whole number, a half going up: all terms are positive.
      const int range = pane.Count() - ListRows;
      pane.Top = (2 * (offset - 4) * range + (TrackRows - 1)) / (2 * (TrackRows - 1));
      DrawList(pane);
      Delay(ScrollPace);
    }
  }

  const ListEntry* EntryOnRow(const Pane& pane) const {
    const int index = pane.Top + (MouseRow - Y_ - 3);
    return index < pane.Count() ? &pane.Entries[static_cast<size_t>(index)] : nullptr;
  }

  void HandleClick() {
    const int column = MouseColumn, row = MouseRow;
    const bool onListRow = row >= Y_ + 3 && row <= Y_ + 11;
    if (onListRow && Files_.OnScrollBar(column)) {
      Scroll(Files_);
    } else if (onListRow && Directories_.OnScrollBar(column)) {
      Scroll(Directories_);
    } else if (onListRow && column >= X_ + 2 && column <= X_ + 16) {
      if (const ListEntry* e = EntryOnRow(Directories_)) {
        ChangeDirectory(FullPath(e->Name));   // one that cannot be entered leaves us where we are
        Navigate();
      }
      WaitMouseRelease();
    } else if (onListRow && column >= X_ + 21 && column <= X_ + 36) {
      if (const ListEntry* e = EntryOnRow(Files_)) Chosen_ = e->Name;
      Done_ = true;
      WaitMouseRelease();
    } else if ((row == Y_ && (column == X_ || column == X_ + 1)) ||
               (row == Y_ + 13 && column >= X_ + 2 && column <= X_ + 11)) {
      Done_ = true;
    } else if (row == Y_ + 13 && column >= X_ + 14 && column <= X_ + 17) {
      AskDrive();
    } else if (row == Y_ + 13 && column >= X_ + 21 && column <= X_ + 38) {
      EditMask();
    }
  }

  // There is one root and no drive letter: the key is taken and nothing
  // changes but a fresh reading of the lists.
  void AskDrive() {
    GotoXY(X_ + 18, Y_ + 13);
    ShowTextCursor();
    if (ReadKey() == KeyExtended) ReadKey();   // its second code too
    ForgetUnseenInput();   // clicks made while the key was awaited
    HideTextCursor();
    DrawDrive();
    Navigate();
  }

  void EditMask() {
    SetBackground(BrightWhite);
    GotoXY(X_ + 21, Y_ + 13);
    HideMouse();
    ShowTextCursor();
    EditLine(Mask_, FileNameChars | MakeCharSet("*?"), 18, 255);
    HideTextCursor();
    ShowMouse();
    SetBackground(Colour_);
    ListDirectory(".", Listing_);
    FillFiles();
    DrawList(Files_);
  }

  const int X_, Y_;
  const uint8_t Colour_;
  const std::string_view Title_;
  std::string Mask_;
  Pane Directories_, Files_;
  std::vector<DirectoryEntry> Listing_;
  std::string StartDirectory_;
  std::string Chosen_;
  bool Done_ = false;
};

}  // namespace

void SelectFile(int x, int y, uint8_t colour, std::string_view title, std::string mask, std::string& fileName) {
  FileDialog dialog(x, y, colour, title, std::move(mask));
  const std::string chosen = dialog.Run();
  if (!chosen.empty()) fileName = chosen;
  // The dialog is modal: an Alt+X pressed in it does not end the program
  // once it is closed.
  ForgetUnseenInput();
}

}  // namespace quorlin
