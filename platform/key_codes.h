// The PC's key codes, the vocabulary of the keyboard for every layer: the
// terminal decoder produces them, the toolkit and the pages read them. An
// ordinary key is one code; an extended key is KeyExtended followed by a
// second code. Make codes are what the keyboard controller last reported.
#pragma once

#include <cstdint>

namespace quorlin {

// First codes.
constexpr uint8_t KeyExtended = 0;
constexpr uint8_t KeyBackspace = 8;
constexpr uint8_t KeyTab = 9;
constexpr uint8_t KeyLineFeed = 10;   // Ctrl+Enter
constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyEscape = 27;

// Second codes of extended keys.
constexpr uint8_t KeyCtrlAt = 0x03;
constexpr uint8_t KeyShiftTab = 0x0F;
constexpr uint8_t KeyF1 = 0x3B;
constexpr uint8_t KeyHome = 0x47;
constexpr uint8_t KeyUp = 0x48;
constexpr uint8_t KeyPgUp = 0x49;
constexpr uint8_t KeyLeft = 0x4B;
constexpr uint8_t KeyRight = 0x4D;
constexpr uint8_t KeyEnd = 0x4F;
constexpr uint8_t KeyDown = 0x50;
constexpr uint8_t KeyPgDn = 0x51;
constexpr uint8_t KeyIns = 0x52;
constexpr uint8_t KeyDel = 0x53;
constexpr uint8_t KeyCtrlLeft = 0x73;
constexpr uint8_t KeyCtrlRight = 0x74;
constexpr uint8_t KeyAltBackspace = 0x0E;
constexpr uint8_t KeyAltEnter = 0x1C;
constexpr uint8_t KeyAltTab = 0xA5;
constexpr uint8_t KeyAlt1 = 0x78;   // Alt+1 to Alt+9 follow it
constexpr uint8_t KeyAlt0 = 0x81;
constexpr uint8_t KeyAltMinus = 0x82;
constexpr uint8_t KeyAltEquals = 0x83;

// Make codes.
constexpr uint8_t ScanEscape = 0x01;
constexpr uint8_t ScanBackspace = 0x0E;
constexpr uint8_t ScanTab = 0x0F;
constexpr uint8_t ScanEnter = 0x1C;
constexpr uint8_t ScanX = 0x2D;
constexpr uint8_t ScanSpace = 0x39;
constexpr uint8_t ScanF4 = 0x3E;

}  // namespace quorlin
