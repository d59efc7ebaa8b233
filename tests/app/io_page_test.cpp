#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/io_page.h"
#include "app/main_window.h"
#include "app/pages.h"
#include "app/settings.h"
#include "platform/directory.h"
#include "support/settings_printer.h"
#include "support/ui_fixture.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

const std::string Fifty = "/home/someone/projects/pascal/sources/lungo_nome.p";   // 50 characters

class IoPage : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    CurrentSettings = DefaultSettings();
    CurrentSettings.InputName = Fifty;
    CurrentSettings.OutputName = "OUT.PAS";
    CurrentSettings.DictionaryName = "TPASCAL7.WRD";
    CurrentSettings.AsmDictionaryName = "BASM.WRD";
    // The page starts by waiting for the release of the menu click.
    Screen.PushMouseCell(8, 4, 0);
  }

  void Click(int column, int row) {
    Screen.PushMouseCell(column, row, LeftButton);
    Screen.PushMouseCell(column, row, 0);
  }
  // Runs the page until a click on the control box ends the face.
  void RunPage() {
    Click(1, 1);
    EXPECT_EQ(InputOutputPage(), Page::Closed);
  }
  std::string Row(int column, int row, int length) const {
    std::string s;
    for (int c = column; c < column + length; ++c) s += static_cast<char>(Char(c, row));
    return s;
  }
  std::string FieldCells(int row) const { return Row(NameFieldColumn, row, NameFieldWidth); }
  static std::string Padded(const std::string& s) { return s + std::string(NameFieldWidth - s.size(), ' '); }
};

TEST_F(IoPage, DrawsLabelsFieldsAndThreeBrowseButtons) {
  ASSERT_EQ(Fifty.size(), 50u);
  EXPECT_EQ(FieldText(Fifty), Fifty.substr(0, 39));
  EXPECT_EQ(FieldText("short"), "short");
  RunPage();
  EXPECT_EQ(FieldCells(12), Fifty.substr(0, 39));   // cut to the field
  EXPECT_EQ(Char(67, 12), 0xD6);                      // the browse picture, not the name's 40th character
  EXPECT_EQ(FieldCells(13), Padded("OUT.PAS"));
  EXPECT_EQ(FieldCells(19), Padded("TPASCAL7.WRD"));
  EXPECT_EQ(FieldCells(20), Padded("BASM.WRD"));
  for (int row : {12, 13, 19, 20}) {
    EXPECT_EQ(Char(26, row), ':') << row;
    for (int c = NameFieldColumn; c < NameFieldColumn + NameFieldWidth; ++c) ASSERT_EQ(Attr(c, row), 0x70) << row;
  }
  EXPECT_EQ(Row(15, 12, 12), " File input:");
  EXPECT_EQ(Row(12, 19, 15), "   Diz. Pascal:");
  EXPECT_EQ(Attr(15, 13), 0x30);
  for (int row : {12, 19, 20}) {
    EXPECT_EQ(Row(67, row, 2), "\xD6\xED") << row;
    EXPECT_EQ(Attr(67, row), 0x30);
    EXPECT_EQ(Attr(68, row), 0x03);
  }
  EXPECT_EQ(Row(67, 13, 2), "  ");
  EXPECT_EQ(Attr(67, 13), 0x30);
  EXPECT_NE(Row(10, 10, 62).find("Input & Output"), std::string::npos);
  EXPECT_NE(Row(10, 17, 62).find("Dizionari Parole Riservate"), std::string::npos);
  EXPECT_EQ(Attr(7, 4), 0x2F) << "the page's own menu button is green";
}

TEST_F(IoPage, EditingTheFields) {
  // The long input name opens on its first character; End shows its tail,
  // which the field keeps after Enter.
  Click(40, 12);
  Screen.PushKeys({0, 0x4F, '\r'});
  // Esc empties the output name, and Enter leaves it empty.
  Click(30, 13);
  Screen.PushKeys({27, '\r'});
  // Names keep their case; a space is refused.
  Click(66, 19);
  Screen.PushKeys({27, 'd', 'a', 't', 'a', '/', ' ', 'M', 'y', '.', 'w', 'r', 'd', '\r'});
  RunPage();
  EXPECT_EQ(CurrentSettings.InputName, Fifty);
  EXPECT_EQ(FieldCells(12), Fifty.substr(11));
  EXPECT_EQ(CurrentSettings.OutputName, "");
  EXPECT_EQ(FieldCells(13), Padded(""));
  EXPECT_EQ(CurrentSettings.DictionaryName, "data/My.wrd");
  EXPECT_EQ(Screen.Tones.size(), 1u);
  EXPECT_EQ(Screen.Cursor.Start, 0x50) << "the text cursor is hidden again";
  EXPECT_FALSE(Screen.KeyAvailable());
}

// The mouse is not polled while a field is edited: a click made then, on
// the same field, is gone after Enter instead of starting the editor again.
TEST_F(IoPage, AClickDuringTheEditorIsDropped) {
  Click(40, 13);
  Screen.PushKeys({'X'});
  Screen.WhileWaiting.push_back([&] {
    Screen.MouseReport(40, 13, LeftButton);
    Screen.MouseReport(40, 13, 0);
    Screen.PushKeys({'\r'});
  });
  RunPage();   // a second editor would wait for a key never scripted
  EXPECT_EQ(CurrentSettings.OutputName, "OUT.PASX");
  EXPECT_TRUE(Screen.WhileWaiting.empty());
}

