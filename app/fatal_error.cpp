/*
 * Builds the closing error line and puts it out with plain write calls, going on after a partial
 * write.
 */
#include "app/fatal_error.h"

#include <unistd.h>

#include <cerrno>

#include "platform/outside_text.h"

namespace quorlin {

std::string FatalErrorLine(std::string_view what) {
  return "quorlin: errore fatale: " + OutsideTextToUtf8(what) + "\n";
}

void WriteFatalErrorLine(std::string_view what) {
  const std::string line = FatalErrorLine(what);
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(2, line.data() + done, line.size() - done);
    // A signal came before any byte was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

}  // namespace quorlin
