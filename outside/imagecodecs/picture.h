// A decoded picture in memory, independent of the platform: rows top-down,
// 1 and 4 bits packed most significant first, 8 bits as palette indices,
// 24 bits as blue, green, red (the order of Windows device-independent
// bitmaps, so rows copy straight into one).
#pragma once
#include "outside/imagecodecs/errors.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagelib {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  int bits = 24;              // 1, 4, 8 or 24
  std::vector<Rgb> palette;   // 2, 16 or up to 256 entries below 24 bits
  size_t stride = 0;          // bytes per row
  std::vector<uint8_t> pixels;

  // Sets the size and clears the pixels; false when too large to hold.
  bool Allocate(uint32_t w, uint32_t h, int depth);
  uint8_t* Row(uint32_t y) { return pixels.data() + y * stride; }
  const uint8_t* Row(uint32_t y) const { return pixels.data() + y * stride; }
  Rgb At(uint32_t x, uint32_t y) const;       // the colour of a pixel
  int Index(uint32_t x, uint32_t y) const;    // palette index (below 24 bits)
  void SetIndex(uint32_t x, uint32_t y, int v);
};

// Largest picture we take on: 2^28 bytes of pixels.
constexpr uint64_t kMaxPictureBytes = 1ull << 28;

// Converts to 1, 4, 8 or 24 bits (0 keeps the depth). Reductions use a
// grey palette when the picture holds only greys, else black and white (1),
// the 16 VGA colours (4) or a 6x6x6 colour cube (8); `dither` diffuses the
// error (Floyd-Steinberg) instead of taking the nearest colour.
Picture ConvertDepth(const Picture& src, int bits, bool dither);

// Our own readers of formats the platform may lack. Whole files in memory.
Result DecodePcx(const uint8_t* data, size_t size, Picture& out);
Result DecodeTga(const uint8_t* data, size_t size, Picture& out);

}  // namespace imagelib
