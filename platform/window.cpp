#include "platform/window.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/key_codes.h"
#include "platform/pending_files.h"
#include "platform/polled_platform.h"
#include "platform/sdl_library.h"
#include "platform/window_display.h"
#include "platform/window_frame.h"
#include "platform/window_keys.h"

namespace quorlin {

namespace {

// After any event SDL itself is asked for events this long: what comes
// other than through the display's connection (an input method's text)
// arrives in that time.
constexpr uint64_t AwakeMilliseconds = 250;

// The driver's button bits from SDL's button mask.
uint8_t DriverButtons(uint32_t mask) {
  return static_cast<uint8_t>(((mask & SDL_BUTTON_LMASK) ? 1 : 0) | ((mask & SDL_BUTTON_RMASK) ? 2 : 0) |
                              ((mask & SDL_BUTTON_MMASK) ? 4 : 0));
}

class Window : public PolledPlatform {
 public:
  Window(const SdlLibrary& sdl, SDL_Window* window, int scale)
      : Sdl_(sdl), Window_(window), Scale_(scale), Pixels_(static_cast<size_t>(FrameWidth) * FrameHeight) {
    ClearCells();
    DisplayFd_ = DisplayConnection(Sdl_, Window_);
  }

  void BeginSession() override {
    if (Active_) return;
    Active_ = true;
    // SDL was told to leave the signals alone: an ending signal takes its
    // course, after the pending temporary files are removed.
    InstallPendingFileHandlers();
    Sdl_.SDL_ShowWindow(Window_);
    Sdl_.SDL_RaiseWindow(Window_);
    Sdl_.SDL_StartTextInput();
    Shown_ = false;
    AskSdl_ = true;
  }

  void EndSession() override {
    if (!Active_) return;
    Active_ = false;
    Sdl_.SDL_DestroyWindow(Window_);
    Window_ = nullptr;
    Sdl_.SDL_Quit();
  }

  uint8_t* TextMemory() override { return Memory_; }
  int TextRows() const override { return Rows_; }

  void SetTextMode(uint16_t mode) override {
    // The taller mode is the VGA's 50 rows of 8 x 8 cells, in the same 400
    // scan lines.
    Rows_ = (mode & ModeFont8x8) ? MaxScreenRows : StandardScreenRows;
    ClearCells();
    LoadedFont_ = nullptr;
    Blinking_ = true;
  }
  void LoadFont(const uint8_t* glyphs, int bytesPerGlyph) override {
    if (bytesPerGlyph == 16) LoadedFont_ = glyphs;
  }
  void SetBlinking(bool on) override { Blinking_ = on; }
  void SetCursorShape(CursorShape shape) override { Cursor_ = shape; }
  void SetCursorPosition(int column, int row) override {
    CursorColumn_ = column;
    CursorRow_ = row;
  }

  void Present(bool force) override {
    if (!FrameDue(force) || !Active_) return;
    FrameState state;
    state.Cells = Memory_;
    state.Rows = Rows_;
    state.Font = Rows_ == StandardScreenRows ? (LoadedFont_ ? LoadedFont_ : BuiltInFont8x16) : BuiltInFont8x8;
    state.Blinking = Blinking_;
    state.CursorVisible = CursorColumn_ >= 1 && CursorColumn_ <= ScreenColumns && CursorRow_ >= 1 && CursorRow_ <= Rows_;
    state.CursorColumn = CursorColumn_;
    state.CursorRow = CursorRow_;
    state.Cursor = Cursor_;
    // Only a change is drawn: an idle page costs a comparison a frame.
    const size_t bytes = static_cast<size_t>(Rows_) * BytesPerScreenRow;
    if (Shown_ && std::memcmp(Memory_, ShownCells_, bytes) == 0 && SameState(state)) {
      if (Exposed_) Show();
      return;
    }
    std::memcpy(ShownCells_, Memory_, bytes);
    ShownState_ = state;
    Shown_ = true;
    DrawFrame(state, Pixels_.data());
    Show();
  }

  bool ResetMouse() override {
    Latch_.Reset();
    return true;
  }
  // The window's own pointer stands for the driver's.
  void SetPointerVisible(bool) override {}
  void SetMouseSensitivity(uint16_t, uint16_t, uint16_t) override {}

  // A window has no speaker; the beeps are silent.
  void Sound(unsigned) override {}
  void NoSound() override {}

 private:
  void ClearCells() {
    for (int i = 0; i < TextMemorySize; i += 2) {
      Memory_[i] = ' ';
      Memory_[i + 1] = 0x07;
    }
  }

  bool SameState(const FrameState& s) const {
    const FrameState& t = ShownState_;
    return s.Rows == t.Rows && s.Font == t.Font && s.Blinking == t.Blinking && s.CursorVisible == t.CursorVisible &&
           s.CursorColumn == t.CursorColumn && s.CursorRow == t.CursorRow && s.Cursor.Start == t.Cursor.Start &&
           s.Cursor.End == t.Cursor.End;
  }

  // The frame into the window, each pixel a Scale_ x Scale_ square.
  void Show() {
    Exposed_ = false;
    SDL_Surface* target = Sdl_.SDL_GetWindowSurface(Window_);
    SDL_Surface* frame = Sdl_.SDL_CreateRGBSurfaceWithFormatFrom(Pixels_.data(), FrameWidth, FrameHeight, 32,
                                                                 FrameWidth * 4, SDL_PIXELFORMAT_RGB888);
    if (!target || !frame) {
      if (frame) Sdl_.SDL_FreeSurface(frame);
      return;
    }
    SDL_Rect to{0, 0, FrameWidth * Scale_, FrameHeight * Scale_};
    Sdl_.SDL_UpperBlitScaled(frame, nullptr, target, &to);
    Sdl_.SDL_FreeSurface(frame);
    Sdl_.SDL_UpdateWindowSurface(Window_);
    // Waiting for the display's answers may have read events along with
    // them, which no poll of the connection would see now; a frame shown
    // during a run may lie a long time before the next wait.
    AskSdl_ = true;
  }

