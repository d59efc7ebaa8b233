// The short paths of kept comments, inline in the writes that every text
// of the rules goes through (output.cpp): while no comment waits, the text
// goes out as it comes, and only the end of the last word is noted.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/char_classes.h"
#include "engine/formatter.h"

namespace quorlin {

namespace kept {
inline bool IsLineEnd(uint8_t c) { return c == 10 || c == 13; }
inline bool StartsWithLineEnd(std::string_view s) { return !s.empty() && IsLineEnd(static_cast<uint8_t>(s[0])); }
// The divider line the heading rule writes: "{", 76 "=", "}". Compared in
// one piece: it is written before every heading.
inline constexpr auto DividerEquals = [] {
  std::array<char, 76> a{};
  a.fill('=');
  return a;
}();
inline bool IsDivider(std::string_view s) {
  return s.size() == 78 && s.front() == '{' && s.back() == '}' &&
         std::memcmp(s.data() + 1, DividerEquals.data(), DividerEquals.size()) == 0;
}
}  // namespace kept

inline bool Formatter::TrailingCommentsFollow() {
  if (!kept::IsLineEnd(Data()[trailingFrom_])) return true;
  trailingFrom_ = -1;
  return false;
}

// As Emit, for the text that goes out while nothing waits.
inline void Formatter::PutRaw(std::string_view s) {
  if (s.empty()) return;
  if (IsIdentifierChar(lastWritten_) && IsIdentifierChar(static_cast<uint8_t>(s[0]))) OutputFile->WriteChar(' ');
  OutputFile->WriteText(s);
  lastWritten_ = static_cast<uint8_t>(s.back());
}

inline void Formatter::WriteTextKeepingComments(std::string_view a, std::string_view b, std::string_view c) {
  // The rules write a line end of their own only first in a call, and in a
  // word only after an object's ancestor list.
  if (KeptWriteWaits()) [[unlikely]] return WriteTextWhileCommentsWait(a, b, c);
  if (kept::StartsWithLineEnd(a)) [[unlikely]] return WriteTextFromLineEnd(a, b, c);
  PutRaw(a);
  PutRaw(b);
  PutRaw(c);
  const char* w = WordOut.data();
  if (a.data() == w || b.data() == w || c.data() == w) WordPlaced();
}

inline void Formatter::WriteLineKeepingComments(std::string_view a, std::string_view b) {
  if (KeptWriteWaits() || kept::StartsWithLineEnd(a)) [[unlikely]] {
    return WriteLineWhileCommentsWait(a, b);
  }
  PutRaw(a);
  PutRaw(b);
  const char* w = WordOut.data();
  if (a.data() == w || b.data() == w) {
    WordPlaced();
  } else if (kept::IsDivider(a)) {
    dividerFor_ = ReadPos;
  }
  // The comments after the last word on its source line end the line
  // (mostly the source line ends there too).
  if (trailingFrom_ >= 0 && TrailingCommentsFollow()) [[unlikely]] return EndLineAfterTrailingComments();
  OutputFile->WriteText("\r\n");
  lastWritten_ = 10;
}

}  // namespace quorlin
