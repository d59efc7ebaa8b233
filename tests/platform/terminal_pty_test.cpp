// The terminal backend in process on a pseudo-terminal: the backend holds
// the slave side as its terminal, the test types into the master and reads
// back what the backend draws.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal.h"

namespace quorlin {
namespace {

using Clock = std::chrono::steady_clock;

// Written on the slave after the backend's own bytes: all that comes before
// it on the master is what the backend sent.
constexpr std::string_view Marker = "<quorlin-pty-marker>";

class TerminalOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // The master is drained all the time: a whole screen must never fill
    // the pseudo-terminal's buffer while the test waits on the backend.
    reader_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<size_t>(n));
        arrived_.notify_all();
      }
    });
    terminal_ = TerminalPlatformOn(slave_, slave_, true);
    terminal_->BeginSession();
    entered_ = Sent();
  }
  void TearDown() override {
    if (terminal_) terminal_->EndSession();
    if (slave_ >= 0) ::close(slave_);   // the reader's read ends
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) ::close(master_);
  }

  // What the backend has sent since the last call.
  std::string Sent() {
    EXPECT_EQ(::write(slave_, Marker.data(), Marker.size()), static_cast<ssize_t>(Marker.size()));
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(5),
                                  [&] { return received_.find(Marker) != std::string::npos; }));
    const size_t at = received_.find(Marker);
    if (at == std::string::npos) return received_;
    std::string sent = received_.substr(0, at);
    received_.erase(0, at + Marker.size());
    return sent;
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The key codes the program reads, until count have come or time is up.
  std::vector<int> Keys(size_t count) {
    std::vector<int> codes;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (codes.size() < count && Clock::now() < until) {
      terminal_->WaitForInput(50);
      while (terminal_->KeyAvailable()) codes.push_back(terminal_->ReadKey());
    }
    return codes;
  }

  void Put(int column, int row, uint8_t ch, uint8_t attribute) {
    uint8_t* cell = terminal_->TextMemory() + (row - 1) * BytesPerScreenRow + (column - 1) * 2;
    cell[0] = ch;
    cell[1] = attribute;
  }

  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
  std::string entered_;
  std::unique_ptr<Platform> terminal_;
};

TEST_F(TerminalOnPty, EntersTheScreenWithMouseReportsAndLeavesIt) {
  EXPECT_NE(entered_.find("\x1b[?1049h"), std::string::npos) << entered_;
  EXPECT_NE(entered_.find("\x1b[?1006h"), std::string::npos) << entered_;
  terminal_->EndSession();
  const std::string left = Sent();
  EXPECT_NE(left.find("\x1b[?1006l"), std::string::npos) << left;
  EXPECT_NE(left.find("\x1b[?1049l"), std::string::npos) << left;
  terminal_.reset();
}

// Bytes as the terminal delivers them, read by the backend's own loop: a
// sequence cut between two writes, a lone Esc that only its wait resolves,
// and Alt seen in the last key event.
TEST_F(TerminalOnPty, TypedBytesBecomeKeys) {
  struct {
    const char* Name;
    std::vector<std::string> Pieces;
    std::vector<int> Codes;
    uint8_t ScanCode;
    bool Alt;
  } cases[] = {
      {"letter", {"a"}, {97}, 0x1E, false},
      {"two keys", {"q\r"}, {113, 13}, 0x1C, false},
      {"up", {"\x1b[A"}, {0, 72}, 0x48, false},
      {"f5 in two writes", {"\x1b[1", "5~"}, {0, 63}, 0x3F, false},
      {"lone esc", {"\x1b"}, {27}, 0x01, false},
      {"alt+x", {"\x1bx"}, {0, 45}, 0x2D, true},
  };
  for (const auto& c : cases) {
    for (const std::string& piece : c.Pieces) {
      Type(piece);
      terminal_->KeyAvailable();   // takes what has come so far
    }
    EXPECT_EQ(Keys(c.Codes.size()), c.Codes) << c.Name;
    const KeyEventInfo last = terminal_->LastKeyEvent();
    EXPECT_EQ(last.ScanCode, c.ScanCode) << c.Name;
    EXPECT_EQ(last.Alt, c.Alt) << c.Name;
  }
}

TEST_F(TerminalOnPty, AClickIsReadAsPixelsOfItsCell) {
  Type("\x1b[<0;10;4M");
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;
  for (const auto until = Clock::now() + std::chrono::seconds(3); buttons == 0 && Clock::now() < until;)
    terminal_->ReadMouse(x, y, buttons);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(x, 72);
  EXPECT_EQ(y, 24);
}

// The first frame draws every cell in its glyph and colours; a frame with
// nothing changed sends nothing; a changed cell is sent alone.
TEST_F(TerminalOnPty, PresentSendsOnlyWhatChanged) {
  terminal_->SetTextMode(ModeColour80);
  terminal_->SetCursorShape({0x20, 0});   // hidden, so no cursor moves either
  Put(1, 1, 'A', 0x1F);
  Put(2, 1, 0xB0, 0x1F);   // light shade
  terminal_->Present(true);
  const std::string first = Sent();
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos) << first;
  EXPECT_NE(first.find("\x1b[1;1H\x1b[0;97;44mA\xe2\x96\x91\x1b[0;37;40m "), std::string::npos) << first;
  EXPECT_NE(first.find("\x1b[25;1H"), std::string::npos) << first;

  terminal_->Present(true);
  EXPECT_EQ(Sent(), "");

  Put(10, 5, 'B', 0x4E);
  terminal_->Present(true);
  EXPECT_EQ(Sent(), "\x1b[5;10H\x1b[0;93;41mB");
}

}  // namespace
}  // namespace quorlin