  void Mouse(int x, int y, uint8_t buttons) {
    const int cellHeight = FrameHeight / Rows_;
    const int column = std::clamp(x / (8 * Scale_) + 1, 1, ScreenColumns);
    const int row = std::clamp(y / (cellHeight * Scale_) + 1, 1, Rows_);
    Latch_.Report(column, row, buttons);
  }

  // Idle, the wait is one poll of the display's connection: asking SDL
  // reads the connection a dozen times over, which at a thousand polls a
  // second cost more than the terminal face's whole idle loop.
  void Pump(int timeoutMs, KeyIntake::Overflow overflow) override {
    if (!Active_) return;
    if (DisplayFd_ >= 0 && !AskSdl_ && MonotonicMilliseconds() >= AwakeUntil_) {
      pollfd p{DisplayFd_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return;
      timeoutMs = 0;
    }
    AskSdl_ = false;
    SDL_Event e;
    bool have = timeoutMs > 0 ? Sdl_.SDL_WaitEventTimeout(&e, timeoutMs) : Sdl_.SDL_PollEvent(&e);
    if (have) AwakeUntil_ = MonotonicMilliseconds() + AwakeMilliseconds;
    for (; have; have = Sdl_.SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          // Closing the window is Alt+X.
          Keyboard_.EndOfEvents();
          Report(ExtendedKey(ScanX, ScanX, true));
          break;
        case SDL_KEYDOWN: Keyboard_.Press(e.key.keysym.sym, e.key.keysym.mod); break;
        case SDL_TEXTINPUT: Keyboard_.Text(e.text.text); break;
        case SDL_MOUSEMOTION: Mouse(e.motion.x, e.motion.y, DriverButtons(e.motion.state)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          const uint32_t bit = SDL_BUTTON(e.button.button);
          Buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? Buttons_ | bit : Buttons_ & ~bit;
          Mouse(e.button.x, e.button.y, DriverButtons(Buttons_));
          break;
        }
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Exposed_ = true;
          break;
        default: break;
      }
      PcKey key;
      while (Keyboard_.Next(key)) Report(key);
    }
    Keyboard_.EndOfEvents();
    PcKey key;
    while (Keyboard_.Next(key)) Report(key);
    if (Exposed_ && Shown_) Show();
    QueueKeys(overflow);
  }

  void Report(const PcKey& key) { Keys_.Report(key); }

  const SdlLibrary& Sdl_;
  SDL_Window* Window_;
  const int Scale_;
  bool Active_ = false;
  uint8_t Memory_[TextMemorySize];
  int Rows_ = StandardScreenRows;
  const uint8_t* LoadedFont_ = nullptr;
  bool Blinking_ = true;
  CursorShape Cursor_;
  int CursorColumn_ = 1, CursorRow_ = 1;
  // What the window shows now.
  bool Shown_ = false, Exposed_ = false;
  uint8_t ShownCells_[TextMemorySize];
  FrameState ShownState_;
  std::vector<uint32_t> Pixels_;
  WindowKeyboard Keyboard_;
  uint32_t Buttons_ = 0;
  int DisplayFd_ = -1;   // the X connection; -1 elsewhere, where SDL is always asked
  uint64_t AwakeUntil_ = 0;
  bool AskSdl_ = true;   // SDL may hold events already read from the connection
};

Window* Instance = nullptr;

}  // namespace

Platform* WindowPlatform(std::string* why) {
  if (Instance) return Instance;
  std::string reason;
  const SdlLibrary* sdl = LoadSdlLibrary(&reason);
  const auto refuse = [&](const std::string& text) {
    if (why) *why = text;
    return nullptr;
  };
  if (!sdl) return refuse(reason);
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool x11 = display && *display, onWayland = wayland && *wayland;
  if (!x11 && !onWayland) return refuse("nessuno schermo grafico (DISPLAY non impostato)");
  // Only the display named: a missing X server must not lead SDL on to the
  // console's own drivers.
  sdl->SDL_SetHint(SDL_HINT_VIDEODRIVER, onWayland ? (x11 ? "wayland,x11" : "wayland") : "x11");
  // The program ends on its own terms: SDL neither turns signals into
  // events nor keeps the screen saver off.
  sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl->SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The frame is drawn in memory and copied: the window's plain surface,
  // with no graphics driver loaded behind it.
  sdl->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (sdl->SDL_Init(SDL_INIT_VIDEO) != 0)
    return refuse(std::string("SDL non apre lo schermo ") + (x11 ? display : wayland) + ": " + sdl->SDL_GetError());
  SDL_Rect area{0, 0, FrameWidth, FrameHeight};
  if (sdl->SDL_GetDisplayUsableBounds(0, &area) != 0) area = {0, 0, FrameWidth, FrameHeight};
  const int scale = FrameScaleFor(area.w, area.h);
  SDL_Window* window = sdl->SDL_CreateWindow("Quorlin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                             FrameWidth * scale, FrameHeight * scale, SDL_WINDOW_HIDDEN);
  if (!window) {
    reason = std::string("SDL non apre la finestra: ") + sdl->SDL_GetError();
    sdl->SDL_Quit();
    return refuse(reason);
  }
  Instance = new Window(*sdl, window, scale);   // lives until the process ends
  return Instance;
}

}  // namespace quorlin
