/*
 * Borrows the backend through a raw pointer; after a null is set, the next lookup installs the
 * static headless one.
 */
#include "platform/platform.h"

#include "platform/headless.h"

namespace quorlin {

namespace {
Platform* Current = nullptr;
}

Platform& CurrentPlatform() {
  if (!Current) {
    static HeadlessPlatform fallback;
    Current = &fallback;
  }
  return *Current;
}

void SetCurrentPlatform(Platform* platform) { Current = platform; }

}  // namespace quorlin
