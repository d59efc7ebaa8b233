// A started interface on the headless backend, for toolkit tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "ui/screen.h"

namespace quorlin {

class HeadlessUi : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentPlatform(&Screen);
    UiStartup();
  }
  void TearDown() override {
    UiShutdown();
    SetCurrentPlatform(nullptr);
  }
  uint8_t Char(int column, int row) const { return Screen.Char(column, row); }
  uint8_t Attr(int column, int row) const { return Screen.Attr(column, row); }

  HeadlessPlatform Screen;
};

}  // namespace quorlin
