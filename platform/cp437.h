// Code page 437 text as UTF-8 (the glyphs of platform/glyph_map): every
// byte has a visible glyph, so no byte of a file reaches a terminal as a control.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlin {

void AppendUtf8(std::string& out, char32_t cp);
// The length of the well-formed UTF-8 character at the start of text, with
// its code point; 0 for a byte that does not start one. Overlong forms,
// surrogates and code points past U+10FFFF are not characters.
size_t DecodeUtf8(std::string_view text, char32_t& codePoint);
// Text for a terminal or a log: printable glyphs for every byte.
std::string Cp437ToUtf8(std::string_view text);
// The same, but TAB, LF and CR stay themselves (plain text on standard error).
std::string Cp437TextToUtf8(std::string_view text);

}  // namespace quorlin
