/*
 * Decodes an uncompressed BMP held in memory into a top-row-first RGB image, checking each offset
 * it reads against the buffer size. ImagePage then samples that image as a page stretched over the
 * scanner glass.
 */
#include "outside/virtualscanner/bmp_page.h"

#include <algorithm>

namespace vscan {
namespace {

// Reads n bytes as a little-endian unsigned value.
uint32_t Le(const uint8_t* p, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

// Pixels above this are refused (a sane page at a sane resolution).
constexpr uint64_t kMaxPixels = 64ull << 20;

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, RgbImage& out, std::string& error) {
  // 26 bytes is the file header plus the smallest, 12-byte core header.
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') {
    error = "not a BMP file";
    return false;
  }
  const uint32_t bitsOffset = Le(data + 10, 4);
  const uint32_t headerSize = Le(data + 14, 4);
  if (headerSize < 12 || headerSize > size - 14) {
    error = "BMP header is cut short";
    return false;
  }
  int64_t width, height;
  uint32_t bits, compression = 0, used = 0;
  size_t entry = 4;
  // Core header: 16-bit width and signed height, 3-byte colour entries; info headers use 32-bit
  // fields and 4-byte entries.
  if (headerSize == 12) {
    width = Le(data + 18, 2);
    height = static_cast<int16_t>(Le(data + 20, 2));
    bits = Le(data + 24, 2);
    entry = 3;
  } else {
    if (headerSize < 40) {
      error = "unknown BMP header";
      return false;
    }
    width = static_cast<int32_t>(Le(data + 18, 4));
    height = static_cast<int32_t>(Le(data + 22, 4));
    bits = Le(data + 28, 2);
    compression = Le(data + 30, 4);
    used = Le(data + 46, 4);
  }
  if (compression != 0) {
    error = "compressed BMP files are not supported";
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    error = "unsupported BMP bit depth";
    return false;
  }
  const bool topDown = height < 0;
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * height > kMaxPixels) {
    error = "BMP size out of range";
    return false;
  }
  std::vector<Rgb> palette;
  if (bits <= 8) {
    const size_t most = size_t{1} << bits;
    // A colour-used count of 0 or above 2^bits means the full table.
    const size_t count = used == 0 || used > most ? most : used;
    const size_t at = 14 + headerSize;
    // Divides rather than multiplies so the check cannot overflow.
    if (count > (size - at) / entry) {
      error = "BMP colour table is cut short";
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* q = data + at + i * entry;
      palette.push_back(Rgb{q[2], q[1], q[0]});
    }
  }
  const size_t stride = DibStride(static_cast<int>(width), static_cast<int>(bits));
  if (bitsOffset > size || stride * static_cast<uint64_t>(height) > size - bitsOffset) {
    error = "BMP pixel data is cut short";
    return false;
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.pixels.assign(static_cast<size_t>(width) * height, Rgb{0, 0, 0});
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = data + bitsOffset + stride * (topDown ? y : height - 1 - y);
    for (int64_t x = 0; x < width; ++x) {
      Rgb c{0, 0, 0};
      // 32-bit pixels use their first three bytes, blue first, and ignore the fourth.
      if (bits >= 24) {
        const uint8_t* p = row + x * (bits / 8);
        c = Rgb{p[2], p[1], p[0]};
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        // Leftmost pixel sits in the high bits: at 4 bits x=2 is byte 1's high nibble (shift 4),
        // x=3 its low nibble. Indices past the palette stay black.
        const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index < palette.size()) c = palette[index];
      }
      out.pixels[static_cast<size_t>(y) * width + x] = c;
    }
  }
  return true;
}

ImagePage::ImagePage(RgbImage image, double glassWidth, double glassHeight)
    : image_(std::move(image)), glassWidth_(glassWidth), glassHeight_(glassHeight) {}

// Nearest pixel, no interpolation: with glass width 8.5 and 850 pixels, x=4.25 gives column 425.
// Outside the glass, or with no pixels, it is white.
Rgb ImagePage::At(double x, double y) const {
  if (x < 0 || y < 0 || x >= glassWidth_ || y >= glassHeight_ || image_.pixels.empty())
    return Rgb{255, 255, 255};
  const int px = std::min(image_.width - 1, static_cast<int>(x / glassWidth_ * image_.width));
  const int py = std::min(image_.height - 1, static_cast<int>(y / glassHeight_ * image_.height));
  return image_.pixels[static_cast<size_t>(py) * image_.width + px];
}

}  // namespace vscan
