// The "File" page: input and output file, the two dictionaries.
#include "app/io_page.h"

#include <string_view>

#include "app/main_window.h"
#include "app/pages.h"
#include "app/settings.h"
#include "platform/file_names.h"
#include "ui/console.h"
#include "ui/file_dialog.h"
#include "ui/line_editor.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/widgets.h"

namespace quorlin {

namespace {

struct NameField {
  int Row;
  int LabelColumn;
  const char* Label;
  // A pointer to member, so one table row serves drawing, editing and browsing:
  // CurrentSettings.*Name is the live setting itself, and a change needs no copying back.
  std::string FormatSettings::*Name;
  const char* BrowseTitle;   // null: no browse button
  const char* BrowseMask;
};

// Rows must differ, since FieldOnRow takes the first match, and must lie within the ranges
// DrawPage gives WriteLabels (12 to 13, 19 to 20), or a label is left out.
constexpr NameField Fields[] = {
    {12, 15, " File input:", &FormatSettings::InputName, "File di input", "*.*"},
    {13, 15, "File output:", &FormatSettings::OutputName, nullptr, nullptr},
    {19, 12, "   Diz. Pascal:", &FormatSettings::DictionaryName, "Dizionario Pascal", "*.WRD"},
    {20, 12, "Diz. Assembler:", &FormatSettings::AsmDictionaryName, "Dizionario Assembler", "*.WRD"},
};

constexpr int DialogColumn = 20, DialogRow = 9;

const NameField* FieldOnRow(int row) {
  for (const NameField& f : Fields)
    if (f.Row == row) return &f;
  return nullptr;
}

// Both ends of the range are included. DrawPage calls this once for each group, after drawing the
// window that group stands in.
void WriteLabels(int firstRow, int lastRow) {
  for (const NameField& f : Fields) {
    if (f.Row < firstRow || f.Row > lastRow) continue;
    GotoXY(f.LabelColumn, f.Row);
    WriteText(f.Label);
  }
}

void DrawPage() {
  DrawPageWindow("File   ");
  DrawWindow(false, 10, 10, 62, 5, WindowColour, "Input & Output");
  HideMouse();
  SetForeground(Black);
  SetBackground(Cyan);
  WriteLabels(12, 13);
  DrawWindow(false, 10, 17, 62, 5, WindowColour, "Dizionari Parole Riservate");
  WriteLabels(19, 20);
  SetBackground(Cyan);
  for (const NameField& f : Fields)
    if (f.BrowseTitle) PutText(BrowseColumn, f.Row, BrowseButton);
  ShowFileNames();
  ShowMouse();
  UpdateScreen();
}

void EditField(const NameField& f) {
  SetBackground(BrightWhite);   // light grey: the field's own colour
  GotoXY(NameFieldColumn, f.Row);
  HideMouse();
  ShowTextCursor();
  std::string& name = CurrentSettings.*f.Name;
  // The edit works on a copy in cells; the first version is kept beside it only to tell afterwards
  // whether anything was changed.
  const std::string shown = NameToCells(name);
  std::string cells = shown;
  EditLine(cells, FileNameChars, NameFieldWidth, 255);
  // A name left as it was keeps its own bytes, also those shown as a
  // stand-in; an edited one reaches the file system as UTF-8.
  if (cells != shown) name = CellsToName(cells);
  HideTextCursor();
  ShowMouse();
}

void BrowseField(const NameField& f) {
  SetBackground(Cyan);
  SelectFile(DialogColumn, DialogRow, WindowColour, f.BrowseTitle, f.BrowseMask, CurrentSettings.*f.Name);
  // The fields are read again from CurrentSettings, so they show whatever the setting holds once
  // the dialog has returned.
  ShowFileNames();
}

}  // namespace

// Converted first and cut afterwards, so the 39 counts screen cells, not bytes of the name:
// cutting first could split a UTF-8 character. A name of 50 cells shows its first 39, a shorter or
// empty one is shown whole.
std::string FieldText(const std::string& name) { return NameToCells(name).substr(0, NameFieldWidth); }

void ShowFileNames() {
  SetBackground(BrightWhite);
  for (const NameField& f : Fields) {
    GotoXY(NameFieldColumn, f.Row);
    // The whole width is blanked first: a name of 10 cells written over one of 30 would otherwise
    // leave the last 20 of the old one standing.
    WriteText(std::string(NameFieldWidth, ' '));
    // Every byte of a name is a glyph here, none a console control.
    PutRawText(NameFieldColumn, f.Row, FieldText(CurrentSettings.*f.Name));
  }
  UpdateScreen();
}

Page InputOutputPage() {
  BeginPage(Page::InputOutput);
  DrawPage();
  for (;;) {
    if (PageShouldClose()) return Page::Closed;
    const Page next = HandleMenuBar();
    if (next != Page::None) return next;
    // The mouse variables hold the one poll made inside HandleMenuBar, so these tests must come
    // after that call and need no poll of their own.
    if (MouseButtons != LeftButton) continue;
    const NameField* f = FieldOnRow(MouseRow);
    if (!f) continue;
    // The field covers columns 28 to 66 and its browse button 67 and 68. On row 13 BrowseTitle is
    // null, so a click on those two columns does nothing.
    if (MouseColumn >= NameFieldColumn && MouseColumn < NameFieldColumn + NameFieldWidth)
      EditField(*f);
    else if (f->BrowseTitle && (MouseColumn == BrowseColumn || MouseColumn == BrowseColumn + 1))
      BrowseField(*f);
  }
}

}  // namespace quorlin
