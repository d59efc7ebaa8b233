/*
 * Plays scripted and device input to the program and records what it does, without a terminal.
 * ReadMouse prefers a fresh report to the script, and ReadKey prefers typed keys to pushed ones.
 * Waits that find no key run the WhileWaiting actions, and a program that keeps waiting beyond the
 * script ends in ScriptExhausted.
 */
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
  // Only an active session counts, so a second call in a row adds nothing.
  if (SessionActive) ++SessionsEnded;
  SessionActive = false;
}

void HeadlessPlatform::SetTextMode(uint16_t mode) {
  Mode = mode;
  Tall_ = (mode & ModeFont8x8) != 0;
  // Only the 8x8 font mode follows the display, held between the standard and the maximum row
  // count.
  Rows_ = Tall_ ? std::clamp(DisplayRows_, StandardScreenRows, MaxScreenRows) : StandardScreenRows;
  ClearCells(Memory_);
  Font = nullptr;
  Blinking = true;
}

void HeadlessPlatform::LoadFont(const uint8_t* glyphs, int) { Font = glyphs; }

void HeadlessPlatform::Resize(int rows) {
  DisplayRows_ = rows;
  if (Tall_) Rows_ = std::clamp(rows, StandardScreenRows, MaxScreenRows);
}

bool HeadlessPlatform::ResetMouse() {
  ++MouseResets;
  PointerVisible = false;
  Reports_.Reset();
  Reported_ = false;
  return MouseInstalled_;
}

void HeadlessPlatform::MouseReport(int column, int row, uint8_t buttons) {
  Reports_.Report(column, row, buttons);
  Reported_ = true;
}

void HeadlessPlatform::ReadMouse(uint16_t& x, uint16_t& y, uint8_t& buttons) {
  if (Reported_) {
    Reported_ = false;
    const MouseLatch::State seen = Reports_.Poll();
    const MouseLatch::State now = Reports_.Current();
    // After a quick click the caller gets the latched press, but LastMouse_ keeps the state after
    // the release, so later polls see the button up. Cells become pixels: column 3 gives (3 - 1) *
    // 8 = 16.
    LastMouse_ = {static_cast<uint16_t>((now.Column - 1) * 8), static_cast<uint16_t>((now.Row - 1) * 8), now.Buttons};
    x = static_cast<uint16_t>((seen.Column - 1) * 8);
    y = static_cast<uint16_t>((seen.Row - 1) * 8);
    buttons = seen.Buttons;
    return;
  }
  if (!Mouse_.empty()) {
    LastMouse_ = Mouse_.front();
    Mouse_.pop_front();
    IdlePolls_ = 0;
  } else {
    CountIdle("the mouse script ran out while the program kept polling");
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

void HeadlessPlatform::TypeKey(std::vector<uint8_t> codes, uint8_t scanCode, bool alt) {
  LastKey_ = {scanCode, alt};
  if (!Typed_.Add(codes.data(), static_cast<int>(codes.size()))) ++KeyBufferBeeps;
}

bool HeadlessPlatform::RunWhileWaiting() {
  if (WhileWaiting.empty()) return false;
  // Taken off the queue before it runs, so the action may add others or wait itself.
  std::function<void()> action = std::move(WhileWaiting.front());
  WhileWaiting.pop_front();
  if (action) action();
  return true;
}

void HeadlessPlatform::CountIdle(const char* what) {
  // Mouse polls and waits share this count, and only a scripted mouse state sets it back to 0.
  if (++IdlePolls_ > IdlePollLimit) throw ScriptExhausted(what);
}

uint8_t HeadlessPlatform::ReadKey() {
  // An action need not supply a key, so the check repeats after each one.
  while (!KeyAvailable())
    if (!RunWhileWaiting()) throw ScriptExhausted("the program waits for a key that was never scripted");
  if (!Typed_.Empty()) return Typed_.Take();
  uint8_t code = Keys_.front();
  Keys_.pop_front();
  return code;
}

void HeadlessPlatform::WaitForInput(unsigned milliseconds) {
  if (KeyAvailable()) return;
  Clock += milliseconds;
  if (!RunWhileWaiting()) CountIdle("the program waits for input that was never scripted");
}

void HeadlessPlatform::ForgetUnseenInput() {
  Reports_.Forget();
  Reported_ = false;
  LastKey_ = {};
}

}  // namespace quorlin
