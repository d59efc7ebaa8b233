// A window's key presses and text events into PC keys: a table of events
// and the codes ReadKey hands out, with the make code and Alt of the last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/window_keys.h"

namespace {

using namespace quorlin;

// One event: a press (key and modifiers) or, with Text set, a text event.
struct Event {
  SDL_Keycode Key = 0;
  uint16_t Mod = 0;
  // Null marks a press. Feed tests the pointer and not the characters, so even an empty string
  // would count as a text event.
  const char* Text = nullptr;
};

// Each call starts a fresh keyboard, so no key held back by one case can leak into the next. All
// events go in before the first key is taken out, and the codes of all keys are joined into one
// list.
std::string Feed(const std::vector<Event>& events, PcKey* last = nullptr) {
  WindowKeyboard keyboard;
  for (const Event& e : events) {
    if (e.Text)
      keyboard.Text(e.Text);
    else
      keyboard.Press(e.Key, e.Mod);
  }
  // Says that no more text will follow. A right Alt press still waiting for its character has to
  // be settled by now: Press('f', KMOD_RALT) alone is expected to give 0,33.
  keyboard.EndOfEvents();
  std::string codes;
  PcKey key;
  while (keyboard.Next(key)) {
    // A key may carry more than one code, and nothing marks where one key ends: "9,0,15" is Tab
    // (9) followed by Shift+Tab (0,15).
    for (int i = 0; i < key.CodeCount; ++i) codes += (codes.empty() ? "" : ",") + std::to_string(key.Codes[i]);
    // Overwritten for each key, so the final one remains; if no key comes out, the caller's value
    // stays untouched.
    if (last) *last = key;
  }
  return codes;
}

// Num Lock is on unless a case says otherwise. A modifier passed in replaces it rather than adding
// to it, so the keypad cases pass 0 to turn it off.
Event Press(SDL_Keycode key, uint16_t mod = KMOD_NUM) { return {key, mod, nullptr}; }
Event Text(const char* text) { return {0, 0, text}; }

TEST(WindowKeyboard, EventsBecomePcKeys) {
  struct Case {
    const char* Name;
    std::vector<Event> Events;
    // Decimal codes separated by commas; empty when the events must give no key.
    std::string Codes;
  } cases[] = {
      {"a letter comes from its text, once", {Press('a'), Text("a")}, "97"},
      {"the layout decides the character", {Press(';', KMOD_SHIFT), Text("\xC3\xA8")}, "138"},   // è
      {"a character outside code page 437 is dropped", {Press('a'), Text("\xE2\x82\xAC")}, ""},
      {"a pasted string", {Text("a/b")}, "97,47,98"},
      {"Enter", {Press(SDLK_RETURN)}, "13"},
      {"the keypad's Enter", {Press(SDLK_KP_ENTER)}, "13"},
      {"Ctrl+Enter", {Press(SDLK_RETURN, KMOD_LCTRL)}, "10"},
      {"Backspace", {Press(SDLK_BACKSPACE)}, "8"},
      {"Tab and Shift+Tab", {Press(SDLK_TAB), Press(SDLK_TAB, KMOD_LSHIFT)}, "9,0,15"},
      {"Esc", {Press(SDLK_ESCAPE)}, "27"},
      {"arrows, Home, End, Del", {Press(SDLK_LEFT), Press(SDLK_HOME), Press(SDLK_END), Press(SDLK_DELETE)},
       "0,75,0,71,0,79,0,83"},
      {"Ctrl+Left", {Press(SDLK_LEFT, KMOD_RCTRL)}, "0,115"},
      {"F1 and F10; F11 has its own code", {Press(SDLK_F1), Press(SDLK_F10), Press(SDLK_F11)}, "0,59,0,68,0,133"},
      {"the keypad moves the cursor while Num Lock is off", {Press(SDLK_KP_8, 0), Press(SDLK_KP_1, 0)}, "0,72,0,79"},
      {"with Num Lock on its digits come as text", {Press(SDLK_KP_8), Text("8")}, "56"},
      {"Ctrl+letter, its text dropped", {Press('c', KMOD_LCTRL), Text("c")}, "3"},
      {"Alt+X, its text dropped", {Press('x', KMOD_LALT), Text("x")}, "0,45"},
      {"Alt+F4", {Press(SDLK_F4, KMOD_LALT)}, "0,107"},
      {"Alt+digit", {Press('1', KMOD_LALT), Text("1")}, "0,120"},
      {"right Alt with the key's own character is Alt", {Press('x', KMOD_RALT), Text("x")}, "0,45"},
      {"right Alt typing another character is AltGr", {Press(SDLK_LEFTBRACKET, KMOD_RALT), Text("@")}, "64"},
      {"right Alt whose text never comes is Alt", {Press('f', KMOD_RALT)}, "0,33"},
      {"a held right Alt key goes before the next press", {Press('f', KMOD_RALT), Press(SDLK_ESCAPE)}, "0,33,27"},
      {"Shift, Ctrl and Alt alone are no keys", {Press(SDLK_LSHIFT), Press(SDLK_LCTRL), Press(SDLK_LALT)}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Codes, Feed(c.Events)) << c.Name;
}

TEST(WindowKeyboard, LastKeyHasTheMakeCodeAndAlt) {
  struct Case {
    std::vector<Event> Events;
    uint8_t Scan;
    bool Alt;
  } cases[] = {
      {{Press('x', KMOD_LALT)}, ScanX, true},
      {{Press(SDLK_F4, KMOD_RALT)}, ScanF4, true},
      {{Press('x'), Text("x")}, ScanX, false},
      {{Press(SDLK_RETURN)}, ScanEnter, false},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so a result left by the previous one cannot satisfy the checks.
    PcKey last;
    Feed(c.Events, &last);
    EXPECT_EQ(c.Scan, last.ScanCode);
    EXPECT_EQ(c.Alt, last.Alt);
  }
}

}  // namespace
