#include "platform/polled_platform.h"

#include <time.h>

#include <algorithm>

namespace quorlin {

namespace {
// Shortest frame interval: about 60 frames a second.
constexpr uint64_t FrameMilliseconds = 16;
// How long ReadKey waits for the device between two looks at the screen.
constexpr int KeyWaitMilliseconds = 250;

uint64_t Read(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}
}  // namespace

uint64_t MonotonicMilliseconds() { return Read(CLOCK_MONOTONIC); }

bool PolledPlatform::FrameDue(bool force) {
  const uint64_t now = Read(CLOCK_MONOTONIC_COARSE);
  if (!force && now - LastFrame_ < FrameMilliseconds) return false;
  LastFrame_ = now;
  return true;
}

bool PolledPlatform::KeyAvailable() {
  Pump(0, KeyIntake::Overflow::Wait);
  Present(false);
  return !Keys_.Empty();
}

uint8_t PolledPlatform::ReadKey() {
  Present(true);
  QueueKeys(KeyIntake::Overflow::Wait);
  while (Keys_.Empty()) {
    Pump(LongestWait(KeyWaitMilliseconds), KeyIntake::Overflow::Wait);
    Present(false);
  }
  return Keys_.Take();
}

KeyEventInfo PolledPlatform::LastKeyEvent() {
  Pump(0, KeyIntake::Overflow::Wait);
  return Keys_.LastKey();
}

void PolledPlatform::WaitForInput(unsigned milliseconds) {
  Present(true);
  QueueKeys(KeyIntake::Overflow::Wait);
  PumpUntil(MonotonicMilliseconds() + milliseconds, true);
}

void PolledPlatform::ForgetUnseenInput() {
  Pump(0, KeyIntake::Overflow::Wait);   // what has come so far is part of it
  Latch_.Forget();
  Keys_.ForgetLastKey();
}

void PolledPlatform::Delay(unsigned milliseconds) {
  Present(true);
  PumpUntil(MonotonicMilliseconds() + milliseconds, false);
}

void PolledPlatform::ReadMouse(uint16_t& x, uint16_t& y, uint8_t& buttons) {
  // A page loop polls without pause; the wait keeps it from spinning.
  // Nothing reads keys meanwhile, so a full buffer loses the new ones.
  Pump(1, KeyIntake::Overflow::Lose);
  Present(false);
  const MouseLatch::State seen = Latch_.Poll();
  x = static_cast<uint16_t>((std::clamp(seen.Column, 1, ScreenColumns) - 1) * 8);
  y = static_cast<uint16_t>((std::clamp(seen.Row, 1, TextRows()) - 1) * 8);
  buttons = ScreenShown() ? seen.Buttons : 0;
}

void PolledPlatform::PumpUntil(uint64_t until, bool untilKey) {
  const int rows = TextRows();
  while (!untilKey || (Keys_.Empty() && TextRows() == rows)) {
    const uint64_t now = MonotonicMilliseconds();
    if (now >= until) break;
    Pump(LongestWait(static_cast<int>(until - now)), KeyIntake::Overflow::Wait);
    Present(false);
  }
}

}  // namespace quorlin
