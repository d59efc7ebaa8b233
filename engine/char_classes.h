// The four character classes shared by the scanner, the case rules and the
// layout rules, and the ASCII-only case conversions.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorlin {

enum CharClassBit : uint8_t {
  WhiteSpaceBit = 1,
  IdentifierBit = 2,
  SeparatorBit = 4,
  SpacedOperatorBit = 8,
  // "{", "(" and "/": the characters an ordinary comment can begin with.
  CommentStartBit = 16,
  // What ends an operator run: a word's, a blank's, a string's or a
  // directive's first character, or ";".
  OperatorEndBit = 32,
  // The operator characters the scanner spaces or counts.
  OperatorRuleBit = 64,
  // "^" and "#", which may begin control characters.
  ControlLeadBit = 128,
};

constexpr std::array<uint8_t, 256> MakeCharClasses() {
  std::array<uint8_t, 256> t{};
  for (unsigned char c : std::string_view("\t\n\r ")) t[c] |= WhiteSpaceBit;
  for (int c = '0'; c <= '9'; ++c) t[c] |= IdentifierBit;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= IdentifierBit;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= IdentifierBit;
  for (unsigned char c : std::string_view("#$@^_")) t[c] |= IdentifierBit;
  for (unsigned char c : std::string_view(",.;")) t[c] |= SeparatorBit;
  for (unsigned char c : std::string_view("*+,-/=[")) t[c] |= SpacedOperatorBit;
  for (unsigned char c : std::string_view("{(/")) t[c] |= CommentStartBit;
  for (int c = 0; c < 256; ++c)
    if (t[c] & (IdentifierBit | WhiteSpaceBit)) t[c] |= OperatorEndBit;
  for (unsigned char c : std::string_view("{'\";")) t[c] |= OperatorEndBit;
  for (unsigned char c : std::string_view("()<>,[+-/*=")) t[c] |= OperatorRuleBit;
  for (unsigned char c : std::string_view("^#")) t[c] |= ControlLeadBit;
  return t;
}
inline constexpr std::array<uint8_t, 256> CharClasses = MakeCharClasses();

// Sixteen set bytes, then sixteen zeros: from 16 - n on, a mask of n bytes.
inline constexpr uint8_t WordMasks[32] = {255, 255, 255, 255, 255, 255, 255, 255,
                                          255, 255, 255, 255, 255, 255, 255, 255};

constexpr bool IsWhiteSpace(uint8_t c) { return CharClasses[c] & WhiteSpaceBit; }
constexpr bool IsIdentifierChar(uint8_t c) { return CharClasses[c] & IdentifierBit; }
constexpr bool IsSeparator(uint8_t c) { return CharClasses[c] & SeparatorBit; }
constexpr bool IsSpacedOperator(uint8_t c) { return CharClasses[c] & SpacedOperatorBit; }
constexpr bool MayOpenComment(uint8_t c) { return CharClasses[c] & CommentStartBit; }

