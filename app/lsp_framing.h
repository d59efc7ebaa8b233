// The language server's framing: each message is a header of "Name: value"
// lines ending in an empty line, with Content-Length giving the body's
// bytes, then the body. The decoder takes bytes as they come and gives
// whole bodies, or a fault where the framing is broken; after a fault it
// looks for the next Content-Length header and goes on from there.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlin {

// The largest body taken whole; a longer one is passed over as it comes.
constexpr int64_t MaxMessageBytes = int64_t{64} << 20;

struct LspFrame {
  bool Fault = false;  // Body holds the reason then (CP437)
  std::string Body;
};

class LspFrameDecoder {
 public:
  void Feed(std::string_view bytes);
  // The next whole body or fault; false while more bytes are needed.
  bool Next(LspFrame& frame);
  // No byte came for a while. A body still waiting for bytes that holds the
  // start of another message had a Content-Length too large: that body is a
  // fault, and the message inside it is read.
  void Stalled();
  // Bytes to read before anything that has not been read yet.
  void PutBack(std::string_view bytes) { buffer_.insert(0, bytes); }
  // Bytes kept that do not make a whole message yet.
  bool Pending() const { return !buffer_.empty() || state_ != State::Header || headerLine_; }

 private:
  enum class State : uint8_t { Header, Body, Skip, Resync };
  bool ReadHeader(LspFrame& frame);
  bool Fault(LspFrame& frame, std::string reason);

  std::string buffer_;
  State state_ = State::Header;
  int64_t length_ = -1;      // the header's Content-Length; -1 none yet
  bool headerLine_ = false;  // a header line has been read
  int64_t toSkip_ = 0;
  bool stalledFault_ = false;  // Stalled cut a body short
};

// A body with its header, as the server writes it.
std::string FrameMessage(std::string_view body);

}  // namespace quorlin
