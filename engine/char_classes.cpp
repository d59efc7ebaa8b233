/*
 * Converts whole strings by ASCII case: the copying forms run the in-place forms on their own
 * copy, so the length never changes.
 */
#include "engine/char_classes.h"

namespace quorlin {

std::string UpperCaseAscii(std::string_view s) {
  std::string r(s);
  MakeUpperCaseAscii(r);
  return r;
}

std::string LowerCaseAscii(std::string_view s) {
  std::string r(s);
  MakeLowerCaseAscii(r);
  return r;
}

void MakeUpperCaseAscii(std::string& s) {
  for (char& c : s) c = static_cast<char>(UpperAscii(static_cast<uint8_t>(c)));
}

void MakeLowerCaseAscii(std::string& s) {
  // Only 'A' to 'Z' move, by 32: 65 becomes 97, while a byte from 128 up stays as it is.
  for (char& c : s) c = static_cast<char>(LowerAscii(static_cast<uint8_t>(c)));
}

}  // namespace quorlin
