// The options page for real: a copy of the program in tmux, the Pascal
// dictionary typed on the File page, the choices clicked, "Salva Opzioni",
// Exit; then the file, a second start and a batch run with -d.
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/glyph_map.h"
#include "tests/support/tmux_fixture.h"

namespace {

using namespace quorlin::testing;

void WriteFile(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// What the terminal shows for a picture of the program's font.
std::string Picture(std::string_view glyphs) {
  std::string s;
  for (char c : glyphs) quorlin::AppendUtf8(s, quorlin::GlyphFor(static_cast<uint8_t>(c), true).CodePoint);
  return s;
}

class OptionsEndToEnd : public TmuxFixture {
 protected:
  // Held shorter than the 200 ms pace of the arrows, so an arrow steps once.
  void Click(int column, int row) { TmuxFixture::Click(column, row, 60, 250); }
  // The indentation stepped to `spaces` with the arrows; a loaded machine
  // may hold a click past the pace and step twice, so each step is read
  // back and the other arrow mends an overshoot.
  bool SetIndentation(int spaces) {
    for (int tries = 0; tries < 12; ++tries) {
      const std::string row = Row(20);
      const size_t arrow = row.find("Spazi di rientro:");
      if (arrow == std::string::npos) return false;
      const int now = std::atoi(row.c_str() + row.find_first_of("0123456789", arrow));
      if (now == spaces) return true;
      Click(now < spaces ? 52 : 45, 20);
    }
    return false;
  }
};

TEST_F(OptionsEndToEnd, SavedChoicesComeBackAtTheNextStartAndWithD) {
  const fs::path bin = Dir / "bin", dict = Dir / "dict", work = Dir / "work";
  for (const fs::path& d : {bin, dict, work}) fs::create_directory(d);
  const fs::path program = bin / "quorlin";
  fs::copy_file(QUORLIN_BINARY, program);
  fs::permissions(program, fs::perms(0755));
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD", dict / "TPASCAL7.WRD");
  fs::copy_file(QUORLIN_SOURCE_DIR "/data/BASM.WRD", bin / "BASM.WRD");   // the saved "BASM.WRD" is found beside the program
  const std::string dictionary = (dict / "TPASCAL7.WRD").string();
  const std::string before = ReadFile(program);

  Start(program, work);
  ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();
  Click(40, 19);   // the Pascal dictionary's field
  Keys("Escape");
  Pause(150);
  Literal(dictionary);
  Keys("Enter");
  ASSERT_TRUE(WaitForRow(19, dictionary.substr(dictionary.size() - 20))) << Screen();

  Click(20, 4);    // "Opzioni"
  ASSERT_TRUE(WaitForRow(10, "Formato Parole Riservate")) << Screen();
  Click(18, 13);   // reserved words: MAIUSCOLO
  Click(55, 15);   // identifiers: Ignora
  ASSERT_TRUE(SetIndentation(4)) << Screen();
  Click(35, 21);   // divider off
  Click(35, 22);   // "Mantieni commenti" on
  ASSERT_TRUE(WaitForRow(22, Picture("\xD2\xB9") + " Mantieni commenti")) << Screen();
  Click(60, 19);   // "Salva Opzioni"
  // Saved once the program file has changed; no error window meanwhile.
  for (int waited = 0; waited < 5000 && ReadFile(program) == before; waited += 50) Pause(50);
  EXPECT_EQ(Screen().find("Errore"), std::string::npos) << Screen();
  Click(50, 4);    // "Exit"
  EXPECT_EQ(0, WaitForExit());

  // Only the saved block changed, in place, with its layout, and the flag
  // of the second block behind its magic.
  const std::string after = ReadFile(program);
  ASSERT_EQ(before.size(), after.size());
  const size_t name = after.find(dictionary);
  ASSERT_NE(name, std::string::npos);
  const size_t block = name - 1;
  EXPECT_EQ(dictionary.size(), static_cast<unsigned char>(after[block]));
  EXPECT_EQ(std::string("\1\3\4\0", 4), after.substr(block + 512, 4));
  const size_t flag = after.find(std::string("QRL\1\1", 5));
  ASSERT_NE(flag, std::string::npos);
  EXPECT_EQ(std::string("QRL\1\0", 5), before.substr(flag, 5));
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) {
      EXPECT_TRUE((i >= block && i < block + 516) || i == flag + 4) << "byte " << i;
    }
  }
  EXPECT_EQ(fs::perms(0755), fs::status(program).permissions() & fs::perms::mask);
  EXPECT_EQ(2, std::distance(fs::directory_iterator(bin), fs::directory_iterator{})) << "a copy was left";

