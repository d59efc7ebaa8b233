// SDL2, loaded when the window face starts and not before: the program
// itself needs glibc alone, so the batch face and the terminal face start
// as fast as ever, and a machine without SDL2 still has both.
#pragma once

#include <SDL.h>

#include <string>

struct SDL_SysWMinfo;

namespace quorlin {

#define QUORLIN_SDL_FUNCTIONS(X)                                                                          \
  X(SDL_Init) X(SDL_Quit) X(SDL_GetError) X(SDL_SetHint) X(SDL_GetDisplayUsableBounds) X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) X(SDL_ShowWindow) X(SDL_GetWindowSurface) X(SDL_UpdateWindowSurface)                \
  X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_FreeSurface) X(SDL_UpperBlitScaled) X(SDL_WaitEventTimeout)  \
  X(SDL_PollEvent) X(SDL_StartTextInput) X(SDL_GetTicks64) X(SDL_RaiseWindow)

struct SdlLibrary {
#define QUORLIN_SDL_POINTER(name) decltype(&::name) name = nullptr;
  QUORLIN_SDL_FUNCTIONS(QUORLIN_SDL_POINTER)
#undef QUORLIN_SDL_POINTER
  // Declared by SDL_syswm.h, whose X11 headers would define names of ours
  // away (CursorShape): platform/window_display.cpp alone includes it.
  SDL_bool (*SDL_GetWindowWMInfo)(SDL_Window*, ::SDL_SysWMinfo*) = nullptr;
};

// The library, loaded on the first call; null, with the reason (CP437),
// when it is not installed or lacks a function.
const SdlLibrary* LoadSdlLibrary(std::string* why);

}  // namespace quorlin
