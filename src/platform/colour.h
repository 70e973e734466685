#pragma once
#include <cstdint>

namespace plat {

// Colours are 32-bit values with red in the low byte, then green, blue and,
// in the top byte, alpha: RGBA(r, g, b, a) = r | g << 8 | b << 16 | a << 24.
// Raster drawing ignores the alpha byte unless alpha blending is on; vector
// drawing always honours it, so vector colours are made with RGBA.
// In memory (little-endian) a colour is the bytes R, G, B, A: the same layout
// as one pixel of an image's pixel buffer.
using Colour = std::uint32_t;

constexpr Colour RGB(int r, int g, int b) {
  return static_cast<Colour>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
constexpr Colour RGBA(int r, int g, int b, int a) {
  return RGB(r, g, b) | static_cast<Colour>(a & 0xFF) << 24;
}
constexpr int Red(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int Green(Colour c) { return static_cast<int>(c >> 8 & 0xFF); }
constexpr int Blue(Colour c) { return static_cast<int>(c >> 16 & 0xFF); }
constexpr int Alpha(Colour c) { return static_cast<int>(c >> 24 & 0xFF); }
// The colour with its alpha byte replaced.
constexpr Colour WithAlpha(Colour c, int a) { return RGBA(Red(c), Green(c), Blue(c), a); }

constexpr Colour kBlack = RGBA(0, 0, 0, 255);
constexpr Colour kWhite = RGBA(255, 255, 255, 255);
constexpr Colour kTransparent = RGBA(0, 0, 0, 0);

}  // namespace plat
