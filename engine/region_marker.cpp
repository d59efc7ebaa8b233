/*
 * Takes off the comment's opener and closer, then reads the rest from left to right: name, colon,
 * state word, with spaces or tabs allowed around each. The first mismatch gives None.
 */
#include "engine/region_marker.h"

namespace quorlin {

namespace {

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// The word `lower` at p, in any letter case.
bool WordAt(const uint8_t* p, const uint8_t* end, const char* lower) {
  // Setting bit 0x20 turns a capital into its small letter, so `lower` must be in small letters.
  for (; *lower; ++p, ++lower)
    if (p >= end || (*p | 0x20) != static_cast<uint8_t>(*lower)) return false;
  return true;
}

}  // namespace

RegionMark RegionMarkAt(const uint8_t* src, int32_t pos, int32_t end) {
  const uint8_t* p = src + pos;
  const uint8_t* e = src + end;
  // The text between the opener and the closer.
  if (p[0] == '{') {
    if (end - pos < 2 || e[-1] != '}') return RegionMark::None;
    p += 1;
    e -= 1;
  } else if (p[0] == '(' && p[1] == '*') {
    // At least four bytes, or the one star of "(*)" would count for both opener and closer.
    if (end - pos < 4 || e[-1] != ')' || e[-2] != '*') return RegionMark::None;
    p += 2;
    e -= 2;
  } else if (p[0] == '/' && p[1] == '/') {
    p += 2;
  } else {
    return RegionMark::None;
  }
  while (p < e && IsBlank(*p)) ++p;
  if (!WordAt(p, e, "quorlin")) return RegionMark::None;
  p += 7;
  while (p < e && IsBlank(*p)) ++p;
  if (p >= e || *p != ':') return RegionMark::None;
  ++p;
  while (p < e && IsBlank(*p)) ++p;
  RegionMark mark = RegionMark::None;
  if (WordAt(p, e, "off")) {
    mark = RegionMark::Off;
    p += 3;
  } else if (WordAt(p, e, "on")) {
    mark = RegionMark::On;
    p += 2;
  }
  while (p < e && IsBlank(*p)) ++p;
  // Text left over voids the mark: "offset" passes as "off", but p stops at "set", short of e.
  return p == e ? mark : RegionMark::None;
}

}  // namespace quorlin
