// Every short run of operator characters between two words, formatted by
// the engine, keeps its tokens in both compilers' readings: Turbo Pascal 7
// and its successors read some pairs of characters as one token each, from
// the left, and the layout's blanks must fall where a token ends in both.
// The engine's own safety check must take the output too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/formatter.h"
#include "engine/token_check.h"
#include "pascal_tokens.h"

namespace {

using namespace quorlin;
using namespace quorlin::roundtrip;

std::string Format(const std::string& source) {
  Formatter f;
  std::string out;
  EXPECT_EQ(f.FormatText(source, out), 0) << source;
  return out;
}

std::string OneLine(std::string s) {
  std::erase(s, '\r');
  std::replace(s.begin(), s.end(), '\n', '|');
  return s;
}

TEST(OperatorRuns, KeepTheirTokensInEveryReading) {
  // Every character that begins or ends a pair; no run opens a comment,
  // which would swallow the rest.
  const std::string alphabet = "<>=+-*/:.()";
  std::vector<std::string> runs = {""};
  for (size_t from = 0, length = 1; length <= 4; ++length) {
    const size_t to = runs.size();
    for (size_t i = from; i < to; ++i)
      for (char c : alphabet) runs.push_back(runs[i] + c);
    from = to;
  }
  int failures = 0;
  for (const std::string& run : runs) {
    if (run.find("//") != std::string::npos || run.find("(*") != std::string::npos) continue;
    const std::string source = "begin x := a" + run + "b end.";
    const std::string output = Format(source);
    const std::string shown = run + " -> " + OneLine(output);
    for (const Syntax syntax : {Syntax::TurboPascal7, Syntax::Successors}) {
      const bool same = CompareTokens(Tokenize(source, syntax), Tokenize(output, syntax)).Equal;
      EXPECT_TRUE(same) << shown << (syntax == Syntax::Successors ? " (successors)" : " (Turbo Pascal 7)");
      failures += !same;
    }
    const bool checked = CheckTokens(source, output).Same;
    EXPECT_TRUE(checked) << shown << " (safety check)";
    failures += !checked;
    if (failures > 20) break;  // enough to see the fault
  }
}

}  // namespace
