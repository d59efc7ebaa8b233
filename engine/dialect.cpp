#include "engine/dialect.h"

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

}  // namespace

DialectCode DetectDialect(std::string_view s, std::string_view name) {
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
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
      ++i;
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
