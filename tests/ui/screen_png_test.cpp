#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/ui_fixture.h"
#include "tests/support/screen_png.h"
#include "ui/widgets.h"

namespace quorlin {
namespace {

using ScreenPicture = HeadlessUi;

// The half-cell shadow and the thin edge, as pixels: what the glyphs are for.
TEST_F(ScreenPicture, ShadowAndEdgeAsPixels) {
  TextAttribute = 0x30;
  DrawWindow(false, 2, 2, 10, 4, Cyan, "");
  const ScreenImage image = RenderCells(ScreenBuffer, ScreenColumns, ScreenRows(), UiFont);
  ASSERT_EQ(image.Width, 640);
  ASSERT_EQ(image.Height, 400);
  const uint32_t cyan = PaletteColour(Cyan), black = 0;
  // right shadow of the title bar, cell (12, 2): screen colour on lines 0-6, black below
  EXPECT_EQ(image.Pixel(11 * 8 + 3, 16 + 6), cyan);
  EXPECT_EQ(image.Pixel(11 * 8 + 3, 16 + 7), black);
  // bottom shadow, cell (5, 6): black on lines 0-6, screen colour below
  EXPECT_EQ(image.Pixel(4 * 8 + 3, 5 * 16 + 6), black);
  EXPECT_EQ(image.Pixel(4 * 8 + 3, 5 * 16 + 7), cyan);
  // the left edge of a body row, cell (2, 3): one black pixel column
  EXPECT_EQ(image.Pixel(8, 2 * 16 + 5), black);
  EXPECT_EQ(image.Pixel(9, 2 * 16 + 5), cyan);
  // title bar blue
  EXPECT_EQ(image.Pixel(5 * 8, 16 + 1), PaletteColour(Blue));
}

TEST_F(ScreenPicture, BrightBackgroundAndRoundTripThroughAFile) {
  TextAttribute = 0x0F;
  PutText(1, 1, ControlBox);   // first cell black on bright white
  const ScreenImage image = RenderCells(ScreenBuffer, ScreenColumns, ScreenRows(), UiFont);
  EXPECT_EQ(image.Pixel(1, 1), PaletteColour(BrightWhite));   // inside the outline
  EXPECT_EQ(image.Pixel(0, 1), 0u);                            // the outline itself
  EXPECT_EQ(image.Pixel(9, 1), PaletteColour(BrightWhite));   // second cell: its inverse
  const std::string path = ::testing::TempDir() + "screen_png_test_" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(WritePng(image, path));
  ScreenImage back;
  ASSERT_TRUE(ReadPng(path, back));
  unlink(path.c_str());
  EXPECT_EQ(back.Width, image.Width);
  EXPECT_EQ(back.Height, image.Height);
  EXPECT_EQ(back.Rgb, image.Rgb);
  EXPECT_FALSE(WritePng(image, "/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace quorlin
