// What the two real backends share: keys from a device on their way into
// the PC's buffer, the waits that go on reading the device meanwhile, the
// mouse latch, and the cap on frames. A backend says how to read its
// device (Pump) and how to show its screen (Present).
#pragma once

#include <cstdint>

#include "platform/key_intake.h"
#include "platform/mouse_latch.h"
#include "platform/platform.h"

namespace quorlin {

// CLOCK_MONOTONIC in milliseconds.
uint64_t MonotonicMilliseconds();

class PolledPlatform : public Platform {
 public:
  bool KeyAvailable() override;
  uint8_t ReadKey() override;
  KeyEventInfo LastKeyEvent() override;
  // Ends early when a key comes or TextRows changes.
  void WaitForInput(unsigned milliseconds) override;
  void ForgetUnseenInput() override;
  void Delay(unsigned milliseconds) override;
  uint64_t Milliseconds() override { return MonotonicMilliseconds(); }
  // The latched state in the driver's pixels of an 8 x 8 cell.
  void ReadMouse(uint16_t& x, uint16_t& y, uint8_t& buttons) override;

 protected:
  // Takes what the device has sent, waiting at most timeoutMs for the
  // first of it; keys go through Keys_, mouse reports into Latch_.
  virtual void Pump(int timeoutMs, KeyIntake::Overflow overflow) = 0;
  // The longest a wait may leave the device unread (an Esc waits for the
  // rest of its sequence only so long).
  virtual int LongestWait(int milliseconds) { return milliseconds; }
  virtual void Bell() {}
  // While the screen is not shown nothing on it can be clicked.
  virtual bool ScreenShown() const { return true; }

  // An unforced frame comes at most about 60 times a second; checking
  // costs a read of the coarse clock, a few nanoseconds.
  bool FrameDue(bool force);
  // The waiting keys into the buffer; a lost one beeps.
  void QueueKeys(KeyIntake::Overflow overflow) {
    if (!Keys_.Queue(overflow)) Bell();
  }

  KeyIntake Keys_;
  MouseLatch Latch_;

 private:
  // Reads the device until the time, or a key, or a change of rows.
  void PumpUntil(uint64_t until, bool untilKey);
  uint64_t LastFrame_ = 0;
};

}  // namespace quorlin
