/*
 * Tests the mouse layer with scripted input: PushMouse and PushMouseCell queue states on the
 * headless screen, and PollMouse takes the next one into MouseColumn, MouseRow and MouseButtons.
 * ClickedIn and LeftButtonAlone judge that polled state, so a test must poll before it asks. The
 * pointer tests need no polling and follow the nesting of hide and show.
 */
#include <gtest/gtest.h>

#include "support/ui_fixture.h"
#include "ui/console.h"
#include "ui/mouse.h"

namespace quorlin {
namespace {

using Mouse = HeadlessUi;

// Pixels are divided by 8 and counted from 1: 100 / 8 is 12, so column 13, and 30 / 8 is 3, so row
// 4. The cases 7 and 8 sit on either side of a cell boundary.
TEST_F(Mouse, PixelsBecomeCells) {
  struct {
    uint16_t X, Y;
    uint16_t Column, Row;
  } cases[] = {{0, 0, 1, 1}, {7, 7, 1, 1}, {8, 8, 2, 2}, {639, 199, 80, 25}, {100, 30, 13, 4}};
  for (const auto& c : cases) {
    Screen.PushMouse(c.X, c.Y, 0);
    PollMouse();
    EXPECT_EQ(MouseColumn, c.Column) << c.X;
    EXPECT_EQ(MouseRow, c.Row) << c.Y;
  }
}

TEST_F(Mouse, StateChangesOnlyInPollMouse) {
  Screen.PushMouseCell(10, 4, 1);
  Screen.PushMouseCell(20, 5, 0);
  PollMouse();
  EXPECT_EQ(MouseColumn, 10);
  EXPECT_EQ(MouseButtons, 1);
  EXPECT_TRUE(ClickedIn(3, 14, 4));   // read as often as wanted: same state
  EXPECT_TRUE(ClickedIn(10, 10, 4));
  PollMouse();
  EXPECT_EQ(MouseColumn, 20);
  EXPECT_FALSE(ClickedIn(3, 30, 5));
}

// The button value must be exactly 1: 3, 5 and 7 contain that bit too, yet are no click.
TEST_F(Mouse, OnlyTheLeftButtonAloneClicks) {
  struct {
    uint8_t Buttons;
    bool Click;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, false}, {5, false}, {7, false}};
  for (const auto& c : cases) {
    Screen.PushMouseCell(5, 4, c.Buttons);
    PollMouse();
    EXPECT_EQ(LeftButtonAlone(), c.Click) << int(c.Buttons);
    EXPECT_EQ(ClickedIn(3, 14, 4), c.Click) << int(c.Buttons);
  }
}

TEST_F(Mouse, ClickRangesAreInclusive) {
  Screen.PushMouseCell(14, 4, 1);
  PollMouse();
  EXPECT_TRUE(ClickedIn(3, 14, 4));
  EXPECT_FALSE(ClickedIn(17, 28, 4));   // column 15 or 16: between two faces
  EXPECT_FALSE(ClickedIn(3, 14, 5));
}

TEST_F(Mouse, WaitForReleaseSpendsThePress) {
  for (int i = 0; i < 3; ++i) Screen.PushMouseCell(5, 4, 1);
  Screen.PushMouseCell(6, 4, 0);
  Screen.PushMouseCell(7, 4, 1);
  // Takes the three held states and stops at the released one in column 6, so the press in column
  // 7 is left for the next poll.
  WaitMouseRelease();
  EXPECT_EQ(MouseButtons, 0);
  EXPECT_EQ(MouseColumn, 6);
  PollMouse();
  EXPECT_EQ(MouseButtons, 1);
}

TEST_F(Mouse, HideAndShowNest) {
  EXPECT_TRUE(MousePointerVisible());
  HideMouse();
  HideMouse();
  EXPECT_FALSE(Screen.PointerVisible);
  ShowMouse();
  EXPECT_FALSE(MousePointerVisible());   // not before the outer show
  EXPECT_FALSE(Screen.PointerVisible);
  ShowMouse();
  EXPECT_TRUE(MousePointerVisible());
  EXPECT_TRUE(Screen.PointerVisible);
  ShowMouse();   // a show too many does not bank a level
  HideMouse();
  EXPECT_FALSE(MousePointerVisible());
  ShowMouse();
}

TEST_F(Mouse, ResetHidesThePointer) {
  EXPECT_TRUE(ResetMouse());
  EXPECT_FALSE(MousePointerVisible());
  EXPECT_FALSE(Screen.PointerVisible);
  ShowMouse();
  EXPECT_TRUE(MousePointerVisible());
}

TEST_F(Mouse, HoldingRepeatsPacedByDelay) {
  // The list scroll pattern: act on every poll while held, 150 ms apart.
  for (int i = 0; i < 4; ++i) Screen.PushMouseCell(72, 10, 1);
  // This release ends the loop below.
  Screen.PushMouseCell(72, 10, 0);
  int steps = 0;
  for (PollMouse(); ClickedIn(72, 73, 10); PollMouse()) {
    ++steps;
    Delay(150);
  }
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(Screen.Clock, 600u);
}

}  // namespace
}  // namespace quorlin
