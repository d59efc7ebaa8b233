/*
 * Draws the options page and turns left clicks into changes of CurrentSettings. OptionsPage paints
 * the page once and then loops, with HandleMenuBar making the one mouse poll of each pass; the
 * tests after it read the position that poll left behind. A click first changes the setting, then
 * redraws its group from CurrentSettings, so the screen follows the stored value. Changes stay in
 * memory until the save button calls SaveSettings. The message windows for a save are drawn over
 * the page and run a small loop of their own.
 */
#include "app/options_page.h"

#include "app/main_window.h"
#include "app/saved_settings.h"
#include "app/settings.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/widgets.h"

namespace quorlin {

namespace {

// A row's distance from FirstRadioRow is the value stored: row 14 gives 2. The label tables below
// must keep the order of those values.
constexpr int FirstRadioRow = 12;
constexpr int LastRadioRow = 15;
constexpr int KeywordPictureColumn = 13, KeywordLabelColumn = 16, KeywordLastColumn = 29;
constexpr int IdentifierPictureColumn = 50, IdentifierLabelColumn = 53, IdentifierLastColumn = 66;
constexpr int IndentRow = 20;
constexpr int DecreaseColumn = 45, IncreaseColumn = 51, IndentValueColumn = 48;
// The check boxes of Choices, one a row from FirstCheckBoxRow; a click
// anywhere from the box to the end of the longest label toggles it.
constexpr int FirstCheckBoxRow = 21, CheckBoxColumn = 27, CheckBoxLabelColumn = 30, CheckBoxLastColumn = 51;
// The clickable cells start one column to the right of the drawing position: columns 58 to 72 for
// a button drawn at 57.
constexpr int ButtonColumn = 57, ButtonWidth = 15;
constexpr int SaveRow = 19, FactoryRow = 21;
constexpr unsigned IndentPace = 200;   // milliseconds; also the pace of a held arrow

constexpr const char* KeywordLabels[] = {"Usa dizionario", "MAIUSCOLO", "minuscolo", "Ignora"};
constexpr const char* IdentifierLabels[] = {"Standardizzato", "MAIUSCOLO", "minuscolo", "Ignora"};

void TextAt(int column, int row, std::string_view text) {
  GotoXY(column, row);
  WriteText(text);
}

// Clears all four marks and then sets one, so the earlier choice needs no remembering. The mouse
// pointer is hidden while cells under it may change. The array reference fixes the label count at
// four when compiling.
void DrawRadioGroup(int pictureColumn, int labelColumn, const char* const (&labels)[4], uint8_t value) {
  HideMouse();
  for (int row = FirstRadioRow; row <= LastRadioRow; ++row) {
    PutText(pictureColumn, row, RadioClear);
    TextAt(labelColumn, row, labels[row - FirstRadioRow]);
  }
  // A value beyond the four rows marks none rather than a cell outside.
  if (value <= LastRadioRow - FirstRadioRow) PutText(pictureColumn, FirstRadioRow + value, RadioSelected);
  ShowMouse();
  UpdateScreen();
  // Holds until the button is up, so one press counts once.
  WaitMouseRelease();
}

void DrawKeywordGroup() {
  DrawRadioGroup(KeywordPictureColumn, KeywordLabelColumn, KeywordLabels, CurrentSettings.KeywordCase);
}

void DrawIdentifierGroup() {
  DrawRadioGroup(IdentifierPictureColumn, IdentifierLabelColumn, IdentifierLabels, CurrentSettings.IdentifierCase);
}

// Waits for a fixed time and not for the release, so an arrow held down goes on stepping, at most
// five times a second with a pace of 200 ms.
void ShowIndentValue() {
  HideMouse();
  GotoXY(IndentValueColumn, IndentRow);
  WriteNumber(CurrentSettings.IndentSpaces, 2);
  ShowMouse();
  UpdateScreen();
  Delay(IndentPace);
}

// Gives rows only to the choices that have a label: if the first and third entries of Choices have
// one, they get rows 21 and 22. Boxes, labels and click tests all go through here, which keeps
// their rows in step.
template <class Action>
void ForEachCheckBox(Action action) {
  int row = FirstCheckBoxRow;
  for (const ChoiceSpec& c : Choices)
    if (!c.CheckBox.empty()) action(c, row++);
}

// Worked out when compiling, for the assertion below as well as the frame's height. Two boxes give
// 21 + 2 = 23 and pass; a third stops the build.
constexpr int CheckBoxCount() {
  int n = 0;
  for (const ChoiceSpec& c : Choices) n += !c.CheckBox.empty();
  return n;
}
// The frame of the other options (its bottom row 22 + boxes) stays inside
// the page window, whose last body row is 24.
static_assert(FirstCheckBoxRow + CheckBoxCount() <= 23, "no room for another check box");

// Any nonzero value shows as ticked. The field is reached through the table's member pointer, so a
// new labelled choice needs no code here.
void DrawCheckBoxes() {
  ForEachCheckBox([](const ChoiceSpec& c, int row) {
    PutText(CheckBoxColumn, row, CurrentSettings.*c.Field != 0 ? CheckBoxTicked : CheckBoxClear);
  });
  UpdateScreen();
  WaitMouseRelease();
}

// Updates the screen at once, so that the pressed colour is visible while the caller waits for the
// release.
void DrawPageButton(int row, uint8_t colour, std::string_view label) {
  DrawButton(ButtonColumn, row, ButtonWidth, colour, label);
  UpdateScreen();
}

// The page window comes first and each frame before its contents, since a later drawing covers an
// earlier one.
void DrawOptionsPage() {
  DrawPageWindow("Opzioni   ");
  DrawWindow(false, 5, 10, 34, 7, WindowColour, "Formato Parole Riservate");
  DrawWindow(false, 42, 10, 34, 7, WindowColour, "Formato Identificatori");
  DrawPageButton(SaveRow, ButtonColour, "Salva Opzioni");
  DrawPageButton(FactoryRow, ButtonColour, "Orig. Opzioni");
  DrawKeywordGroup();
  DrawIdentifierGroup();
  // The indentation row, then the check boxes, inside the frame's edges.
  DrawWindow(false, 25, 18, 30, 4 + CheckBoxCount(), WindowColour, "Altre Opzioni");
  HideMouse();
  TextAt(27, IndentRow, "Spazi di rientro: ");
  ForEachCheckBox([](const ChoiceSpec& c, int row) { TextAt(CheckBoxLabelColumn, row, c.CheckBox); });
  PutText(DecreaseColumn, IndentRow, DecreaseButton);
  PutText(IncreaseColumn, IndentRow, IncreaseButton);
  ShowMouse();
  ShowIndentValue();
  DrawCheckBoxes();
}

// Rows come before columns, the reverse of TextAt and GotoXY, and both ends of each range count as
// inside.
bool In(int firstRow, int lastRow, int firstColumn, int lastColumn) {
  return MouseRow >= firstRow && MouseRow <= lastRow && MouseColumn >= firstColumn && MouseColumn <= lastColumn;
}

// The button keeps its pressed colour until the release, and only then is the file written. A
// plain save says nothing; a failure, or a save that went to the user's own file, opens a window.
void SaveButton() {
  DrawPageButton(SaveRow, CurrentPageButtonColour, "Salva Opzioni");
  WaitMouseRelease();
  const SaveResult result = SaveSettings();
  DrawPageButton(SaveRow, ButtonColour, "Salva Opzioni");
  if (!result.Saved) {
    ShowSaveFailure(result.Reason);
  } else if (!result.SavedInUserFile.empty()) {
    // The fixed words take 29 columns, and 26 more for the path end the line at column 66, inside
    // a window 60 wide that starts at column 10.
    ShowSaveMessage("Opzioni  ", result.ProgramReason,
                    "Salvate per questo utente in " + ShortenedPath(result.SavedInUserFile, 26));
  }
}

// Every group is redrawn because any of the values may have changed. Nothing here calls
// SaveSettings; that stays with the other button.
void FactoryButton() {
  DrawPageButton(FactoryRow, CurrentPageButtonColour, "Orig. Opzioni");
  WaitMouseRelease();
  RestoreFactorySettings();
  DrawPageButton(FactoryRow, ButtonColour, "Orig. Opzioni");
  DrawKeywordGroup();
  DrawIdentifierGroup();
  ShowIndentValue();
  DrawCheckBoxes();
}

// The choice of the check box under the mouse, if any.
const ChoiceSpec* CheckBoxClicked() {
  // The pointer leads into the Choices table itself and so stays valid after the loop. Rows differ
  // from box to box, so at most one can match.
  const ChoiceSpec* clicked = nullptr;
  ForEachCheckBox([&clicked](const ChoiceSpec& c, int row) {
    if (In(row, row, CheckBoxColumn, CheckBoxLastColumn)) clicked = &c;
  });
  return clicked;
}

}  // namespace

void ShowSaveFailure(const std::string& reason) {
  ShowSaveMessage("Errore   ", "Le opzioni non sono state salvate.", reason);
}

// A path that fits `room` columns: its start given up for "...".
std::string ShortenedPath(const std::string& path, size_t room) {
  // With room 26, a path of 30 bytes becomes the dots and its last 23 bytes. `room` must be at
  // least 3, as the subtraction is unsigned.
  if (path.size() <= room) return path;
  return "..." + path.substr(path.size() - (room - 3));
}

void ShowSaveMessage(const std::string& title, const std::string& first, const std::string& second) {
  // TextAt moves the cursor, so its place is kept here and put back at the end. The inner block
  // ends the life of the saved screen before that, ahead of the last flush.
  const int x = WhereX(), y = WhereY();
  {
    const SavedScreen under;
    HideMouse();
    TextAttribute = ScreenAttribute;
    DrawWindow(false, 10, 10, 60, 8, WindowColour, title);
    TextAt(12, 12, first);
    TextAt(12, 14, second);
    TextAt(12, 16, "Fai clic per continuare.");
    ShowMouse();
    FlushScreen();

    // The click that closes the window does nothing else; the exit keys
    // still end the face.
    WaitMouseRelease();
    // The page HandleMenuBar returns is dropped, so a click on a menu button closes this window
    // without changing page. The call is still needed for its poll and for the shortcuts that set
    // QuitRequested.
    do {
      HandleMenuBar();
    } while (!QuitRequested && !LeftButtonAlone());
    WaitMouseRelease();
  }
  GotoXY(x, y);
  FlushScreen();
}

Page OptionsPage() {
  BeginPage(Page::Options);
  DrawOptionsPage();
  for (;;) {
    // Looks at the previous poll, so it has to come before HandleMenuBar makes the next one.
    if (PageShouldClose()) return Page::Closed;
    const Page next = HandleMenuBar();
    if (next != Page::None) return next;
    // An exact comparison: the left button held together with another one does nothing.
    if (MouseButtons != LeftButton) continue;

    FormatSettings& s = CurrentSettings;
    if (In(FirstRadioRow, LastRadioRow, KeywordPictureColumn, KeywordLastColumn)) {
      // The test above limits MouseRow to 12 to 15, so the cast sees 0 to 3 only.
      s.KeywordCase = static_cast<uint8_t>(MouseRow - FirstRadioRow);
      DrawKeywordGroup();
    } else if (In(FirstRadioRow, LastRadioRow, IdentifierPictureColumn, IdentifierLastColumn)) {
      s.IdentifierCase = static_cast<uint8_t>(MouseRow - FirstRadioRow);
      DrawIdentifierGroup();
    } else if (In(IndentRow, IndentRow, DecreaseColumn, DecreaseColumn + 1)) {
      // The steps stop at 0 and 99, which keeps the byte from wrapping and the number within two
      // digits. At a limit nothing is redrawn.
      if (s.IndentSpaces > 0) {
        --s.IndentSpaces;
        ShowIndentValue();
      }
    } else if (In(IndentRow, IndentRow, IncreaseColumn, IncreaseColumn + 1)) {
      if (s.IndentSpaces < 99) {
        ++s.IndentSpaces;
        ShowIndentValue();
      }
    } else if (const ChoiceSpec* box = CheckBoxClicked()) {
      // Any nonzero value goes to 0, and 0 goes to 1.
      s.*box->Field = s.*box->Field == 0 ? 1 : 0;
      DrawCheckBoxes();
    } else if (In(SaveRow, SaveRow, ButtonColumn + 1, ButtonColumn + ButtonWidth)) {
      SaveButton();
    } else if (In(FactoryRow, FactoryRow, ButtonColumn + 1, ButtonColumn + ButtonWidth)) {
      FactoryButton();
    }
  }
}

}  // namespace quorlin