// Keys typed on the page wait for the next field, fifteen at most; the
// sixteenth beeps and is lost.
TEST_F(IoPage, KeysTypedOnThePageFillTheBufferOfFifteen) {
  for (char c = 'a'; c <= 'p'; ++c) Screen.TypeKey({static_cast<uint8_t>(c)});
  EXPECT_EQ(Screen.KeyBufferBeeps, 1);
  Click(40, 13);
  Screen.PushKeys({'\r'});
  RunPage();
  EXPECT_EQ(CurrentSettings.OutputName, "OUT.PASabcdefghijklmno");
  EXPECT_EQ(Screen.KeyBufferBeeps, 1);
  EXPECT_TRUE(Screen.Tones.empty()) << "the editor took every key";
}

// Names are UTF-8 on the file system and cells on the screen: a typed "£"
// (code page 437 9Ch) reaches the settings as UTF-8; a name the field
// cannot show in full keeps its bytes unless it is edited.
TEST_F(IoPage, TypedNamesAreEncodedAndShownNamesKeepTheirBytes) {
  CurrentSettings.InputName = "/dati/citt\xC3\xA0/\xE2\x82\xACuro.pas";
  CurrentSettings.DictionaryName = "\xE2\x82\xAC.WRD";
  Click(40, 13);
  Screen.PushKeys({27, 'p', 'r', 'e', 'z', 'z', 'o', 0x9C, '.', 'p', 'a', 's', '\r'});
  Click(40, 12);
  Screen.PushKeys({'\r'});   // looked at, left alone
  Click(40, 19);
  Screen.PushKeys({0, 0x4F, 8, 'X', '\r'});   // the stand-in's name edited
  RunPage();
  EXPECT_EQ(CurrentSettings.OutputName, "prezzo\xC2\xA3.pas");
  EXPECT_EQ(FieldCells(13), Padded("prezzo\x9C.pas"));
  EXPECT_EQ(CurrentSettings.InputName, "/dati/citt\xC3\xA0/\xE2\x82\xACuro.pas");
  EXPECT_EQ(FieldCells(12), Padded("/dati/citt\x85/\xFEuro.pas"));
  EXPECT_EQ(FieldText(CurrentSettings.InputName), "/dati/citt\x85/\xFEuro.pas");
  EXPECT_EQ(CurrentSettings.DictionaryName, "\xE2\x96\xA0.WRX");
}

TEST_F(IoPage, ClicksOutsideTheControlsDoNothing) {
  // No browse button on the output row: a dialog would wait for a click
  // inside it and the script would run out.
  Click(67, 13);
  Click(68, 13);
  Click(15, 12);   // a label
  Click(27, 20);   // between label and field
  Click(69, 19);   // right of the browse button
  Click(40, 16);   // an empty part of the page
  Screen.PushMouseCell(40, 12, 3);   // left and right together are no click
  Screen.PushMouseCell(40, 12, 2);
  const FormatSettings before = CurrentSettings;
  RunPage();
  EXPECT_EQ(CurrentSettings, before);
}

class IoPageBrowse : public IoPage {
 protected:
  void SetUp() override {
    IoPage::SetUp();
    char pattern[] = "/tmp/quorlin-iopage-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Before = fs::current_path();
    fs::current_path(pattern);
    Root = CurrentDirectory();
    fs::create_directory("src");
    for (const char* f : {"src/prog.pas", "basm.wrd", "TP.WRD", "readme.txt"}) std::ofstream(f) << "x";
  }
  void TearDown() override {
    fs::current_path(Before);
    fs::remove_all(Root);
    IoPage::TearDown();
  }
  fs::path Before;
  std::string Root;
};

// The dialog opens at (20, 9): directory entries from column 22, file
// entries from column 42, the first on row 12.
TEST_F(IoPageBrowse, ChosenFilesBecomeFullPaths) {
  Click(67, 12);         // input: mask *.*
  Click(22, 14);         // ".", "..", "src"
  Click(45, 12);         // src/prog.pas
  Click(68, 19);         // Pascal dictionary: mask *.WRD
  Click(42, 13);         // "basm.wrd", "TP.WRD", sorted without case
  Click(67, 20);         // assembler dictionary
  Click(25, 22);         // "Cancel"
  RunPage();
  EXPECT_EQ(CurrentSettings.InputName, Root + "/src/prog.pas");
  EXPECT_EQ(CurrentSettings.DictionaryName, Root + "/TP.WRD");
  EXPECT_EQ(CurrentSettings.AsmDictionaryName, "BASM.WRD");
  EXPECT_EQ(CurrentDirectory(), Root);
  EXPECT_EQ(FieldCells(12), FieldText(Padded(Root + "/src/prog.pas").substr(0, 39)));
  EXPECT_EQ(FieldCells(19), FieldText(Padded(Root + "/TP.WRD").substr(0, 39)));
  // The dialog's screen is gone: the page's second window is back.
  EXPECT_EQ(Row(67, 20, 2), "\xD6\xED");
  EXPECT_EQ(Attr(40, 22), 0x30);
}

}  // namespace
}  // namespace quorlin
