/*
 * Converts between bytes of code page 437, Unicode code points and UTF-8. Both string converters
 * look each byte up with Cp437ToUnicode and let AppendUtf8 encode the result; DecodeUtf8 goes the
 * other way, one character per call.
 */
#include "platform/cp437.h"

#include "platform/glyph_map.h"

namespace quorlin {

// Appends one to four bytes by the size of cp: U+2591 becomes E2 96 91. Surrogates and values past
// U+10FFFF are not checked for here.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  // A lower bound, since each input byte yields at least one; others make the string grow.
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string Cp437TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Kept as control characters; Cp437ToUtf8 sends these three through the map as well.
    if (c == '\t' || c == '\n' || c == '\r') {
      out.push_back(c);
    } else {
      AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
    }
  }
  return out;
}

// The length of the well-formed UTF-8 character at the start of text, with
// its code point; 0 for a byte that does not start one. Overlong forms,
// surrogates and code points past U+10FFFF are not characters.
size_t DecodeUtf8(std::string_view text, char32_t& codePoint) {
  // text must not be empty: byte(0) is read before the size is checked.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length;
  char32_t least;
  // C0 and C1 could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  // E0 80 80 gives 0, below least; F4 90 80 80 gives 0x110000. codePoint is already overwritten
  // when this returns 0.
  if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}


}  // namespace quorlin
