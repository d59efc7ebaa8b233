#include "engine/dialect.h"

#include <bit>
#include <cstring>

#include "engine/char_classes.h"

namespace quorlin {

namespace {

bool HasExtension(std::string_view name, std::string_view ext) {
  if (name.size() <= ext.size()) return false;
  const std::string_view tail = name.substr(name.size() - ext.size());
  for (size_t i = 0; i < ext.size(); ++i)
    if (UpperAscii(static_cast<uint8_t>(tail[i])) != UpperAscii(static_cast<uint8_t>(ext[i]))) return false;
  return name[name.size() - ext.size() - 1] == '.';
}

// The directive's text after "{$" or "(*$": MODE and its word, if it is one.
bool ModeWord(std::string_view text, std::string_view& word) {
  size_t i = 0;
  const auto upperAt = [&](size_t k) { return k < text.size() ? UpperAscii(static_cast<uint8_t>(text[k])) : 0; };
  for (char c : std::string_view("MODE"))
    if (upperAt(i++) != static_cast<uint8_t>(c)) return false;
  if (i >= text.size() || !IsWhiteSpace(static_cast<uint8_t>(text[i]))) return false;
  while (i < text.size() && IsWhiteSpace(static_cast<uint8_t>(text[i]))) ++i;
  size_t end = i;
  while (end < text.size() && IsIdentifierChar(static_cast<uint8_t>(text[end]))) ++end;
  word = text.substr(i, end - i);
  return true;
}

bool SameUpper(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (UpperAscii(static_cast<uint8_t>(word[i])) != static_cast<uint8_t>(upper[i])) return false;
  return true;
}

constexpr bool IsMark(char c) { return c == '{' || c == '(' || c == '/' || c == '\'' || c == '"'; }

// The first byte from i on that may open a directive, a comment or a
// string: most of a source is none, so it is passed sixteen bytes at a time.
size_t NextMark(std::string_view s, size_t i) {
  const size_t n = s.size();
#if defined(__SSE2__)
  const __m128i brace = _mm_set1_epi8('{'), paren = _mm_set1_epi8('('), slash = _mm_set1_epi8('/');
  const __m128i quote = _mm_set1_epi8('\''), dquote = _mm_set1_epi8('"');
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, brace), _mm_cmpeq_epi8(x, paren)),
        _mm_or_si128(_mm_cmpeq_epi8(x, slash), _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, dquote))));
    if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit))) return i + std::countr_zero(mask);
  }
#endif
  while (i < n && !IsMark(s[i])) ++i;
  return i;
}

// Where the text's last "$MODE", in any case, stands, or npos. A directive
// that names a mode holds one, so the scan for the first such directive
// stops past it, and most texts, which have none, need no scan at all.
size_t LastModeMark(std::string_view s) {
  size_t last = std::string_view::npos;
  for (size_t i = s.find('$'); i != std::string_view::npos; i = s.find('$', i + 1))
    if (s.size() - i >= 5 && SameUpper(s.substr(i + 1, 4), "MODE")) last = i;
  return last;
}

}  // namespace

DialectCode DetectDialect(std::string_view s, std::string_view name) {
  const size_t last = LastModeMark(s);
  const size_t n = last == std::string_view::npos ? 0 : s.size();
  for (size_t i = 0; i < n && i <= last;) {
    const char c = s[i];
    const char next = i + 1 < n ? s[i + 1] : 0;
    size_t close = std::string_view::npos, body = 0;
    if (c == '{') {
      close = s.find('}', i + 1);
      body = i + 1;
    } else if (c == '(' && next == '*') {
      close = s.find("*)", i + 2);
      body = i + 2;
    } else if (c == '/' && next == '/') {
      const size_t end = s.find('\n', i);
      i = end == std::string_view::npos ? n : end;
      continue;
    } else if (c == '\'' || c == '"') {
      const size_t end = s.find(c, i + 1);
      i = end == std::string_view::npos ? n : end + 1;
      continue;
    } else {
      i = NextMark(s, i + 1);
      continue;
    }
    const size_t end = close == std::string_view::npos ? n : close;
    std::string_view word;
    if (body < n && s[body] == '$' && ModeWord(s.substr(body + 1, end - body - 1), word)) {
      if (SameUpper(word, "OBJFPC")) return DialectObjFpc;
      if (SameUpper(word, "DELPHI") || SameUpper(word, "DELPHIUNICODE")) return DialectDelphi;
      return DialectTp;
    }
    i = end + 1;
  }
  return HasExtension(name, "dpr") || HasExtension(name, "dpk") ? DialectDelphi : DialectTp;
}

}  // namespace quorlin
