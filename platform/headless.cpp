#include "platform/headless.h"

#include <algorithm>
#include <cstring>

namespace quorlin {

namespace {
void ClearCells(uint8_t* memory) {
  for (int i = 0; i < TextMemorySize; i += 2) {
    memory[i] = ' ';
    memory[i + 1] = 0x07;
  }
}
}  // namespace

HeadlessPlatform::HeadlessPlatform() { ClearCells(Memory_); }

void HeadlessPlatform::BeginSession() { SessionActive = true; }

void HeadlessPlatform::EndSession() {
  if (SessionActive) ++SessionsEnded;
  SessionActive = false;
}

void HeadlessPlatform::SetTextMode(uint16_t mode) {
  Mode = mode;
  Rows_ = (mode & ModeFont8x8) ? std::clamp(DisplayRows_, StandardScreenRows, MaxScreenRows)
                               : StandardScreenRows;
  ClearCells(Memory_);
  Font = nullptr;
  Blinking = true;
}

void HeadlessPlatform::LoadFont(const uint8_t* glyphs, int) { Font = glyphs; }

bool HeadlessPlatform::ResetMouse() {
  ++MouseResets;
  PointerVisible = false;
  return MouseInstalled_;
}

void HeadlessPlatform::ReadMouse(uint16_t& x, uint16_t& y, uint8_t& buttons) {
  if (!Mouse_.empty()) {
    LastMouse_ = Mouse_.front();
    Mouse_.pop_front();
    IdlePolls_ = 0;
  } else if (++IdlePolls_ > IdlePollLimit) {
    throw ScriptExhausted("the mouse script ran out while the program kept polling");
  }
  x = LastMouse_.X;
  y = LastMouse_.Y;
  buttons = LastMouse_.Buttons;
}

void HeadlessPlatform::SetMouseSensitivity(uint16_t h, uint16_t v, uint16_t t) {
  SensitivityH = h;
  SensitivityV = v;
  SensitivityThreshold = t;
}

void HeadlessPlatform::PushKeys(std::vector<uint8_t> codes, uint8_t scanCode, bool alt) {
  Keys_.insert(Keys_.end(), codes.begin(), codes.end());
  LastKey_ = {scanCode, alt};
}

uint8_t HeadlessPlatform::ReadKey() {
  if (Keys_.empty()) throw ScriptExhausted("the program waits for a key that was never scripted");
  uint8_t code = Keys_.front();
  Keys_.pop_front();
  return code;
}

}  // namespace quorlin
