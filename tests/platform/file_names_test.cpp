// File names between the file system's UTF-8 and the program's cells.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_names.h"

namespace quorlin {
namespace {

// The cell 0xFE stands in for a whole well-formed character that has no cell, but for each byte of
// a malformed one. The three bytes of the euro sign give one 0xFE, while the three bytes ED A0 80
// of a surrogate give three.
TEST(FileNames, SystemNamesAsCells) {
  struct Case {
    const char* What;
    std::string Name, Cells;
  } cases[] = {
      {"ASCII", "INPUT.PAS", "INPUT.PAS"},
      {"a letter code page 437 has", "citt\xC3\xA0.pas", "citt\x85.pas"},
      {"pound and degree signs", "\xC2\xA3\xC2\xB0", "\x9C\xF8"},
      {"a box-drawing character", "\xE2\x95\x90", "\xCD"},
      {"the euro sign has no cell", "\xE2\x82\xACuro.pas", "\xFEuro.pas"},
      {"one stand-in per character, wide or not", "\xE6\x97\xA5\xE6\x9C\xAC.pas", "\xFE\xFE.pas"},
      {"a character outside the basic plane", "\xF0\x9F\x98\x80", "\xFE"},
      {"a byte that is not UTF-8", "x\xFFy", "x\xFEy"},
      {"a Latin-1 name", "citt\xE0.pas", "citt\xFE.pas"},
      {"a character cut short", "ab\xC3", "ab\xFE"},
      {"a lead byte without its continuation", "\xC3(", "\xFE("},
      {"an overlong slash", "\xC0\xAF", "\xFE\xFE"},
      {"a surrogate", "\xED\xA0\x80", "\xFE\xFE\xFE"},
      {"control bytes stay, to be shown as their glyphs", "a\x1B" "b", "a\x1B" "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameToCells(c.Name), c.Cells) << c.What;
}

TEST(FileNames, TypedCellsAsSystemNames) {
  struct Case {
    const char* What;
    // A literal is split where a hex digit follows a hex escape: "\xF8C" would be read as one
    // escape, not as the degree sign and a C.
    std::string Cells, Name;
  } cases[] = {
      {"ASCII", "data/My.wrd", "data/My.wrd"},
      {"pound sign", "prezzo\x9C.pas", "prezzo\xC2\xA3.pas"},
      {"degree sign", "\xF8" "C", "\xC2\xB0" "C"},
      {"an accented letter", "citt\x85.pas", "citt\xC3\xA0.pas"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellsToName(c.Cells), c.Name) << c.What;
    // The round trip starts from cells because names cannot promise one: different characters
    // share the cell 0xFE.
    EXPECT_EQ(NameToCells(CellsToName(c.Cells)), c.Cells) << c.What << ": back again";
  }
}

}  // namespace
}  // namespace quorlin