constexpr uint8_t UpperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
constexpr std::array<uint8_t, 256> MakeUpperTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = UpperAscii(static_cast<uint8_t>(c));
  return t;
}
inline constexpr std::array<uint8_t, 256> UpperTable = MakeUpperTable();
constexpr uint8_t LowerAscii(uint8_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The same conversions on eight bytes at once.
constexpr uint64_t EightBytes(uint8_t c) { return 0x0101010101010101ull * c; }
constexpr uint64_t UpperEight(uint64_t x) {
  const uint64_t h = x & EightBytes(0x7F);
  const uint64_t small = (h + EightBytes(0x80 - 'a')) & ~(h + EightBytes(0x80 - 'z' - 1)) & ~x & EightBytes(0x80);
  return x ^ (small >> 2);
}
constexpr uint64_t LowerEight(uint64_t x) {
  const uint64_t h = x & EightBytes(0x7F);
  const uint64_t capital = (h + EightBytes(0x80 - 'A')) & ~(h + EightBytes(0x80 - 'Z' - 1)) & ~x & EightBytes(0x80);
  return x ^ (capital >> 2);
}
// The first k (1 to 8) bytes of a word loaded from memory, the rest zeros.
inline uint64_t FirstBytes(uint64_t x, size_t k) {
  if (k >= 8) return x;
  if constexpr (std::endian::native == std::endian::little) {
    return x & ((uint64_t{1} << (8 * k)) - 1);
  } else {
    return x & ~(~uint64_t{0} >> (8 * k));
  }
}

// dst := the n bytes at src converted, eight at a time: both buffers must
// hold n rounded up to a multiple of eight, and eight at least. The first
// and the last group of eight converted (zeros past the word; last 0 for a
// word of at most eight) are given back, for the word hash.
template <uint64_t (*Convert)(uint64_t)>
inline void ConvertEights(char* dst, const char* src, size_t n, uint64_t& first, uint64_t& last) {
  uint64_t x;
  std::memcpy(&x, src, 8);
  x = Convert(x);
  std::memcpy(dst, &x, 8);
  if (n <= 8) {
    first = n ? FirstBytes(x, n) : 0;
    last = 0;
    return;
  }
  first = x;
  for (size_t i = 8; i < n; i += 8) {
    std::memcpy(&x, src + i, 8);
    x = Convert(x);
    std::memcpy(dst + i, &x, 8);
  }
  last = FirstBytes(x, n - ((n - 1) & ~size_t{7}));
}
template <uint64_t (*Convert)(uint64_t)>
inline void ConvertEights(char* dst, const char* src, size_t n) {
  uint64_t first, last;
  ConvertEights<Convert>(dst, src, n, first, last);
}

// The same for a word of at most sixteen bytes, all at once: src may be read
// and dst written sixteen bytes at a time. first and last as above.
template <bool Upper>
inline void ConvertSixteen(char* dst, const char* src, size_t n, uint64_t& first, uint64_t& last) {
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  // The letters to change, by one signed compare: they move to -128 and on.
  const __m128i shifted = _mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(128 - (Upper ? 'a' : 'A'))));
  const __m128i letters = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 26)));
  const __m128i y = _mm_xor_si128(x, _mm_and_si128(letters, _mm_set1_epi8(0x20)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), y);
  // Zeros past the word: the mask's first n bytes are set.
  const __m128i kept = _mm_and_si128(y, _mm_loadu_si128(reinterpret_cast<const __m128i*>(WordMasks + 16 - n)));
  first = static_cast<uint64_t>(_mm_cvtsi128_si64(kept));
  last = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(kept, kept)));
#else
  ConvertEights<Upper ? UpperEight : LowerEight>(dst, src, n, first, last);
#endif
}

// A set byte at 1, zeros around it: from 1 - i on, a mask of byte i.
inline constexpr uint8_t ByteMasks[17] = {0, 255};

// dst := the upper-cased word at upper in lower case but its first letter,
// or its second byte after a first that is none, which stay as they are:
// sixteen bytes read and written.
inline void StandardizeSixteen(char* dst, const char* upper) {
  const size_t kept = static_cast<uint8_t>(upper[0] - 'A') < 26 ? 0 : 1;
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper));
  const __m128i letters =
      _mm_cmplt_epi8(_mm_add_epi8(y, _mm_set1_epi8(static_cast<char>(128 - 'A'))), _mm_set1_epi8(-128 + 26));
  const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ByteMasks + 1 - kept));
  const __m128i flip = _mm_andnot_si128(keep, _mm_and_si128(letters, _mm_set1_epi8(0x20)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_xor_si128(y, flip));
#else
  for (size_t i = 0; i < 16; ++i)
    dst[i] = static_cast<char>(i == kept ? upper[i] : LowerAscii(static_cast<uint8_t>(upper[i])));
#endif
}

std::string UpperCaseAscii(std::string_view s);
std::string LowerCaseAscii(std::string_view s);
// In-place forms: no allocation once the string has room.
void MakeUpperCaseAscii(std::string& s);
void MakeLowerCaseAscii(std::string& s);

}  // namespace quorlin
