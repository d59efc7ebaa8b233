#include "platform/key_wait.h"

#include <errno.h>
#include <termios.h>
#include <unistd.h>

namespace quorlin {

namespace {

bool SetModes(const termios& modes) {
  while (tcsetattr(0, TCSANOW, &modes) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

void WaitForKeyPress() {
  termios saved{};
  if (tcgetattr(0, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // If the mode is refused, any part of it taken is given back and the wait
  // goes on in the terminal's own mode, where it ends with Enter.
  const bool rawSet = SetModes(raw);
  if (!rawSet) SetModes(saved);
  unsigned char key[16];
  while (read(0, key, sizeof key) < 0 && errno == EINTR) {
  }
  if (rawSet) SetModes(saved);
}

}  // namespace quorlin
