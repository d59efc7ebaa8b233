// Mouse reports turned into the driver's polled state: quick clicks between
// two polls, presses still held, and what is forgotten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mouse_latch.h"

namespace quorlin {
namespace {

struct Report {
  int Column, Row;
  uint8_t Buttons;
};

// Reports, then one poll; "forget" between them when asked.
struct Case {
  const char* What;
  std::vector<Report> Reports;
  bool ForgetBeforePoll;
  MouseLatch::State First, Second;   // two polls in a row
};

TEST(MouseLatch, PollsSeeWhatTheReportsLeft) {
  const Case cases[] = {
      {"nothing yet", {}, false, {1, 1, 0}, {1, 1, 0}},
      {"a move", {{10, 5, 0}}, false, {10, 5, 0}, {10, 5, 0}},
      {"a press still held", {{10, 5, 1}}, false, {10, 5, 1}, {10, 5, 1}},
      {"a quick click is shown once, where it was pressed",
       {{10, 5, 1}, {12, 6, 1}, {12, 6, 0}},
       false,
       {10, 5, 1},
       {12, 6, 0}},
      {"a right click alike", {{3, 4, 2}, {3, 4, 0}}, false, {3, 4, 2}, {3, 4, 0}},
      {"the second of two quick clicks wins", {{1, 1, 1}, {1, 1, 0}, {7, 7, 1}, {7, 7, 0}}, false, {7, 7, 1}, {7, 7, 0}},
      {"a second button added to one held shows both",
       {{5, 5, 1}, {5, 5, 3}, {5, 5, 1}},
       false,
       {5, 5, 3},
       {5, 5, 1}},
      {"a quick click nobody polled for is forgotten", {{10, 5, 1}, {10, 5, 0}}, true, {10, 5, 0}, {10, 5, 0}},
      {"forgetting does not hide a button still held", {{10, 5, 1}}, true, {10, 5, 1}, {10, 5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    MouseLatch latch;
    for (const Report& r : c.Reports) latch.Report(r.Column, r.Row, r.Buttons);
    if (c.ForgetBeforePoll) latch.Forget();
    for (const MouseLatch::State& expected : {c.First, c.Second}) {
      const MouseLatch::State seen = latch.Poll();
      EXPECT_EQ(seen.Column, expected.Column);
      EXPECT_EQ(seen.Row, expected.Row);
      EXPECT_EQ(seen.Buttons, expected.Buttons);
    }
  }
}

TEST(MouseLatch, ResetDropsTheButtonsAndTheLatch) {
  MouseLatch latch;
  latch.Report(4, 4, 1);
  latch.Report(4, 4, 0);
  latch.Report(6, 6, 2);
  latch.Reset();
  const MouseLatch::State seen = latch.Poll();
  EXPECT_EQ(seen.Buttons, 0);
  EXPECT_EQ(seen.Column, 6);   // the pointer stays where it is
}

}  // namespace
}  // namespace quorlin
