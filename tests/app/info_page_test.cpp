// The information page: its texts where they belong, inside the window,
// and a page loop that reacts to nothing but the menu bar.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "app/info_page.h"
#include "app/main_window.h"
#include "platform/headless.h"
#include "support/scripted_platform.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace quorlin {
namespace {

class InfoPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen.IdlePollLimit = 2000;
    SetCurrentPlatform(&Screen);
    UiStartup();
    TextAttribute = 0x07;
    Move(40, 15);
    Click(60, 4);
  }
  void TearDown() override {
    UiShutdown();
    SetCurrentPlatform(nullptr);
  }
  void Move(int column, int row, uint8_t buttons = 0, std::function<void()> action = {}) {
    Screen.Steps.push_back({column, row, buttons, std::move(action)});
  }
  void Click(int column, int row) {
    Move(column, row, LeftButton);
    Move(column, row);
  }
  std::string Text(int column, int row, size_t length) const {
    std::string s;
    for (int c = column; c < column + static_cast<int>(length); ++c) s += static_cast<char>(Screen.Char(c, row));
    return s;
  }
  bool TextsShown() const {
    for (const InfoLine& line : InfoLines)
      if (Text(line.Column, line.Row, line.Text.size()) != line.Text) return false;
    return true;
  }

  ScriptedPlatform Screen;
};

TEST_F(InfoPageTest, TextsInBlackOnCyanInsideThePageWindow) {
  Move(40, 15);
  Move(1, 1, LeftButton);
  ASSERT_NO_THROW(ShowMainWindow());
  EXPECT_EQ(Text(36, 7, 12), "Informazioni");
  EXPECT_EQ(Screen.Attr(62, 4), 0x2F);
  EXPECT_EQ(InfoLines[0].Text, "Quorlin 1.0");
  EXPECT_EQ(InfoLines[0].Column, 29);
  EXPECT_EQ(InfoLines[0].Row, 11);
  EXPECT_TRUE(TextsShown());
  int previousRow = 0;
  for (const InfoLine& line : InfoLines) {
    SCOPED_TRACE(std::string(line.Text));
    EXPECT_GT(line.Row, previousRow);
    previousRow = line.Row;
    // Body of the window: columns 4-78, rows 8-24.
    EXPECT_GE(line.Column, 4);
    EXPECT_LE(line.Column + static_cast<int>(line.Text.size()) - 1, 78);
    for (size_t i = 0; i < line.Text.size(); ++i)
      EXPECT_EQ(Screen.Attr(line.Column + static_cast<int>(i), line.Row), 0x30);
  }
  EXPECT_NE(std::string(InfoLines[1].Text).find("Freeware"), std::string::npos);
}

TEST_F(InfoPageTest, ClicksOnThePageDoNothingAndInfoAgainRedraws) {
  // A mark on the page survives clicks everywhere but the menu bar...
  Move(40, 15, 0, [this] { Screen.TextMemory()[(9 - 1) * 160 + (40 - 1) * 2] = '#'; });
  for (int row : {2, 3, 5, 6, 7, 11, 13, 18, 24, 25}) Click(30, row);
  Click(3, 1);   // the title bar beside the control box
  Move(40, 15, 0, [this] { EXPECT_EQ(Screen.Char(40, 9), '#'); });
  // ...and "Info." again draws the page afresh.
  Click(62, 4);
  Move(1, 1, LeftButton);
  ASSERT_NO_THROW(ShowMainWindow());
  EXPECT_EQ(Screen.Char(40, 9), ' ');
  EXPECT_TRUE(TextsShown());
}

}  // namespace
}  // namespace quorlin
