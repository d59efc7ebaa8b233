/*
 * Cuts a byte stream into message bodies by their headers, and frames outgoing bodies the same
 * way. Feed adds bytes to one buffer and Next consumes them as a state machine: Header leads to
 * Body and back, a malformed header line leads to Resync, and an oversized body to Skip, which
 * Feed itself works off. One Feed may bring several messages, so Next is called until it returns
 * false.
 */
#include "app/lsp_framing.h"

#include <algorithm>
#include <cctype>

namespace quorlin {

namespace {

constexpr size_t MaxHeaderLine = 1024;
constexpr std::string_view LengthName = "content-length";

bool SameLetters(std::string_view a, std::string_view lowered) {
  if (a.size() != lowered.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != lowered[i]) return false;
  return true;
}

// Where the next "Content-Length:" begins, in any letter case.
size_t FindLengthHeader(std::string_view text, size_t from) {
  // The bound leaves room for the colon after the name, so a name at the very end of the text is
  // not a match yet.
  for (size_t i = from; i + LengthName.size() < text.size(); ++i)
    if (SameLetters(text.substr(i, LengthName.size()), LengthName) && text[i + LengthName.size()] == ':') return i;
  return std::string_view::npos;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

void LspFrameDecoder::Feed(std::string_view bytes) {
  if (state_ == State::Skip) {
    const int64_t n = std::min<int64_t>(toSkip_, static_cast<int64_t>(bytes.size()));
    toSkip_ -= n;
    bytes.remove_prefix(static_cast<size_t>(n));
    // Bytes left after the skipped body belong to the next message and go into the buffer below.
    if (toSkip_ == 0) state_ = State::Header;
  }
  buffer_.append(bytes);
}

bool LspFrameDecoder::Fault(LspFrame& frame, std::string reason) {
  frame.Fault = true;
  frame.Body = std::move(reason);
  length_ = -1;
  headerLine_ = false;
  return true;
}

bool LspFrameDecoder::ReadHeader(LspFrame& frame) {
  // A broken line: from its second byte on, the next Content-Length header
  // may still start a message.
  const auto broken = [&](const char* reason) {
    // With this byte kept, Resync would find a line such as "Content-Length: x" at 0 again and
    // report it without end.
    buffer_.erase(0, 1);
    state_ = State::Resync;
    return Fault(frame, reason);
  };
  for (;;) {
    const size_t lf = buffer_.find('\n');
    if (lf == std::string::npos || lf > MaxHeaderLine) {
      if (lf == std::string::npos && buffer_.size() <= MaxHeaderLine) return false;
      return broken("riga di intestazione troppo lunga");
    }
    std::string_view line(buffer_.data(), lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
      buffer_.erase(0, lf + 1);
      // Empty lines between messages are passed over.
      if (!headerLine_) continue;
      // The state stays Header here, so the bytes after the empty line are read as header lines.
      if (length_ < 0) return Fault(frame, "manca l'intestazione Content-Length");
      headerLine_ = false;
      state_ = State::Body;
      return false;
    }
    const size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon == std::string_view::npos ? 0 : colon);
    if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-") !=
                            std::string_view::npos)
      return broken("intestazione non valida");
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (SameLetters(name, LengthName)) {
      // Twelve digits stay far below the limit of int64_t, so the sum below can't overflow.
      if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string_view::npos)
        return broken("Content-Length non \x8A un numero");
      length_ = 0;
      for (char c : value) length_ = length_ * 10 + (c - '0');
    }
    headerLine_ = true;
    // The name and value are views into the buffer, so the line is erased only after their last
    // use.
    buffer_.erase(0, lf + 1);
  }
}

bool LspFrameDecoder::Next(LspFrame& frame) {
  frame = {};
  // This comes before any reading: Fault also resets the length that the cut body left behind.
  if (stalledFault_) {
    stalledFault_ = false;
    return Fault(frame, "il messaggio \x8A pi\x97 corto del suo Content-Length");
  }
  for (;;) {
    switch (state_) {
      case State::Skip: return false;
      case State::Resync: {
        // Broken bytes up to the next header that can start a message.
        const size_t at = FindLengthHeader(buffer_, 0);
        if (at == std::string::npos) {
          // The last 14 bytes stay, since they may be a header name whose colon comes with the
          // next Feed.
          if (buffer_.size() > LengthName.size()) buffer_.erase(0, buffer_.size() - LengthName.size());
          return false;
        }
        buffer_.erase(0, at);
        state_ = State::Header;
        break;
      }
      case State::Header:
        if (ReadHeader(frame)) return true;
        // ReadHeader returns false both when it needs more bytes and when the header is complete;
        // only the state tells them apart.
        if (state_ == State::Header) return false;
        break;
      case State::Body: {
        if (length_ > MaxMessageBytes) {
          const int64_t held = std::min<int64_t>(length_, static_cast<int64_t>(buffer_.size()));
          buffer_.erase(0, static_cast<size_t>(held));
          // With a length of 70000000 and 1000 bytes held, 69999000 are left for Feed to drop. The
          // buffer is then empty, so Skip has only new bytes to deal with.
          toSkip_ = length_ - held;
          state_ = toSkip_ ? State::Skip : State::Header;
          return Fault(frame, "messaggio troppo grande (pi\x97 di 64 MB)");
        }
        if (static_cast<int64_t>(buffer_.size()) < length_) return false;
        frame.Body = buffer_.substr(0, static_cast<size_t>(length_));
        buffer_.erase(0, static_cast<size_t>(length_));
        length_ = -1;
        state_ = State::Header;
        return true;
      }
    }
  }
}

// Meant to be called after Next has returned false: a whole body still in the buffer would be cut
// as well if it held a header. The fault itself is given by the following Next.
void LspFrameDecoder::Stalled() {
  if (state_ != State::Body) return;
  const size_t at = FindLengthHeader(buffer_, 0);
  if (at == std::string::npos) return;
  // The body is cut where the next message starts.
  buffer_.erase(0, at);
  state_ = State::Header;
  stalledFault_ = true;
}

std::string FrameMessage(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace quorlin
