// What an X display shows, for the tests of the window face: the pixels of
// a window, read from the server as a user's screen shows them.
#pragma once

#include <string>

#include "tests/support/screen_png.h"

namespace quorlin {

// The window's contents, 0xRRGGBB, at the window's size; false when the
// display or the window cannot be read.
bool GrabWindow(const std::string& display, unsigned long window, ScreenImage& image);

}  // namespace quorlin