  // A new start shows the saved choices.
  Start(program, work);
  ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();
  EXPECT_TRUE(WaitForRow(19, dictionary.substr(0, 20))) << Screen();
  Click(20, 4);
  ASSERT_TRUE(WaitForRow(10, "Formato Parole Riservate")) << Screen();
  const std::string marked = Picture("\xDD\xF7");
  for (int row = 12; row <= 15; ++row) {
    const std::string line = Row(row);
    const size_t first = line.find(marked);
    const size_t second = first == std::string::npos ? first : line.find(marked, first + 1);
    EXPECT_EQ(row == 13 || row == 15, first != std::string::npos) << row << "\n" << Screen();
    EXPECT_EQ(std::string::npos, second) << row;
  }
  EXPECT_NE(Row(13).find(marked + " MAIUSCOLO"), std::string::npos) << Screen();
  EXPECT_NE(Row(15).rfind(marked + " Ignora"), std::string::npos) << Screen();
  EXPECT_NE(Row(20).find(" 4"), std::string::npos) << Screen();
  EXPECT_NE(Row(21).find(Picture("\xCD\xFD") + " Usa divisore"), std::string::npos) << Screen();
  EXPECT_NE(Row(22).find(Picture("\xD2\xB9") + " Mantieni commenti"), std::string::npos) << Screen();
  Click(50, 4);
  EXPECT_EQ(0, WaitForExit());

  // The batch face with -d formats with them, as with the choices spelled
  // out: comments kept.
  const std::string source =
      "program Demo; procedure Step; begin end; var Count: integer; { how many }\r\n"
      "begin count := 1; if count > 0 then begin Step; WriteLn(count) end end.";
  WriteFile(work / "in.pas", source);
  auto batch = [&](const std::string& args) {
    return std::system(("cd '" + work.string() + "' && '" + program.string() + "' " + args + " </dev/null >/dev/null 2>&1").c_str());
  };
  ASSERT_EQ(0, batch("-d -iin.pas -osaved.pas"));
  fs::copy_file(dictionary, work / "TPASCAL7.WRD");
  fs::copy_file(bin / "BASM.WRD", work / "BASM.WRD");
  ASSERT_EQ(0, batch("-k2 -v4 -s4 -p- -c+ -iin.pas -oexplicit.pas"));
  ASSERT_EQ(0, batch("-iin.pas -odefault.pas"));
  EXPECT_EQ(ReadFile(work / "explicit.pas"), ReadFile(work / "saved.pas"));
  EXPECT_NE(std::string::npos, ReadFile(work / "saved.pas").find("{ how many }")) << ReadFile(work / "saved.pas");
  EXPECT_NE(ReadFile(work / "default.pas"), ReadFile(work / "saved.pas"));
}

// The program's file is named at the start of the interactive face: another
// program put in its place afterwards is refused as not the one running
// (named later, the name would lead nowhere: "non trovato").
TEST_F(OptionsEndToEnd, AProgramFileReplacedAfterTheStartIsNotWritten) {
  const fs::path program = Dir / "quorlin";
  fs::copy_file(QUORLIN_BINARY, program);
  fs::permissions(program, fs::perms(0755));
  Start(program, Dir);
  ASSERT_TRUE(WaitForRow(12, "INPUT.PAS")) << Screen();
  const fs::path staged = Dir / "staged";
  fs::copy_file(fs::read_symlink("/proc/self/exe"), staged);
  fs::rename(staged, program);
  const std::string replaced = ReadFile(program);

  Click(20, 4);    // "Opzioni"
  ASSERT_TRUE(WaitForRow(10, "Formato Parole Riservate")) << Screen();
  Click(60, 19);   // "Salva Opzioni"
  EXPECT_TRUE(WaitFor("Il file del programma non \xC3\xA8 quello in uso.")) << Screen();
  Keys("M-x");
  EXPECT_EQ(0, WaitForExit());
  EXPECT_EQ(replaced, ReadFile(program));
}

}  // namespace
