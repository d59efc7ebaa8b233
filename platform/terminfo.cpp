/*
 * Reads a terminfo entry through ncurses and answers string lookups from it; before a successful
 * load, or for a non-string name, they give null.
 */
#include "platform/terminfo.h"

#include <curses.h>
#include <term.h>

namespace quorlin {

namespace {
bool Loaded = false;
}

bool LoadTerminfo(int fd) {
  int error = 0;
  Loaded = setupterm(nullptr, fd, &error) == OK;
  return Loaded;
}

const char* TerminfoString(const char* name) {
  if (!Loaded) return nullptr;
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

}  // namespace quorlin
