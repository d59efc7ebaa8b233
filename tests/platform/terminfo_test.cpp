// The terminal database is read at run time, also by the program's own copy
// of the library: entries of the system's database give their sequences.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/terminfo.h"

namespace quorlin {
namespace {

class TerminalType {
 public:
  explicit TerminalType(const char* name) {
    if (const char* old = std::getenv("TERM")) Saved_ = old;
    if (name) {
      setenv("TERM", name, 1);
    } else {
      unsetenv("TERM");
    }
  }
  ~TerminalType() {
    if (Saved_) {
      setenv("TERM", Saved_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

 private:
  std::optional<std::string> Saved_;
};

bool Load(const char* term) {
  TerminalType type(term);
  const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  const bool loaded = LoadTerminfo(fd);
  close(fd);
  return loaded;
}

TEST(Terminfo, EntriesOfTheSystemDatabaseGiveTheirOwnSequences) {
  // Sequences that differ from the backend's fallbacks, so a found entry shows.
  const struct {
    const char* Term;
    const char* Name;
    const char* Value;
  } cases[] = {
      {"linux", "cnorm", "\x1b[?25h\x1b[?0c"},
      {"xterm-r6", "smcup", "\x1b" "7\x1b[?47h"},
      {"vt100", "smcup", nullptr},   // the type has none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Term) + " " + c.Name);
    ASSERT_TRUE(Load(c.Term));
    const char* value = TerminfoString(c.Name);
    if (c.Value) {
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(std::string(c.Value), value);
    } else {
      EXPECT_EQ(value, nullptr);
    }
  }
}

TEST(Terminfo, AnUnknownOrMissingTypeLoadsNothing) {
  for (const char* term : {"no-such-terminal-type", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(term ? term : "TERM unset");
    EXPECT_FALSE(Load(term));
    EXPECT_EQ(TerminfoString("smcup"), nullptr);
  }
}

}  // namespace
}  // namespace quorlin
