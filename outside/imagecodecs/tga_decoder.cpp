// Truevision TGA: colour-mapped (1, 9), true-colour (2, 10) and grey (3,
// 11) pictures, plain or run-length coded, 8 to 32 bits, either origin.
#include "outside/imagecodecs/picture.h"

namespace imagelib {
namespace {
// Every field in a TGA header is little-endian.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Two bytes hold five bits each of red, green and blue, from the top. Each is widened by repeating
// its top bits, so 31 gives 255 and 16 gives 132. Any other size is read as blue, green, red
// bytes.
Rgb FromPacked(const uint8_t* p, int bytes) {
  if (bytes == 2) {
    const uint16_t v = U16(p);
    auto x = [](int c) { return uint8_t((c << 3) | (c >> 2)); };
    return {x((v >> 10) & 31), x((v >> 5) & 31), x(v & 31)};
  }
  return {p[2], p[1], p[0]};
}
}  // namespace

Result DecodeTga(const uint8_t* data, size_t size, Picture& out) {
  if (size < 18) return ErrTruncated;
  const uint8_t* h = data;
  const int idLength = h[0], mapType = h[1], type = h[2];
  const uint16_t mapFirst = U16(h + 3), mapLength = U16(h + 5);
  const int mapBits = h[7];
  const uint32_t width = U16(h + 12), height = U16(h + 14);
  const int depth = h[16], descriptor = h[17];
  // Bit 8 of the type marks run-length coding, and base is the type without it: 10 gives 2.
  const int base = type & ~8;
  if ((type & ~(1 | 2 | 3 | 8)) != 0 || base < 1 || base > 3 || mapType > 1) return ErrCorrupt;
  if (width == 0 || height == 0) return ErrCorrupt;
  if (base == 1 && (mapType != 1 || depth != 8)) return ErrUnsupportedVariant;
  if (base == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return ErrUnsupportedVariant;
  if (base == 3 && depth != 8) return ErrUnsupportedVariant;
  // 15-bit entries round up to 2 bytes; 32-bit entries are read as their first three.
  const int mapBytes = (mapBits + 7) / 8;
  if (mapType == 1 && (mapBytes < 2 || mapBytes > 4)) return ErrUnsupportedVariant;

  size_t pos = 18 + size_t(idLength);
  std::vector<Rgb> map;
  if (mapType == 1) {
    const size_t need = size_t(mapLength) * mapBytes;
    // The map size is compared with the bytes left by subtraction, so a large map cannot overflow
    // a sum.
    if (pos > size || need > size - pos) return ErrTruncated;
    for (size_t i = 0; i < mapLength; ++i) map.push_back(FromPacked(data + pos + i * mapBytes, mapBytes == 4 ? 3 : mapBytes));
    pos += need;
  }
  const bool indexed = base == 1 || base == 3;
  const int pixelBytes = (depth + 7) / 8;
  const bool rle = type & 8;
  // A packet of 1 + pixelBytes bytes makes at most 128 pixels: a short
  // file cannot fill a big picture, so it is refused before allocating.
  const uint64_t pixels = uint64_t(width) * height, avail = pos <= size ? size - pos : 0;
  // Each packet costs at least 1 + pixelBytes bytes and yields at most 128 pixels: 400 bytes of
  // 3-byte pixels allow at most (100+1)*128 pixels.
  if (rle ? pixels > (avail / (1 + pixelBytes) + 1) * 128 : pixels * pixelBytes > avail) return ErrTruncated;
  if (!out.Allocate(width, height, indexed ? 8 : 24)) return ErrTooLarge;
  if (base == 3) {
    for (int i = 0; i < 256; ++i) out.palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  } else if (base == 1) {
    out.palette.assign(256, Rgb{0, 0, 0});
    // The map fills the palette from entry mapFirst on. Entries past 255 are dropped, and indices
    // the map does not cover stay black.
    for (size_t i = 0; i < map.size() && mapFirst + i < 256; ++i) out.palette[mapFirst + i] = map[i];
  }
  const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  uint8_t pixel[4] = {};
  size_t packetLeft = 0;
  bool packetRepeats = false;
  for (uint64_t n = 0; n < uint64_t(width) * height; ++n) {
    // A pixel is read for unencoded data, at the start of each packet, and for every pixel of a
    // raw packet. A repeat packet reuses the pixel read at its start.
    if (!rle || packetLeft == 0 || !packetRepeats) {
      if (rle && packetLeft == 0) {
        if (pos >= size) return ErrTruncated;
        const uint8_t b = data[pos++];
        packetRepeats = b & 0x80;
        packetLeft = size_t(b & 0x7F) + 1;
      }
      if (pos > size || size_t(pixelBytes) > size - pos) return ErrTruncated;
      std::copy(data + pos, data + pos + pixelBytes, pixel);
      pos += pixelBytes;
    }
    if (rle) --packetLeft;
    uint32_t x = uint32_t(n % width), y = uint32_t(n / width);
    if (rightToLeft) x = width - 1 - x;
    // Bottom-up is the default, so the first stored row lands on the last picture row.
    if (!topDown) y = height - 1 - y;
    if (indexed) {
      out.Row(y)[x] = pixel[0];
    } else {
      // 32-bit pixels use their first three bytes, and 15- and 16-bit pixels are unpacked from
      // two.
      const Rgb c = FromPacked(pixel, pixelBytes == 2 ? 2 : 3);
      uint8_t* d = out.Row(y) + x * 3;
      d[0] = c.b; d[1] = c.g; d[2] = c.r;
    }
  }
  return Ok;
}

}  // namespace imagelib
