/*
 * Converts between byte offsets and the line and character pairs a client counts, and makes source
 * bytes valid UTF-8 to send. The constructor records in ascending order where each line starts;
 * Offset and Position both look lines up there and use LineEnd to keep line ends out of the
 * character count. Text is walked one decoded character at a time, a malformed byte counting as
 * one character.
 */
#include "app/text_positions.h"

#include <algorithm>

#include "platform/cp437.h"

namespace quorlin {

namespace {

// The length of the character at `at`: its well-formed UTF-8 length, else
// one byte; with its UTF-16 units.
size_t CharacterAt(std::string_view text, size_t at, int& utf16) {
  char32_t cp = 0;
  const size_t n = DecodeUtf8(text.substr(at), cp);
  utf16 = n && cp >= 0x10000 ? 2 : 1;
  // Never 0, so the loops that advance by this length always end.
  return n ? n : 1;
}

}  // namespace

std::string ClientText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    // ASCII first: almost every byte of a Pascal source.
    if (static_cast<uint8_t>(bytes[i]) < 0x80) {
      out.push_back(bytes[i++]);
      continue;
    }
    char32_t cp = 0;
    const size_t n = DecodeUtf8(bytes.substr(i), cp);
    if (n) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out += Cp437ToUtf8(bytes.substr(i, 1));
      ++i;
    }
  }
  return out;
}

TextPositions::TextPositions(std::string_view text, PositionEncoding encoding) : text_(text), encoding_(encoding) {
  starts_.push_back(0);
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF is skipped, so the pair ends one line: "a\r\nb\rc" gives the starts 0, 3
    // and 5.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      starts_.push_back(static_cast<int64_t>(i + 1));
  }
}

int64_t TextPositions::LineEnd(size_t line) const {
  int64_t end = line + 1 < starts_.size() ? starts_[line + 1] : static_cast<int64_t>(text_.size());
  if (end > starts_[line] && text_[end - 1] == '\n') --end;
  if (end > starts_[line] && text_[end - 1] == '\r') --end;
  return end;
}

int64_t TextPositions::Units(int64_t from, int64_t to) const {
  if (encoding_ == PositionEncoding::Utf8) return to - from;
  int64_t units = 0;
  for (size_t i = from; i < static_cast<size_t>(to);) {
    int u = 1;
    i += CharacterAt(text_, i, u);
    units += u;
  }
  return units;
}

int64_t TextPositions::Offset(TextPosition p) const {
  if (p.Line < 0) return 0;
  if (static_cast<size_t>(p.Line) >= starts_.size()) return static_cast<int64_t>(text_.size());
  const size_t line = static_cast<size_t>(p.Line);
  const int64_t end = LineEnd(line);
  int64_t at = starts_[line], units = 0;
  while (at < end) {
    int u = 1;
    const size_t n = CharacterAt(text_, at, u);
    if (encoding_ == PositionEncoding::Utf8) u = static_cast<int>(n);
    // Stops before a character that would pass the target: character 1 inside a two-unit character
    // gives that character's first byte.
    if (units + u > p.Character) break;
    units += u;
    at += static_cast<int64_t>(n);
  }
  return std::min(at, end);
}

TextPosition TextPositions::Position(int64_t offset) const {
  offset = std::clamp<int64_t>(offset, 0, static_cast<int64_t>(text_.size()));
  const size_t line =
      static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin() - 1);
  // An offset between CR and LF stands for the line's end.
  return {static_cast<int64_t>(line), Units(starts_[line], std::min(offset, LineEnd(line)))};
}

}  // namespace quorlin
