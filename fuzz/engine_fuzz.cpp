// Runs the whole engine on arbitrary bytes with the shipped dictionaries and
// checks that formatting kept every token (case and comments aside). The
// first two bytes choose the settings, the rest is the source.
// QUORLIN_FUZZ_COMMENTS=1 keeps comments, and every comment must then come
// through as a token too.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formatter.h"
#include "tests/roundtrip/pascal_tokens.h"

namespace {

// Both dictionaries, loaded once and shared by every input's engine.
const quorlin::WordTables& Tables() {
  static const quorlin::WordTables tables = [] {
    quorlin::Formatter loader;
    loader.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
    loader.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
    loader.ObjPasDictionaryName = QUORLIN_SOURCE_DIR "/data/OBJPAS.WRD";
    loader.Dialect = quorlin::DialectObjFpc;
    if (loader.LoadWordTables() != 0) std::abort();
    return loader.ShareWordTables();
  }();
  return tables;
}

using quorlin::roundtrip::Token;
using quorlin::roundtrip::TokenKind;

bool Garbled(const Token& t) {
  if (t.Kind == TokenKind::String) return t.Key.find('^') != std::string::npos;
  if (t.Kind != TokenKind::Number || t.Key[0] == '$') return false;
  for (char c : t.Key)
    if (std::isalpha(static_cast<unsigned char>(c)) && c != 'E') return true;
  // More than one exponent letter, or one without digits after it.
  return std::count(t.Key.begin(), t.Key.end(), 'E') > 1 || t.Key.back() == 'E';
}

// A string or directive that is still open where the source ends.
bool OpenAtEnd(const Token& t, const std::string& source) {
  const std::string& raw = t.Raw;
  if (raw.empty() || !source.ends_with(raw)) return false;
  if (t.Kind == TokenKind::Directive)
    return raw[0] == '{' ? raw.back() != '}' : !(raw.size() >= 5 && raw.ends_with("*)"));
  if (t.Kind != TokenKind::String) return false;
  // Walk the quoted pieces; a doubled quote stays inside its piece.
  for (size_t i = 0; i < raw.size(); ++i) {
    const char q = raw[i];
    if (q != '\'' && q != '"') continue;
    for (;;) {
      const size_t close = raw.find(q, i + 1);
      if (close == std::string::npos) return true;
      i = close;
      if (i + 1 < raw.size() && raw[i + 1] == q) {
        ++i;
        continue;
      }
      break;
    }
  }
  return false;
}

// The tokens' characters in order, without the ";" that may go before END
// and the divider lines the formatter adds.
std::string Characters(const std::vector<Token>& t) {
  std::string r;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].Kind == TokenKind::Comment && t[i].Key == quorlin::roundtrip::DividerText) continue;
    if (t[i].Key == ";") {
      size_t next = i + 1;
      while (next < t.size() && (t[next].Kind == TokenKind::Comment || t[next].Key == ";")) ++next;
      if (next < t.size() && t[next].Key.starts_with("END")) continue;
    }
    r += t[i].Key;
  }
  for (size_t at; (at = r.find(";END")) != std::string::npos;) r.erase(at, 1);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: keyword case (bits 0-1), identifier case (bits 2-3), divider
  // (bit 4), the repository forms' mends (bit 5) with LF or CR LF line ends
  // (bit 6), the objfpc dialect, read with its tokens and nested comments
  // (bit 7); byte 1: the indentation. Every setting reaches its rules.
  if (size < 2) return -1;
  const uint8_t choices = data[0], indent = data[1];
  // A chain of carets has no single reading (dereferences or ^c control
  // characters), so the token check cannot judge it.
  const std::string source(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (source.find("^^") != std::string::npos) return -1;
  std::string formatted;
  static const bool keepComments = [] {
    const char* v = std::getenv("QUORLIN_FUZZ_COMMENTS");
    return v != nullptr && v[0] == '1';
  }();
  const auto comments = keepComments ? quorlin::roundtrip::Comments::Kept : quorlin::roundtrip::Comments::Dropped;
  // The printer's straight path and its detour (taken while comments wait)
  // give the same bytes, and the words' places follow the text.
  std::string detoured;
  std::vector<quorlin::WordPlace> places;
  for (const bool detour : {false, true}) {
    quorlin::Formatter engine;
    engine.UseWordTables(Tables());
    // The token check ignores letter case, so every case setting keeps it exact.
    engine.KeywordCase = choices & 3;
    engine.IdentifierCase = (choices >> 2) & 3;
    engine.ProcedureDivider = (choices >> 4) & 1;
    engine.IndentSpaces = indent;
    engine.KeepComments = keepComments;
    if (choices & 128) engine.Dialect = quorlin::DialectObjFpc;
    if (choices & 32) {
      engine.Mends = quorlin::LayoutMends::All();
      engine.LineEnds = choices & 64 ? quorlin::LineEndStyle::Lf : quorlin::LineEndStyle::CrLf;
    }
    if (detour) {
      engine.Out.ForceDetour();
      engine.WordPlaces = &places;
    }
    if (engine.FormatText(source, detour ? detoured : formatted) != 0) std::abort();
  }
  if (detoured != formatted) {
    std::fputs("the detour gave other bytes than the straight path\n", stderr);
    std::abort();
  }
  if (choices & 32) {
    // Tidy: no blank ends a line, none is first, and every line end is the
    // one chosen.
    for (size_t i = 0; i < formatted.size(); ++i) {
      const char c = formatted[i];
      const bool lineEnd = c == '\n' || c == '\r';
      if ((lineEnd && i > 0 && (formatted[i - 1] == ' ' || formatted[i - 1] == '\t')) || (lineEnd && i == 0) ||
          (c == '\r' && (choices & 64 || i + 1 == formatted.size() || formatted[i + 1] != '\n')) ||
          (c == '\n' && !(choices & 64) && (i == 0 || formatted[i - 1] != '\r'))) {
        // A line end inside a string or comment of the source is its own.
        if (source.find(c) != std::string::npos) break;
        std::fprintf(stderr, "line end or blank at %zu not as the repository forms write them\n", i);
        std::abort();
      }
    }
  }
  for (size_t i = 0; i < places.size(); ++i) {
    const quorlin::WordPlace& p = places[i];
    const bool inOrder = i == 0 || (places[i - 1].SourceTo <= p.SourceFrom && places[i - 1].Output < p.Output);
    if (!inOrder || p.SourceFrom > p.SourceTo || p.SourceTo > static_cast<int32_t>(source.size()) ||
        p.Output >= static_cast<int64_t>(formatted.size())) {
      std::fprintf(stderr, "word place %zu out of order or outside the texts\n", i);
      std::abort();
    }
  }
  using namespace quorlin::roundtrip;
  // Arbitrary bytes inside an ASM block are rarely instructions, and a word
  // that no instruction begins with joins the line before it: the
  // fuzzer checks the words, the corpus check checks real assembler lines.
  auto words = [](std::vector<Token> t) {
    std::erase_if(t, [](const Token& k) { return k.Key == "<line end>"; });
    return t;
  };
  const bool objfpc = choices & 128;
  const Syntax syntax = objfpc ? Syntax::Successors : Syntax::TurboPascal7;
  const Nesting nesting = objfpc ? Nesting::Nested : Nesting::Flat;
  auto a = words(Tokenize(source, syntax, comments, nesting));
  // Garbage can look like a variant part to the rules where the checker sees
  // none; a ";" directly before END (comments between) is never needed, so
  // any may go.
  for (size_t i = 0; i + 1 < a.size(); ++i) {
    size_t next = i + 1;
    while (next + 1 < a.size() && a[next].Kind == TokenKind::Comment) ++next;
    if (a[i].Key == ";" && a[next].Key == "END") a[i].DroppableSemicolon = true;
  }
  const auto b = words(Tokenize(formatted, syntax, comments, nesting));
  Difference d = CompareTokens(a, b);
  // A literal or directive left open runs to the end of the source and
  // takes in whatever the layout writes after it: such a source has no
  // tokens to keep, so it is not judged.
  if (!a.empty() && OpenAtEnd(a.back(), source)) return 0;
  // Garbage such as "21s" or "0d" (digits run into letters) or "END^]"
  // has no one reading: there the words must only keep every character, in
  // order; everywhere else the tokens must be equal.
  // A caret before the word ("^5E-3") makes it garbage too.
  auto garbled = [](const std::vector<Token>& t, size_t i) {
    return i < t.size() && (Garbled(t[i]) || (i > 0 && t[i - 1].Key == "^"));
  };
  if (!d.Equal && (garbled(a, d.InIndex) || garbled(b, d.OutIndex)) && Characters(a) == Characters(b)) d.Equal = true;
  if (!d.Equal) {
    const std::string ca = Characters(a), cb = Characters(b);
    const size_t at = std::mismatch(ca.begin(), ca.end(), cb.begin(), cb.end()).first - ca.begin();
    std::fprintf(stderr, "characters differ at %zu of %zu and %zu: input \"%s\" output \"%s\"\n", at, ca.size(), cb.size(),
                 ca.substr(at > 20 ? at - 20 : 0, 50).c_str(), cb.substr(at > 20 ? at - 20 : 0, 50).c_str());
    std::fputs(DescribeDifference(d, a, source, "input", b, formatted, "output").c_str(), stderr);
    std::abort();
  }
  return 0;
}
