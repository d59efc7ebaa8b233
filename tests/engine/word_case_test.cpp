// Word case rules: reserved words after KeywordCase, identifiers after
// IdentifierCase, everything else as scanned; one progress report per word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/char_classes.h"
#include "engine_test_util.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;

// The earlier tests hand words straight to ApplyWordCase, with the two case settings and sometimes
// a small dictionary set up first, and compare the spelling that comes back. Later ones load a
// source text and let the scanner supply the words, checking WordOut or the positions collected in
// ProgressAt. Dictionary lookup decides which setting governs a word, so a test that needs
// reserved words must load them before it respells anything.
struct CaseRow {
  std::string word;
  std::string result;
};

// ApplyWordCase changes its argument in place, so each row works on a copy and the original word
// stays available for the failure message.
void ExpectRespelled(TestFormatter& f, const std::vector<CaseRow>& rows, const std::string& what) {
  for (const auto& r : rows) {
    std::string w = r.word;
    f.ApplyWordCase(w);
    EXPECT_EQ(w, r.result) << what << ": '" << r.word << "'";
  }
}

TEST(WordCase, AsciiConversionsLeaveOtherBytes) {
  const std::string all = "azAZ09_#$@^{}\x80\x84\x8E\x9A\xE1\xFF";
  EXPECT_EQ(UpperCaseAscii(all), "AZAZ09_#$@^{}\x80\x84\x8E\x9A\xE1\xFF");
  EXPECT_EQ(LowerCaseAscii(all), "azaz09_#$@^{}\x80\x84\x8E\x9A\xE1\xFF");
  EXPECT_EQ(UpperCaseAscii(""), "");
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  const std::string up = UpperCaseAscii(every), low = LowerCaseAscii(every);
  // All 256 byte values are tried, including 0 and those from 128 up; the casts to uint8_t keep
  // the high ones from comparing as negative where char is signed.
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(static_cast<uint8_t>(up[c]), c >= 'a' && c <= 'z' ? c - 32 : c) << c;
    EXPECT_EQ(static_cast<uint8_t>(low[c]), c >= 'A' && c <= 'Z' ? c + 32 : c) << c;
  }
}

TEST(WordCase, StandardizedIdentifiers) {
  TestFormatter f;  // no dictionary words
  f.IdentifierCase = 0;
  // Setting 0 puts the first character in upper case and the rest in lower case; if the first is
  // not a letter, the second is raised instead, as in "_count" to "_Count". In "__x" neither of
  // the first two is a letter, so the x stays small. The literal "a\x84" "B" is split because the
  // hex escape would otherwise take the B as a further digit.
  ExpectRespelled(f,
                  {
                      {"WRITELN", "Writeln"},
                      {"myVar", "Myvar"},
                      {"i", "I"},
                      {"_count", "_Count"},
                      {"@proc", "@Proc"},
                      {"$ff", "$Ff"},
                      {"1e5", "1E5"},
                      {"#13", "#13"},
                      {"123", "123"},
                      {"_", "_"},  // one character that is not a letter stays
                      {"__x", "__x"},
                      {"^m", "^M"},
                      {"a\x84" "B", "A\x84" "b"},
                      {"", ""},
                  },
                  "standardized");
}

TEST(WordCase, IdentifierSettings) {
  // From 3 upwards the identifier stays as written; 200 stands for values far outside the usual
  // range.
  const std::vector<std::pair<int, std::string>> settings = {
      {1, "MYVAR_1"}, {2, "myvar_1"}, {3, "myVar_1"}, {4, "myVar_1"}, {200, "myVar_1"},
  };
  for (const auto& [setting, result] : settings) {
    TestFormatter f;
    f.IdentifierCase = static_cast<uint8_t>(setting);
    ExpectRespelled(f, {{"myVar_1", result}}, "IdentifierCase " + std::to_string(setting));
  }
}

TEST(WordCase, KeywordSettings) {
  TempDir dir;
  // The three results belong to the inputs "begin", "bEgIn" and "BEGIN", in that order. Setting 0
  // takes the dictionary's spelling, and from 3 upwards the word is left alone.
  const std::vector<std::pair<int, std::vector<std::string>>> settings = {
      {0, {"Begin", "Begin", "Begin"}},
      {1, {"BEGIN", "BEGIN", "BEGIN"}},
      {2, {"begin", "begin", "begin"}},
      {3, {"begin", "bEgIn", "BEGIN"}},
      {9, {"begin", "bEgIn", "BEGIN"}},
  };
  for (const auto& [setting, results] : settings) {
    TestFormatter f;
    LoadWords(f, dir, {"Begin", "End"});
    f.KeywordCase = static_cast<uint8_t>(setting);
    f.IdentifierCase = 1;  // must not touch dictionary words
    ExpectRespelled(f, {{"begin", results[0]}, {"bEgIn", results[1]}, {"BEGIN", results[2]}},
                    "KeywordCase " + std::to_string(setting));
  }
}

TEST(WordCase, DictionaryWordsAreRespelledWhole) {
  TempDir dir;
  TestFormatter f;
  // Neither spelling follows from a rule about first letters, so the results must come from the
  // dictionary entry itself. "Writelnx" shows that a word which merely begins like an entry does
  // not match it.
  LoadWords(f, dir, {"inLine", "WriteLn"});
  f.KeywordCase = 0;
  ExpectRespelled(f, {{"INLINE", "inLine"}, {"writeln", "WriteLn"}, {"Writelnx", "Writelnx"}}, "dictionary spelling");
}

