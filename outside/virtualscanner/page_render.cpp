/*
 * Renders a PagePicture into a packed DIB in memory: the header, a grey colour table for 1- and
 * 8-bit output, then bottom-up rows sampled at pixel centres. The pixel type picks 1, 8 or 24 bits
 * per pixel. Grey and black-and-white output go through a luma value and the tone adjustment, and
 * vanilla output inverts the table and the 8-bit values. Sizes are checked before allocation to
 * stay within kMaxDibBytes. MakeMalformed then edits a finished DIB in place to inject a fault.
 */
#include "outside/virtualscanner/page_render.h"

#include <algorithm>
#include <cmath>

namespace vscan {
namespace {

// Little-endian writes; the caller keeps at + 1 (or at + 3 for Put32) inside the buffer.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Integer luma weights that add up to 1000, so pure white stays 255.
uint8_t Grey(const Rgb& c) { return static_cast<uint8_t>((299 * c.r + 587 * c.g + 114 * c.b) / 1000); }

}  // namespace

int PixelsAcross(double from, double to, double dpi) {
  // For example, 8.5 inches at 100 dpi gives 850 pixels. Negative, zero and NaN extents give 0,
  // and so does any extent over a million pixels.
  const double n = (to - from) * dpi;
  if (!(n > 0) || n > 1e6) return 0;
  return static_cast<int>(n + 0.5);
}

size_t DibStride(int width, int bitsPerPixel) {
  // For example, a width of 850 at 1 bit gives (850 + 31) / 32 = 27 words, which is 108 bytes.
  return ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

uint8_t AdjustTone(uint8_t v, double brightness, double contrast) {
  // Contrast scales the distance from 128: +1000 doubles it and -1000 flattens every value to 128.
  // Brightness 1000 adds 128. For example, v = 200 with contrast 500 gives 72 * 1.5 + 128 = 236.
  const double out = (v - 128.0) * (1000.0 + contrast) / 1000.0 + 128.0 + brightness * 128.0 / 1000.0;
  return static_cast<uint8_t>(std::clamp(std::lround(out), 0L, 255L));
}

std::optional<std::vector<uint8_t>> RenderDib(const PagePicture& page, const PageSettings& settings) {
  const int width = PixelsAcross(settings.left, settings.right, settings.xdpi);
  const int height = PixelsAcross(settings.top, settings.bottom, settings.ydpi);
  if (width <= 0 || height <= 0) return std::nullopt;
  // Any pixel type other than 0 or 1 renders as 24-bit colour, which has no colour table.
  const int bits = settings.pixelType == 0 ? 1 : settings.pixelType == 1 ? 8 : 24;
  const size_t colours = bits == 1 ? 2 : bits == 8 ? 256 : 0;
  const size_t stride = DibStride(width, bits);
  const size_t bitsOffset = kInfoHeaderSize + colours * 4;
  // Dividing before multiplying keeps stride * height from overflowing size_t.
  if (stride > kMaxDibBytes / static_cast<size_t>(height)) return std::nullopt;
  const size_t imageSize = stride * height;
  if (bitsOffset + imageSize > kMaxDibBytes) return std::nullopt;

  std::vector<uint8_t> dib(bitsOffset + imageSize, 0);
  Put32(dib, 0, kInfoHeaderSize);
  Put32(dib, 4, static_cast<uint32_t>(width));
  Put32(dib, 8, static_cast<uint32_t>(height));
  Put16(dib, 12, 1);
  Put16(dib, 14, static_cast<uint32_t>(bits));
  Put32(dib, 16, 0);  // BI_RGB
  Put32(dib, 20, static_cast<uint32_t>(imageSize));
  Put32(dib, 24, static_cast<uint32_t>(std::lround(settings.xdpi / 0.0254)));
  Put32(dib, 28, static_cast<uint32_t>(std::lround(settings.ydpi / 0.0254)));
  Put32(dib, 32, static_cast<uint32_t>(colours));
  Put32(dib, 36, 0);
  for (size_t i = 0; i < colours; ++i) {
    // Grey levels from index 0 upward; vanilla runs from white.
    uint8_t level = static_cast<uint8_t>(colours == 2 ? i * 255 : i);
    if (settings.vanilla) level = static_cast<uint8_t>(255 - level);
    uint8_t* q = &dib[kInfoHeaderSize + i * 4];
    q[0] = q[1] = q[2] = level;
  }

  for (int y = 0; y < height; ++y) {
    // Bottom-up: the first row in memory is the bottom of the frame.
    uint8_t* row = &dib[bitsOffset + static_cast<size_t>(height - 1 - y) * stride];
    // Each pixel samples the centre of its area: at 100 dpi, pixel 0 reads 0.005 inch into the
    // frame.
    const double py = settings.top + (y + 0.5) / settings.ydpi;
    for (int x = 0; x < width; ++x) {
      const double px = settings.left + (x + 0.5) / settings.xdpi;
      const Rgb c = page.At(px, py);
      if (bits == 24) {
        // Each 24-bit pixel is stored as blue, green, red.
        row[x * 3 + 0] = AdjustTone(c.b, settings.brightness, settings.contrast);
        row[x * 3 + 1] = AdjustTone(c.g, settings.brightness, settings.contrast);
        row[x * 3 + 2] = AdjustTone(c.r, settings.brightness, settings.contrast);
        continue;
      }
      uint8_t g = AdjustTone(Grey(c), settings.brightness, settings.contrast);
      if (bits == 8) {
        // Vanilla stores the inverted value, so reading it through the reversed table gives the
        // same grey.
        row[x] = settings.vanilla ? static_cast<uint8_t>(255 - g) : g;
        continue;
      }
      // The threshold is 128. A set bit selects table entry 1, with the leftmost pixel in the high
      // bit. Under vanilla, entry 1 is black, so the bit is set for black pixels instead of white
      // ones.
      const bool white = g >= 128;
      if (white != settings.vanilla) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return dib;
}

void MakeMalformed(std::vector<uint8_t>& dib, MalformedKind kind) {
  if (dib.size() < kInfoHeaderSize) return;
  switch (kind) {
    case MalformedKind::Height: {
      // The declared height is doubled while only the rendered rows exist, and the image size
      // field is zeroed.
      const uint32_t h = dib[8] | dib[9] << 8 | dib[10] << 16 | static_cast<uint32_t>(dib[11]) << 24;
      Put32(dib, 8, h * 2);
      Put32(dib, 20, 0);
      break;
    }
    case MalformedKind::ColorCount:
      // The header declares 4096 table entries, more than the 2 or 256 present, or none for
      // 24-bit.
      Put32(dib, 32, 4096);
      break;
    case MalformedKind::HeaderSize:
      Put32(dib, 0, kMalformedHeaderSize);
      break;
    case MalformedKind::Unlockable:
      break;  // the bytes are good; the block they travel in is not
  }
}

}  // namespace vscan
