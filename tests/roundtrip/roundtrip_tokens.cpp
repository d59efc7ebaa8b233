// roundtrip_tokens IN OUT: exit 0 when OUT holds the tokens of IN (apart
// from letter case, ordinary comments and the variant part's last ";");
// 1 with the first difference on standard output; 3 when the texts differ
// only in tokens that Turbo Pascal 7 does not have (the successors' %1010,
// &17, &end, "**", "><", "+=" ...), which the formatter is not made for;
// 2 on a usage or file error.
// roundtrip_tokens --dump FILE lists the tokens of one file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "pascal_tokens.h"

namespace {

std::optional<std::string> ReadFile(const char* name) {
  std::ifstream f(name, std::ios::binary);
  if (!f) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

const char* KindName(quorlin::roundtrip::TokenKind k) {
  using quorlin::roundtrip::TokenKind;
  switch (k) {
    case TokenKind::Word: return "word";
    case TokenKind::Number: return "number";
    case TokenKind::String: return "string";
    case TokenKind::Symbol: return "symbol";
    case TokenKind::Directive: return "directive";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorlin::roundtrip;
  if (argc == 3 && std::string(argv[1]) == "--dump") {
    const auto src = ReadFile(argv[2]);
    if (!src) {
      std::fprintf(stderr, "roundtrip_tokens: cannot read %s\n", argv[2]);
      return 2;
    }
    for (const Token& t : Tokenize(*src))
      std::printf("%zu\t%s\t%s%s\n", t.Line, KindName(t.Kind), t.Key.c_str(),
                  t.DroppableSemicolon ? "\t(droppable)" : "");
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: roundtrip_tokens IN OUT\n       roundtrip_tokens --dump FILE\n");
    return 2;
  }
  const auto in = ReadFile(argv[1]);
  const auto out = ReadFile(argv[2]);
  if (!in || !out) {
    std::fprintf(stderr, "roundtrip_tokens: cannot read %s\n", !in ? argv[1] : argv[2]);
    return 2;
  }
  const auto inTokens = Tokenize(*in);
  const auto outTokens = Tokenize(*out);
  const Difference d = CompareTokens(inTokens, outTokens);
  if (d.Equal) {
    std::printf("equal: %zu tokens, %zu variant-part \";\" dropped\n", inTokens.size(), d.DroppedSemicolons);
    return 0;
  }
  const auto inTp7 = Tokenize(*in, Syntax::TurboPascal7);
  const auto outTp7 = Tokenize(*out, Syntax::TurboPascal7);
  const Difference d7 = CompareTokens(inTp7, outTp7);
  if (d7.Equal) {
    std::fputs("only tokens that Turbo Pascal 7 does not have differ; ", stdout);
    std::fputs(DescribeDifference(d, inTokens, *in, argv[1], outTokens, *out, argv[2]).c_str(), stdout);
    return 3;
  }
  std::fputs(DescribeDifference(d7, inTp7, *in, argv[1], outTp7, *out, argv[2]).c_str(), stdout);
  return 1;
}
