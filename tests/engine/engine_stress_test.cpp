// Pathological sources: the engine stays within its stack, its time and its
// words whatever the nesting.
#include <gtest/gtest.h>

#include <string>

#include "engine/formatter.h"

namespace {

std::string Format(const std::string& source) {
  quorlin::Formatter engine;
  engine.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
  engine.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
  engine.KeywordCase = 3;
  engine.IdentifierCase = 3;
  EXPECT_EQ(0, engine.LoadWordTables());
  std::string out;
  engine.FormatText(source, out);
  EXPECT_EQ(0, engine.Aborted);
  return out;
}

size_t Count(const std::string& s, const std::string& word) {
  size_t n = 0;
  for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at + word.size())) ++n;
  return n;
}

// The deepest nesting a 512 KB source can hold: every level one BEGIN.
TEST(DeepNesting, TheDeepestBeginsThatFitLoseNoWord) {
  const int depth = 524288 / 6;
  std::string source;
  for (int i = 0; i < depth; ++i) source += "begin ";
  const std::string out = Format(source);
  EXPECT_EQ(size_t(depth), Count(out, "begin"));
}

TEST(DeepNesting, BalancedBlocksIfsAndCasesLoseNoWord) {
  std::string source;
  for (int i = 0; i < 10000; ++i) source += "begin if a then case b of 1: ";
  source += "x";
  for (int i = 0; i < 10000; ++i) source += " end end";
  const std::string out = Format(source);
  EXPECT_EQ(10000u, Count(out, "begin"));
  EXPECT_EQ(10000u, Count(out, "if a then"));
  EXPECT_EQ(10000u, Count(out, "case b of"));
  EXPECT_EQ(20000u, Count(out, "end"));
}

// Closing parentheses inside an object type look at the next word once each,
// so a long run of them costs linear time.
TEST(ObjectDeclaration, RunsOfClosingParenthesesAreLinear) {
  std::string source = "type t = object procedure p(a: integer";
  for (int i = 0; i < 100000; ++i) source += ")";
  source += "; end;";
  const std::string out = Format(source);
  EXPECT_EQ(100000u, Count(out, ")"));
}

// A run of control characters is one word however long: each "^[" adds
// its two bytes to the word, it does not copy the word again.
TEST(ControlCharacters, ALongRunOfCaretPairsIsOneWord) {
  std::string run;
  for (int i = 0; i < 100000; ++i) run += "^[";
  const std::string out = Format("s := " + run + "; t := #27" + run + "'x';");
  EXPECT_NE(std::string::npos, out.find(":= " + run + ";")) << out.substr(0, 80);
  EXPECT_NE(std::string::npos, out.find(":= #27" + run + "'x';")) << out.substr(0, 80);
}

}  // namespace
