// PCX: 128-byte header, run-length coded scan lines of `planes` planes.
// Read: 1 bit (1 or 4 planes), 8 bits (1 plane with the 256-colour palette
// at the end, or grey without it), 24 bits (3 planes of 8 bits).
#include "outside/imagecodecs/picture.h"

namespace imagelib {
namespace {
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

Result DecodePcx(const uint8_t* data, size_t size, Picture& out) {
  if (size < 128) return size == 0 || data[0] != 10 ? ErrCorrupt : ErrTruncated;
  const uint8_t* h = data;
  if (h[0] != 10 || h[2] > 1) return ErrCorrupt;
  const int bpp = h[3], planes = h[65];
  const uint16_t xmin = U16(h + 4), ymin = U16(h + 6), xmax = U16(h + 8), ymax = U16(h + 10);
  const uint32_t bytesPerLine = U16(h + 66);
  if (xmax < xmin || ymax < ymin || bytesPerLine == 0) return ErrCorrupt;
  const uint32_t width = uint32_t(xmax - xmin) + 1, height = uint32_t(ymax - ymin) + 1;
  if (uint64_t(bytesPerLine) * 8 < uint64_t(width) * bpp) return ErrCorrupt;
  int depth;
  if (bpp == 1 && planes == 1) depth = 1;
  else if (bpp == 1 && planes == 4) depth = 4;
  else if (bpp == 8 && planes == 1) depth = 8;
  else if (bpp == 8 && planes == 3) depth = 24;
  else return ErrUnsupportedVariant;
  const size_t lineBytes = size_t(bytesPerLine) * planes;
  // A run of two bytes makes at most 63: a short file cannot fill a big
  // picture, so it is refused before the picture is allocated.
  const bool rle = h[2] == 1;
  if (uint64_t(lineBytes) * height > uint64_t(size - 128) * (rle ? 32 : 1)) return ErrTruncated;
  if (!out.Allocate(width, height, depth)) return ErrTooLarge;

  std::vector<uint8_t> line(lineBytes);
  size_t pos = 128;
  uint8_t runValue = 0;
  size_t runLeft = 0;  // a run may go on into the next line
  for (uint32_t y = 0; y < height; ++y) {
    for (size_t i = 0; i < lineBytes; ++i) {
      if (runLeft == 0) {
        if (pos >= size) return ErrTruncated;
        uint8_t b = data[pos++];
        if (rle && b >= 0xC0) {
          runLeft = b & 0x3F;
          if (pos >= size) return ErrTruncated;
          b = data[pos++];
          if (runLeft == 0) { --i; continue; }
        } else {
          runLeft = 1;
        }
        runValue = b;
      }
      line[i] = runValue;
      --runLeft;
    }
    uint8_t* row = out.Row(y);
    switch (depth) {
      case 1:
      case 8:
        std::copy(line.begin(), line.begin() + (depth == 1 ? (width + 7) / 8 : width), row);
        break;
      case 4:
        for (uint32_t x = 0; x < width; ++x) {
          int v = 0;
          for (int p = 0; p < 4; ++p)
            v |= ((line[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
          out.SetIndex(x, y, v);
        }
        break;
      case 24:
        for (uint32_t x = 0; x < width; ++x) {
          row[x * 3 + 2] = line[x];
          row[x * 3 + 1] = line[bytesPerLine + x];
          row[x * 3 + 0] = line[2 * bytesPerLine + x];
        }
        break;
    }
  }
  if (depth == 1) {
    out.palette = {{0, 0, 0}, {255, 255, 255}};
  } else if (depth == 4) {
    for (int i = 0; i < 16; ++i) out.palette.push_back({h[16 + i * 3], h[17 + i * 3], h[18 + i * 3]});
  } else if (depth == 8) {
    if (size >= 769 && size - 769 >= pos && data[size - 769] == 0x0C) {
      const uint8_t* p = data + size - 768;
      for (int i = 0; i < 256; ++i) out.palette.push_back({p[i * 3], p[i * 3 + 1], p[i * 3 + 2]});
    } else {
      for (int i = 0; i < 256; ++i) out.palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    }
  }
  return Ok;
}

}  // namespace imagelib
