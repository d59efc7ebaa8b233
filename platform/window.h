// The window backend: the 80 x 25 screen in a window of its own, drawn
// with the program's font and the VGA's colours (platform/window_frame),
// the mouse in the window, the keyboard's keys (platform/window_keys).
#pragma once

#include <string>

#include "platform/platform.h"

namespace quorlin {

// The one window backend of the process, created on the first call; null,
// with the reason (CP437, one line's worth), when SDL2 is missing or there
// is no display it can open. The window appears with BeginSession.
Platform* WindowPlatform(std::string* why = nullptr);

}  // namespace quorlin
