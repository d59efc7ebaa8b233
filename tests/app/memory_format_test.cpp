// The memory entry's safety check follows the layout's choice of comments:
// with comments kept, an output that lost or changed one is refused, and
// what the engine writes passes.
#include <gtest/gtest.h>

#include <string>

#include "app/memory_format.h"
#include "app/settings.h"

namespace quorlin {
namespace {

const std::string Source =
    "{ Counts. }\r\n"
    "program Demo; { the demo }\r\n"
    "var Count: integer; (* how many *)\r\n"
    "procedure Step; // one step\r\n"
    "begin count := count { so far } + 1 end;\r\n"
    "begin\r\n"
    "  { first }\r\n"
    "  Step;\r\n"
    "  asm mov ax, 1 { one }\r\n"
    "    mov bx, 2 end;\r\n"
    "end. { done }";

FormatSettings WithComments(uint8_t kept) {
  FormatSettings s;
  s.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
  s.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
  s.KeepComments = kept;
  return s;
}

TEST(MemoryFormat, KeptCommentsAreCheckedAsTokens) {
  const FormatSettings kept = WithComments(1);
  WordTables tables;
  std::string reason;
  ASSERT_EQ(0, LoadSharedTables(kept, tables, reason)) << reason;

  const MemoryFormat formatted = FormatInMemory(Source, tables, kept, true);
  ASSERT_EQ("", formatted.Failure);
  for (const char* comment : {"{ Counts. }", "{ the demo }", "(* how many *)", "// one step", "{ so far }",
                              "{ first }", "{ one }", "{ done }"})
    EXPECT_NE(std::string::npos, formatted.Text.find(comment)) << comment << "\n" << formatted.Text;

  // The engine's output, broken on purpose: each is refused with comments
  // kept, and none is a fault where comments are dropped.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = formatted.Text;
    const size_t at = t.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  const std::string broken[] = {
      replaced(" { so far }", ""),
      replaced("{ so far }", "{ So far }"),
      replaced("(* how many *)", "{ how many }"),
      replaced("{ done }", ""),
  };
  for (const std::string& text : broken) {
    EXPECT_EQ(0u, TokenCheckFailure(Source, text, kept).find("il controllo dei simboli ha fermato la scrittura"))
        << text;
    EXPECT_EQ("", TokenCheckFailure(Source, text, WithComments(0))) << text;
  }
  // The lost comment stood on the fifth line of the source.
  EXPECT_NE(std::string::npos, TokenCheckFailure(Source, broken[0], kept).find("alla riga 5 "));

  // Dropping them is the default layout, and passes its own check.
  const MemoryFormat dropped = FormatInMemory(Source, tables, WithComments(0), true);
  EXPECT_EQ("", dropped.Failure);
  EXPECT_EQ(std::string::npos, dropped.Text.find("so far"));
}

}  // namespace
}  // namespace quorlin
