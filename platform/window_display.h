// The descriptor of the window's display connection, which a wait can poll
// without SDL: X11's socket; -1 for any other kind of display.
#pragma once

#include "platform/sdl_library.h"

namespace quorlin {

int DisplayConnection(const SdlLibrary& sdl, SDL_Window* window);

}  // namespace quorlin
