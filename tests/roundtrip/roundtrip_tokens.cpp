// roundtrip_tokens IN OUT: exit 0 when OUT holds the tokens of IN (apart
// from letter case, ordinary comments and the variant part's last ";";
// with --comments every ordinary comment is a token that must be kept);
// 1 with the first difference on standard output; 3 when the texts differ
// only in tokens that Turbo Pascal 7 does not have (the successors' %1010,
// &17, &end, "**", "><", "+=" ...), which the formatter is not made for;
// 4 when, besides those, only line ends of assembler blocks differ before
// words that --asm-words FILE (the assembler dictionary) does not hold:
// instructions of other processors; 2 on a usage or file error.
// roundtrip_tokens [--comments] --dump FILE lists the tokens of one file.
// --nested-comments reads comments as Free Pascal's objfpc mode does.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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
    case TokenKind::Comment: return "comment";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorlin::roundtrip;
  Comments comments = Comments::Dropped;
  Nesting nesting = Nesting::Flat;
  for (; argc >= 2; ++argv, --argc) {
    if (std::string(argv[1]) == "--comments") {
      comments = Comments::Kept;
    } else if (std::string(argv[1]) == "--nested-comments") {
      nesting = Nesting::Nested;
    } else {
      break;
    }
  }
  if (argc == 3 && std::string(argv[1]) == "--dump") {
    const auto src = ReadFile(argv[2]);
    if (!src) {
      std::fprintf(stderr, "roundtrip_tokens: cannot read %s\n", argv[2]);
      return 2;
    }
    for (const Token& t : Tokenize(*src, Syntax::Successors, comments, nesting))
      std::printf("%zu\t%s\t%s%s\n", t.Line, KindName(t.Kind), t.Key.c_str(),
                  t.DroppableSemicolon ? "\t(droppable)" : "");
    return 0;
  }
  std::vector<std::string> instructionWords;
  const std::vector<std::string>* words = nullptr;
  if (argc == 5 && std::string(argv[1]) == "--asm-words") {
    const auto list = ReadFile(argv[2]);
    if (!list) {
      std::fprintf(stderr, "roundtrip_tokens: cannot read %s\n", argv[2]);
      return 2;
    }
    std::size_t start = 0;
    while (start < list->size()) {
      std::size_t end = list->find('\n', start);
      if (end == std::string::npos) end = list->size();
      std::string w = list->substr(start, end - start);
      if (!w.empty() && w.back() == '\r') w.pop_back();
      for (char& c : w)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (!w.empty()) instructionWords.push_back(std::move(w));
      start = end + 1;
    }
    words = &instructionWords;
    argv += 2;
    argc -= 2;
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: roundtrip_tokens [--comments] [--nested-comments] [--asm-words FILE] IN OUT\n"
                 "       roundtrip_tokens [--comments] [--nested-comments] --dump FILE\n");
    return 2;
  }
  const auto in = ReadFile(argv[1]);
  const auto out = ReadFile(argv[2]);
  if (!in || !out) {
    std::fprintf(stderr, "roundtrip_tokens: cannot read %s\n", !in ? argv[1] : argv[2]);
    return 2;
  }
  const auto inTokens = Tokenize(*in, Syntax::Successors, comments, nesting);
  const auto outTokens = Tokenize(*out, Syntax::Successors, comments, nesting);
  const Difference d = CompareTokens(inTokens, outTokens);
  if (d.Equal) {
    std::printf("equal: %zu tokens, %zu variant-part \";\" dropped, %zu dividers added, %zu replaced\n",
                inTokens.size(), d.DroppedSemicolons, d.AddedDividers, d.ReplacedDividers);
    return 0;
  }
  const auto inTp7 = Tokenize(*in, Syntax::TurboPascal7, comments, nesting);
  const auto outTp7 = Tokenize(*out, Syntax::TurboPascal7, comments, nesting);
  const Difference d7 = CompareTokens(inTp7, outTp7, words);
  if (d7.Equal && d7.ForeignBreaks > 0) {
    Difference first = d7;
    first.Equal = false;
    first.InIndex = d7.ForeignInIndex;
    first.OutIndex = d7.ForeignOutIndex;
    std::printf("only line ends before words that are not instructions of the assembler dictionary differ"
                " (%zu of them); ",
                d7.ForeignBreaks);
    std::fputs(DescribeDifference(first, inTp7, *in, argv[1], outTp7, *out, argv[2]).c_str(), stdout);
    return 4;
  }
  if (d7.Equal) {
    std::fputs("only tokens that Turbo Pascal 7 does not have differ; ", stdout);
    std::fputs(DescribeDifference(d, inTokens, *in, argv[1], outTokens, *out, argv[2]).c_str(), stdout);
    return 3;
  }
  std::fputs(DescribeDifference(d7, inTp7, *in, argv[1], outTp7, *out, argv[2]).c_str(), stdout);
  return 1;
}
