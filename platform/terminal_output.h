// Turns the cell screen into the escape sequences that bring a terminal up
// to date, writing only the cells that changed since the last frame. Pure:
// the caller sends the bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace quorlin {

struct ScreenFrame {
  const uint8_t* Cells = nullptr;   // Rows x 160 bytes
  int Rows = StandardScreenRows;
  bool ProgramFont = false;         // the program's own glyphs are loaded
  bool Blinking = true;             // attribute bit 7 blinks (else bright background)
  bool CursorVisible = false;
  bool CursorBlock = false;         // a block, else an underline
  int CursorColumn = 1, CursorRow = 1;
};

// DOS colour number to ANSI colour number: red and blue trade places.
constexpr int AnsiColour(int dosColour) {
  return (dosColour & 8) | ((dosColour & 1) << 2) | (dosColour & 2) | ((dosColour & 4) >> 2);
}

class TerminalOutputWriter {
 public:
  // The terminal's contents are unknown (start, resize, resume): the next
  // frame clears it and draws every cell.
  void Invalidate() {
    Valid_ = false;
    ShownVisible_ = ShownStyle_ = -1;
  }
  // Appends to out what turns the frame shown last into this one; nothing
  // when they are the same.
  void Render(const ScreenFrame& frame, std::string& out);
  static void AppendAttribute(uint8_t attribute, bool blinking, bool inverse, std::string& out);
  static void AppendUtf8(char32_t codePoint, std::string& out);

 private:
  uint8_t Shown_[TextMemorySize] = {};
  int ShownRows_ = 0;
  bool Valid_ = false;
  bool ShownFont_ = false;
  bool ShownBlinking_ = true;
  int ShownVisible_ = -1;   // -1 unknown
  int ShownStyle_ = -1;     // -1 unknown, 1 underline, 2 block
  int ShownCursorColumn_ = 0, ShownCursorRow_ = 0;
};

}  // namespace quorlin
