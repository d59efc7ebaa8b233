// The framing decoder from bytes: whole bodies, faults and what comes after
// them, the same whether the bytes come at once or one at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lsp_framing.h"

namespace quorlin {
namespace {

// A body as "b:TEXT", a fault as "fault".
std::vector<std::string> Decode(const std::string& bytes, bool byteByByte, bool stall) {
  LspFrameDecoder d;
  std::vector<std::string> out;
  // One frame serves all calls of Next, so a body has to replace the one before it, not be
  // appended to it.
  LspFrame f;
  const auto drain = [&] {
    while (d.Next(f)) out.push_back(f.Fault ? "fault" : "b:" + f.Body);
  };
  // Draining after each byte catches a frame handed out too early. The view points at the loop
  // variable, which the next turn overwrites, so the decoder must keep its own copy of the byte.
  if (byteByByte) {
    for (char c : bytes) {
      d.Feed(std::string_view(&c, 1));
      drain();
    }
  } else {
    d.Feed(bytes);
    drain();
  }
  // The stall comes once, after all bytes; bodies decoded before it stay in the list.
  if (stall) {
    d.Stalled();
    drain();
  }
  return out;
}

std::string Framed(const std::string& body) { return FrameMessage(body); }

TEST(LspFrameDecoder, WholeAndByteByByte) {
  // A run of bad bytes counts as one fault, however long. With the length too small, the body is
  // the first three bytes, {"a, and the remaining ":1} runs straight into the next header, which
  // must be found in the middle of a line. With the length 500 the decoder could wait forever, so
  // only the stall makes it give up that body.
  const struct {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Frames;
    bool Stall = false;
  } cases[] = {
      {"one message", "Content-Length: 2\r\n\r\n{}", {"b:{}"}},
      {"two in a row", Framed("[1]") + Framed("[22]"), {"b:[1]", "b:[22]"}},
      {"an empty body", "Content-Length: 0\r\n\r\n", {"b:"}},
      {"the header's name in any case, blanks around the value", "content-LENGTH:   3  \r\n\r\nabc", {"b:abc"}},
      {"another header before it",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: 1\r\n\r\nx",
       {"b:x"}},
      {"lines ended by LF alone", "Content-Length: 1\n\nx", {"b:x"}},
      {"a body holding CR LF and a header's words",
       Framed("a\r\n\r\nContent-Length: 9\r\n"),
       {"b:a\r\n\r\nContent-Length: 9\r\n"}},
      {"empty lines between messages", Framed("1") + "\r\n\r\n" + Framed("2"), {"b:1", "b:2"}},
      {"no Content-Length", "Content-Type: x\r\n\r\n" + Framed("ok"), {"fault", "b:ok"}},
      {"a length that is no number", "Content-Length: 1x\r\n\r\n{}" + Framed("ok"), {"fault", "b:ok"}},
      {"a negative length", "Content-Length: -4\r\n\r\n" + Framed("ok"), {"fault", "b:ok"}},
      {"a header line without a colon", "hello\r\n" + Framed("ok"), {"fault", "b:ok"}},
      {"garbage before a message", "}}}garbage" + Framed("ok"), {"fault", "b:ok"}},
      {"a length too small: the rest is passed over up to the next message",
       "Content-Length: 3\r\n\r\n{\"a\":1}" + Framed("ok"),
       {"b:{\"a", "fault", "b:ok"}},
      {"a length too large: the next message is read once no byte comes",
       "Content-Length: 500\r\n\r\n{\"a\":1}" + Framed("ok"),
       {"fault", "b:ok"},
       true},
      {"a body over the limit is passed over", "Content-Length: 99999999999\r\n\r\nxyz", {"fault"}},
      {"a header line too long", std::string(2000, 'x') + Framed("ok"), {"fault", "b:ok"}},
      {"a Content-Length line too long, its LF far away",
       "Content-Length: 5\r" + std::string(2000, 'x') + "\r\n\r\n" + Framed("ok"),
       {"fault", "b:ok"}},
      {"a message cut short waits", "Content-Length: 9\r\n\r\n{", {}},
      {"a header cut short waits", "Content-Len", {}},
  };
  // The same list is expected both ways, so no result may depend on where the input happens to be
  // divided.
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.Bytes, false, c.Stall), c.Frames) << c.Name;
    EXPECT_EQ(Decode(c.Bytes, true, c.Stall), c.Frames) << c.Name << " (byte by byte)";
  }
}

// With no further header in the buffer a stall gives no fault and drops nothing. The 4 bytes held
// and the 6 that follow make up the announced 10.
TEST(LspFrameDecoder, AStallWithoutAnotherMessageKeepsWaiting) {
  LspFrameDecoder d;
  d.Feed("Content-Length: 10\r\n\r\n{\"a\"");
  d.Stalled();
  LspFrame f;
  EXPECT_FALSE(d.Next(f));
  d.Feed(":1234}");
  ASSERT_TRUE(d.Next(f));
  EXPECT_EQ(f.Body, "{\"a\":1234}");
  EXPECT_FALSE(d.Pending());
}

TEST(LspFrameDecoder, BytesPutBackAreReadFirst) {
  LspFrameDecoder d;
  d.Feed(Framed("second"));
  // The bytes put back go in front of those already fed, although they arrive later.
  d.PutBack(Framed("first"));
  LspFrame f;
  ASSERT_TRUE(d.Next(f));
  EXPECT_EQ(f.Body, "first");
  ASSERT_TRUE(d.Next(f));
  EXPECT_EQ(f.Body, "second");
}

// One character, but two bytes in UTF-8, so the length is 2.
TEST(FrameMessage, HeaderCountsBytes) { EXPECT_EQ(FrameMessage("\xC3\xA0"), "Content-Length: 2\r\n\r\n\xC3\xA0"); }

}  // namespace
}  // namespace quorlin
