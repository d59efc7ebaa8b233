/*
 * Draws a text screen, stored as pairs of character and attribute bytes, into a packed RGB
 * picture, and writes or reads such pictures as PNG through libpng. RenderCells, WritePng and
 * ReadPng share one layout: rows from the top, three bytes a pixel, no padding between rows. A
 * picture read back can therefore be compared byte for byte with a rendered one.
 */
#include "tests/support/screen_png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace quorlin {

uint32_t PaletteColour(int colour) {
  static const uint32_t palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return palette[colour & 15];
}

ScreenImage RenderCells(const uint8_t* cells, int columns, int rows, const uint8_t* font, int glyphHeight) {
  ScreenImage image;
  image.Width = columns * 8;
  image.Height = rows * glyphHeight;
  image.Rgb.assign(static_cast<size_t>(image.Width) * image.Height * 3, 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const uint8_t ch = cells[(r * columns + c) * 2], attr = cells[(r * columns + c) * 2 + 1];
      // The low four bits choose the ink and the high four the paper: 0x1E gives 0xFFFF55 on
      // 0x0000AA. Bit 7 belongs to the paper, so it selects a bright background and not blinking.
      const uint32_t ink = PaletteColour(attr & 15), paper = PaletteColour(attr >> 4);
      for (int line = 0; line < glyphHeight; ++line) {
        const uint8_t bits = font[ch * glyphHeight + line];
        for (int px = 0; px < 8; ++px) {
          const uint32_t rgb = (bits & (0x80 >> px)) ? ink : paper;
          uint8_t* p = &image.Rgb[((static_cast<size_t>(r) * glyphHeight + line) * image.Width + c * 8 + px) * 3];
          p[0] = static_cast<uint8_t>(rgb >> 16);
          p[1] = static_cast<uint8_t>(rgb >> 8);
          p[2] = static_cast<uint8_t>(rgb);
        }
      }
    }
  }
  return image;
}

bool WritePng(const ScreenImage& image, const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports errors by jumping back here, so this must precede the calls that write. No
  // object with a destructor may be created below it, since the jump would skip its cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.Height; ++y)
    png_write_row(png, &image.Rgb[static_cast<size_t>(y) * image.Width * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool ReadPng(const std::string& path, ScreenImage& image) {
  png_image read;
  std::memset(&read, 0, sizeof read);
  read.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&read, path.c_str())) return false;
  // Set before PNG_IMAGE_SIZE, which computes the buffer size from the format. Failure before this
  // point leaves image untouched; a later one leaves it already resized.
  read.format = PNG_FORMAT_RGB;
  image.Width = static_cast<int>(read.width);
  image.Height = static_cast<int>(read.height);
  image.Rgb.resize(PNG_IMAGE_SIZE(read));
  const bool ok = png_image_finish_read(&read, nullptr, image.Rgb.data(), 0, nullptr) != 0;
  png_image_free(&read);
  return ok;
}

}  // namespace quorlin
