// Draws cells the way the PC shows them: 8 x 16 glyphs of a font in the
// 16-colour palette, saved as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorlin {

struct ScreenImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;   // Width x Height x 3
  uint32_t Pixel(int x, int y) const {
    const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
};

// The standard palette, 0xRRGGBB.
uint32_t PaletteColour(int colour);

// Attribute bit 7 is a bright background (blinking is off, as the
// interface runs). Glyphs are glyphHeight lines high, 16 or 8 (the taller
// text mode).
ScreenImage RenderCells(const uint8_t* cells, int columns, int rows, const uint8_t* font, int glyphHeight = 16);
bool WritePng(const ScreenImage& image, const std::string& path);
bool ReadPng(const std::string& path, ScreenImage& image);

}  // namespace quorlin
