/*
 * Opens the SDL2 shared library at run time and fills a table of function pointers from it, one
 * lookup for each name. The outcome stays in function statics: later calls return the same table,
 * or the same failure text, without trying again.
 */
#include "platform/sdl_library.h"

#include <dlfcn.h>

namespace quorlin {

namespace {
// The soname of Debian's libsdl2-2.0-0, which libsdl2-dev's headers match.
constexpr const char* SdlSoname = "libSDL2-2.0.so.0";
}  // namespace

const SdlLibrary* LoadSdlLibrary(std::string* why) {
  static SdlLibrary library;
  static bool loaded = false;
  static std::string failure;
  if (!loaded && failure.empty()) {
    void* handle = dlopen(SdlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      failure = std::string("manca la libreria ") + SdlSoname + " (pacchetto libsdl2-2.0-0)";
    } else {
// Once a lookup has failed the rest are skipped, so the text names the first function missing.
#define QUORLIN_SDL_LOOKUP(name)                                                      \
  if (failure.empty()) {                                                              \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name));    \
    if (!library.name) failure = std::string(SdlSoname) + " non ha " #name;           \
  }
      QUORLIN_SDL_FUNCTIONS(QUORLIN_SDL_LOOKUP)
      QUORLIN_SDL_LOOKUP(SDL_GetWindowWMInfo)
#undef QUORLIN_SDL_LOOKUP
      loaded = failure.empty();
    }
  }
  if (!loaded && why) *why = failure;
  return loaded ? &library : nullptr;
}

}  // namespace quorlin