TEST(WordCase, OtherWordsAreWrittenAsScanned) {
  TempDir dir;
  for (int keyword = 0; keyword < 4; ++keyword) {
    for (int identifier = 0; identifier < 4; ++identifier) {
      TestFormatter f;
      LoadWords(f, dir, {"Begin"});
      f.KeywordCase = static_cast<uint8_t>(keyword);
      f.IdentifierCase = static_cast<uint8_t>(identifier);
      // None of these words is in the dictionary or starts like an identifier, so all sixteen
      // pairs of settings must leave them alone, letters inside strings and directives included.
      ExpectRespelled(f,
                      {{"'abc'", "'abc'"}, {"{$i+}", "{$i+}"}, {"(*$r-*)", "(*$r-*)"}, {":= ", ":= "},
                       {"\x8E\x84", "\x8E\x84"}, {"\"Hi\"", "\"Hi\""}},
                      "settings " + std::to_string(keyword) + "/" + std::to_string(identifier));
    }
  }
}

TEST(WordCase, DirectiveInTheDictionaryIsAReservedWord) {
  TempDir dir;
  TestFormatter f;
  // Being listed is enough: the entry makes KeywordCase apply to a directive that would otherwise
  // be written as scanned.
  LoadWords(f, dir, {"{$I+}"});
  f.KeywordCase = 0;
  ExpectRespelled(f, {{"{$i+}", "{$I+}"}}, "dictionary spelling");
  f.KeywordCase = 2;
  ExpectRespelled(f, {{"{$I+}", "{$i+}"}}, "lower case");
}

TEST(WordCase, UnchangedSettingsKeepEveryWord) {
  TempDir dir;
  TestFormatter f;
  LoadWords(f, dir, {"BEGIN", "END"});
  f.KeywordCase = 3;
  f.IdentifierCase = 3;
  LoadSource(f, "bEgIn wRiTeLn('X'); eNd.");
  std::vector<std::string> out;
  // The end is tested after each scan, so the final "." is collected and the loop stops without
  // adding an empty word.
  do {
    f.ScanWord();
    out.push_back(f.WordOut);
  } while (!f.AtEndOfSource());
  // The opening parenthesis comes out with a blank after it, which is the scanner's doing and not
  // a case rule.
  EXPECT_EQ(Join(out), Join({"bEgIn", "wRiTeLn", "( ", "'X'", ")", ";", "eNd", "."}));
}

TEST(WordCase, ProgressOnceAtEachPosition) {
  TestFormatter f;
  LoadSource(f, "x y");
  std::string w = "x";
  f.ApplyWordCase(w);
  EXPECT_EQ(f.ProgressAt, std::vector<int32_t>{0});
  w.clear();
  f.ApplyWordCase(w);  // the position has not moved
  EXPECT_EQ(f.ProgressAt, std::vector<int32_t>{0});
  // Moving ReadPos by hand stands in for scanning on; an empty word at a new position is reported
  // too.
  f.ReadPos = 2;
  f.ApplyWordCase(w);
  EXPECT_EQ(f.ProgressAt, (std::vector<int32_t>{0, 2}));
}

TEST(WordCase, ProgressForEveryScanLookAheadAndTheEmptyEndWord) {
  TestFormatter f;
  // The text has 24 characters: "a" ends at 1, "b" at 15, and the last comment with its trailing
  // blank at 24.
  LoadSource(f, "a { comment } b (* c *) ");
  f.ScanWord();  // a
  EXPECT_EQ(f.ProgressAt, std::vector<int32_t>{1});
  f.ScanWord();  // b: the comment before it is no word
  EXPECT_EQ(f.ProgressAt, (std::vector<int32_t>{1, 15}));
  f.PeekWord();  // the empty word after the last comment
  EXPECT_EQ(f.ProgressAt, (std::vector<int32_t>{1, 15, 24}));
  // Looking again and scanning that word report no position anew.
  f.PeekChar();
  f.ScanWord();
  EXPECT_EQ(f.CurWord, "");
  EXPECT_EQ(f.ProgressAt, (std::vector<int32_t>{1, 15, 24}));
  EXPECT_EQ(f.OddProgressKinds, 0);
}

TEST(WordCase, ProgressGoesBackWithTheRulesThatLookAhead) {
  TestFormatter f;
  LoadSource(f, "a b");
  OutputCapture out(f);
  f.ScanWord();
  f.PeekWord();
  f.DispatchWord();  // dispatched at the position before the look-ahead
  // Position 1 appears twice because a report is held back only when it would repeat the latest
  // position, not an earlier one.
  EXPECT_EQ(f.ProgressAt, (std::vector<int32_t>{1, 3, 1}));
}

}  // namespace

namespace {

using namespace quorlin;
using namespace quorlin::test;

// Words longer than the scanner's fixed word buffer take every case rule whole.
TEST(WordCase, LongScannedWordsRespelledWhole) {
  // The loop adds six characters at a time to the first two and stops at 704.
  std::string word = "xY";
  while (word.size() < 700) word += "aBcD_9";
  const struct {
    uint8_t identifierCase;
    std::string want;
  } cases[] = {
      {0, "X" + LowerCaseAscii(word.substr(1))},
      {1, UpperCaseAscii(word)},
      {2, LowerCaseAscii(word)},
      {3, word},
  };
  for (const auto& c : cases) {
    TestFormatter f;
    f.IdentifierCase = c.identifierCase;
    // The word stands twice so that after two scans both PrevWord and CurWord hold a long one.
    LoadSource(f, word + " " + word);
    f.ScanWord();
    f.ScanWord();
    EXPECT_EQ(f.WordOut, c.want) << int(c.identifierCase);
    EXPECT_EQ(f.CurWordUpper, UpperCaseAscii(word));
    // Only WordOut takes the chosen case; PrevWord and CurWord keep the spelling of the source
    // under every setting.
    EXPECT_EQ(f.PrevWord, word);
    EXPECT_EQ(f.CurWord, word);
  }
}

}  // namespace
