/*
 * Takes the native window information from SDL, version filled in first as SDL requires, and
 * extracts X11's descriptor.
 */
#include "platform/window_display.h"

#include <SDL_syswm.h>

namespace quorlin {

int DisplayConnection(const SdlLibrary& sdl, SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl.SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

}  // namespace quorlin
