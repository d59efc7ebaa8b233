/*
 * Copies a window's pixels from an X server into packed RGB. GrabWindow opens its own connection
 * for each call, takes the window's size first, then splits each fetched pixel with Channel, once
 * per colour mask.
 */
#include "tests/support/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorlin {

namespace {
// A channel of a pixel, by its mask, widened to 8 bits.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  // An empty mask has no set bit for the loop below to stop at.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long top = mask >> shift;
  // With mask 0xF800, shift is 11 and top is 31: a field of 16 gives 16 * 255 / 31 = 131, a full
  // one 255.
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / top);
}
}  // namespace

bool GrabWindow(const std::string& display, unsigned long window, ScreenImage& image) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  XWindowAttributes attributes;
  bool ok = XGetWindowAttributes(dpy, window, &attributes) != 0;
  XImage* shot = ok ? XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attributes.width),
                                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)
                    : nullptr;
  // Without a shot the caller's image keeps its old size and pixels.
  if (shot) {
    image.Width = attributes.width;
    image.Height = attributes.height;
    image.Rgb.resize(static_cast<size_t>(image.Width) * image.Height * 3);
    for (int y = 0; y < image.Height; ++y) {
      for (int x = 0; x < image.Width; ++x) {
        const unsigned long pixel = XGetPixel(shot, x, y);
        uint8_t* p = &image.Rgb[(static_cast<size_t>(y) * image.Width + x) * 3];
        p[0] = Channel(pixel, shot->red_mask);
        p[1] = Channel(pixel, shot->green_mask);
        p[2] = Channel(pixel, shot->blue_mask);
      }
    }
    XDestroyImage(shot);
  }
  XCloseDisplay(dpy);
  return shot != nullptr;
}

}  // namespace quorlin
