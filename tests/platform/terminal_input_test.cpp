/*
 * Feeds raw terminal bytes to the input decoder and compares the key and mouse events that come
 * out. Decode runs a fresh decoder over the bytes, in one piece or singly, and can end with a
 * timeout; Describe then turns each event into a short string, so that a table row can state what
 * it expects. Complete sequences must give the same events however they are cut up. Unfinished
 * ones stay pending until the timeout settles them as a key or drops them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal_input.h"

namespace quorlin {
namespace {

// An event written compactly: "k:0,72 s48 a" (codes, scan code, Alt) or
// "m:12,3 b1" (cell, buttons).
std::string Describe(const TerminalEvent& e) {
  std::string s;
  if (e.Type == TerminalEvent::Kind::Mouse) {
    s = "m:" + std::to_string(e.Column) + "," + std::to_string(e.Row) + " b" + std::to_string(e.Buttons);
  } else {
    s = "k:";
    // The parentheses are needed: + binds tighter than ?:, so without them every code after the
    // first would come out as a bare comma.
    for (int i = 0; i < e.CodeCount; ++i) s += (i ? "," : "") + std::to_string(e.Codes[i]);
    char scan[8];
    std::snprintf(scan, sizeof scan, " s%02X", e.ScanCode);
    s += scan;
    // Written only when set, so a row without " a" also checks that Alt is clear.
    if (e.Alt) s += " a";
  }
  return s;
}

std::vector<std::string> Decode(const std::string& bytes, bool byteByByte, bool timeout) {
  TerminalInputDecoder d;
  if (byteByByte)
    for (char c : bytes) d.Feed(static_cast<uint8_t>(c));
  else
    d.Feed(bytes);
  // Stands for silence after the last byte. A lone ESC then becomes key 27, while a cut sequence
  // such as ESC [ 1 ; gives nothing.
  if (timeout) d.Timeout();
  std::vector<std::string> out;
  TerminalEvent e;
  while (d.Next(e)) out.push_back(Describe(e));
  return out;
}

struct Case {
  const char* Name;
  std::string Bytes;
  // What comes out without a timeout; a trailing ESC is therefore missing here.
  std::vector<std::string> Events;
};

const std::vector<Case>& Cases() {
  // In the key sequences the second parameter is 1 plus the modifiers (Shift 1, Alt 2, Ctrl 4), so
  // 1;3S is Alt+F4. SGR mouse reports number the buttons 0 left, 1 middle, 2 right, but the events
  // carry bits 1, 4 and 2. The decoder keeps these bits between reports: left, then right, gives 1
  // and then 3. Motion adds 32, so 35 is movement with no button (3) and clears whatever was held.
  static const std::vector<Case> cases = {
      {"letter", "a", {"k:97 s1E"}},
      {"capital", "X", {"k:88 s2D"}},
      {"digits and space", "1 ", {"k:49 s02", "k:32 s39"}},
      {"enter", "\r", {"k:13 s1C"}},
      {"backspace (DEL)", "\x7f", {"k:8 s0E"}},
      {"tab", "\t", {"k:9 s0F"}},
      {"ctrl+c byte", "\x03", {"k:3 s2E"}},
      {"ctrl+space", std::string(1, '\0'), {"k:0,3 s03"}},
      {"up", "\x1b[A", {"k:0,72 s48"}},
      {"down", "\x1b[B", {"k:0,80 s50"}},
      {"right", "\x1b[C", {"k:0,77 s4D"}},
      {"left", "\x1b[D", {"k:0,75 s4B"}},
      {"home csi", "\x1b[H", {"k:0,71 s47"}},
      {"end csi", "\x1b[F", {"k:0,79 s4F"}},
      {"home tilde", "\x1b[1~", {"k:0,71 s47"}},
      {"end tilde", "\x1b[4~", {"k:0,79 s4F"}},
      {"home ss3", "\x1bOH", {"k:0,71 s47"}},
      {"up ss3", "\x1bOA", {"k:0,72 s48"}},
      {"pgup", "\x1b[5~", {"k:0,73 s49"}},
      {"pgdn", "\x1b[6~", {"k:0,81 s51"}},
      {"insert", "\x1b[2~", {"k:0,82 s52"}},
      {"delete", "\x1b[3~", {"k:0,83 s53"}},
      {"f1 ss3", "\x1bOP", {"k:0,59 s3B"}},
      {"f4 ss3", "\x1bOS", {"k:0,62 s3E"}},
      {"f5", "\x1b[15~", {"k:0,63 s3F"}},
      {"f10", "\x1b[21~", {"k:0,68 s44"}},
      {"f12", "\x1b[24~", {"k:0,134 s58"}},
      {"f1 linux console", "\x1b[[A", {"k:0,59 s3B"}},
      {"alt+f4", "\x1b[1;3S", {"k:0,107 s3E a"}},
      {"alt+f4 tilde form", "\x1b[14;3~", {"k:0,107 s3E a"}},
      {"shift+f1", "\x1b[1;2P", {"k:0,84 s3B"}},
      {"ctrl+f10", "\x1b[21;5~", {"k:0,103 s44"}},
      {"ctrl+left", "\x1b[1;5D", {"k:0,115 s4B"}},
      {"ctrl+pgup", "\x1b[5;5~", {"k:0,132 s49"}},
      {"alt+up", "\x1b[1;3A", {"k:0,152 s48 a"}},
      {"shift+tab", "\x1b[Z", {"k:0,15 s0F"}},
      {"alt+x", "\x1bx", {"k:0,45 s2D a"}},
      {"alt+shift+x", "\x1bX", {"k:0,45 s2D a"}},
      {"alt+1", "\x1b" "1", {"k:0,120 s02 a"}},
      {"alt+0", "\x1b" "0", {"k:0,129 s0B a"}},
      {"esc esc", "\x1b\x1b", {"k:27 s01"}},   // the second one waits for more
      {"keypad enter", "\x1bOM", {"k:13 s1C"}},
      {"utf-8 e grave", "\xc3\xa8", {"k:138 s00"}},
      {"utf-8 not in the code page", "\xe2\x82\xac" "a", {"k:97 s1E"}},
      {"stray continuation byte", "\x80" "b", {"k:98 s30"}},
      {"unknown csi is dropped", "\x1b[?1;2c" "a", {"k:97 s1E"}},
      {"focus report is dropped", "\x1b[I", {}},
      {"mouse press", "\x1b[<0;10;4M", {"m:10,4 b1"}},
      {"mouse press and release", "\x1b[<0;10;4M\x1b[<0;10;4m", {"m:10,4 b1", "m:10,4 b0"}},
      {"right button", "\x1b[<2;1;1M", {"m:1,1 b2"}},
      {"middle button", "\x1b[<1;80;25M", {"m:80,25 b4"}},
      {"left and right", "\x1b[<0;5;5M\x1b[<2;5;5M", {"m:5,5 b1", "m:5,5 b3"}},
      {"drag", "\x1b[<0;5;5M\x1b[<32;6;5M", {"m:5,5 b1", "m:6,5 b1"}},
      {"hover", "\x1b[<35;40;12M", {"m:40,12 b0"}},
      {"hover mends a lost release", "\x1b[<0;5;5M\x1b[<35;7;7M", {"m:5,5 b1", "m:7,7 b0"}},
      {"wheel moves nothing", "\x1b[<64;3;3M", {"m:3,3 b0"}},
      {"ctrl+click still names the left button", "\x1b[<16;3;3M", {"m:3,3 b1"}},
      {"key after mouse", "\x1b[<0;2;2Mq", {"m:2,2 b1", "k:113 s10"}},
      {"sequence broken off by another", "\x1b[1\x1b[A", {"k:0,72 s48"}},
  };
  return cases;
}

TEST(TerminalInputDecoder, WholeAndByteByByte) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(Decode(c.Bytes, false, false), c.Events) << c.Name;
    // A read from a terminal may end in the middle of a sequence, so the decoder's state has to
    // survive from one Feed to the next.
    EXPECT_EQ(Decode(c.Bytes, true, false), c.Events) << c.Name << " (byte by byte)";
  }
}

TEST(TerminalInputDecoder, PendingUntilTimeout) {
  struct {
    const char* Name;
    std::string Bytes;
    // Each Decode starts over with a new decoder, so After repeats the events of Before and adds
    // what the timeout released. ESC [ is the ambiguous case: it opens a longer sequence, but
    // becomes Alt+[ when nothing follows.
    std::vector<std::string> Before, After;
  } cases[] = {
      {"lone esc", "\x1b", {}, {"k:27 s01"}},
      {"esc after a key", "a\x1b", {"k:97 s1E"}, {"k:97 s1E", "k:27 s01"}},
      {"esc esc", "\x1b\x1b", {"k:27 s01"}, {"k:27 s01", "k:27 s01"}},
      {"alt+[", "\x1b[", {}, {"k:0,26 s1A a"}},
      {"cut csi", "\x1b[1;", {}, {}},
      {"cut mouse", "\x1b[<0;1", {}, {}},
      {"cut utf-8", "\xc3", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.Bytes, true, false), c.Before) << c.Name;
    EXPECT_EQ(Decode(c.Bytes, true, true), c.After) << c.Name;
  }
}

TEST(TerminalInputDecoder, NothingPendingAfterCompleteInput) {
  TerminalInputDecoder d;
  d.Feed(std::string_view("\x1b[<0;1;1M\x1b[A\xc3\xa8"));
  // Pending is about unfinished bytes only: three decoded events are still waiting for Next here.
  EXPECT_FALSE(d.Pending());
  d.Feed(std::string_view("\x1b[<0"));
  EXPECT_TRUE(d.Pending());
}

TEST(TerminalInputDecoder, OverlongGarbageIsDropped) {
  // The 'a' could itself end a sequence of this form, so it comes out as a key only if the decoder
  // has given up on the digits before reaching it. Only the last event is checked.
  const std::string junk = "\x1b[" + std::string(200, '1') + "a";
  EXPECT_EQ(Decode(junk, true, false).back(), "k:97 s1E");
}

}  // namespace
}  // namespace quorlin
