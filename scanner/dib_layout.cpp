/*
 * Validates a packed DIB block and derives its offsets in ParseDib, whose DibLayout the other
 * functions here rely on: PagePalette reads the colour table at colourTableOffset, and
 * InvertPixels rewrites imageBytes bytes from bitsOffset. ExpectedPixels stands apart and turns
 * one side of a scan frame into a pixel count.
 */
#include "scanner/dib_layout.h"
#include "scanner/unaligned.h"

#include <cmath>
#include <cstring>

namespace tolk {

namespace {

// Largest pixel block a page may have: far above any A3 colour scan at
// 1200 dpi, far below what a 32-bit process can address.
constexpr uint64_t kMaxImageBytes = 1ull << 30;

bool Fail(std::string& why, const char* text) {
  why = text;
  return false;
}

}  // namespace

bool ParseDib(const uint8_t* block, size_t size, DibLayout& out, std::string& why) {
  DibLayout d;
  if (!block || size < 4) return Fail(why, "block too small for a header");
  d.headerSize = Load32(block);
  // A core header has 16-bit width and height and no compression field, so compression stays RGB;
  // its colour entries are 3 bytes.
  if (d.headerSize == kCoreHeaderSize) {
    if (size < kCoreHeaderSize) return Fail(why, "header larger than the block");
    d.width = Load16(block + 4);
    d.height = Load16(block + 6);
    d.bitCount = Load16(block + 10);
    d.entrySize = 3;
  } else if (d.headerSize == 40 || d.headerSize == 52 || d.headerSize == 56 || d.headerSize == 64 ||
             d.headerSize == 108 || d.headerSize == 124) {
    if (size < d.headerSize) return Fail(why, "header larger than the block");
    d.width = static_cast<int32_t>(Load32(block + 4));
    d.height = static_cast<int32_t>(Load32(block + 8));
    d.bitCount = Load16(block + 14);
    d.compression = Load32(block + 16);
  } else {
    return Fail(why, "unknown header size");
  }
  if (d.width <= 0) return Fail(why, "width not positive");
  // INT32_MIN is refused because negating it for absHeight would overflow.
  if (d.height == 0 || d.height == INT32_MIN) return Fail(why, "bad height");
  d.absHeight = static_cast<uint32_t>(d.height < 0 ? -d.height : d.height);
  switch (d.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Fail(why, "unsupported bit depth");
  }
  if (d.compression == kCompressionBitfields) {
    if (d.bitCount != 16 && d.bitCount != 32) return Fail(why, "bit fields need 16 or 32 bits");
    // Masks follow a plain info header; larger headers hold them inside.
    if (d.headerSize == kInfoHeaderSize) d.masksSize = 12;
  } else if (d.compression != kCompressionRgb) {
    return Fail(why, "compressed pixels");
  }
  if (d.headerSize == kCoreHeaderSize) {
    // A core header carries a full table for up to 8 bits: 8 bits gives 256 entries, 24 bits none.
    d.colourCount = d.bitCount <= 8 ? 1u << d.bitCount : 0;
  } else {
    // Offset 32 of an info header is the used-colour count. For up to 8 bits, 0 or a value above
    // 2^bits means the full table, so 8 bits with 0 or 300 gives 256; deeper pixels keep at most
    // 256 entries.
    const uint32_t used = Load32(block + 32);
    if (d.bitCount <= 8) {
      const uint32_t allowed = 1u << d.bitCount;
      d.colourCount = used == 0 || used > allowed ? allowed : used;
    } else {
      d.colourCount = used > 256 ? 256 : used;
    }
  }
  d.colourTableOffset = static_cast<size_t>(d.headerSize) + d.masksSize;
  const uint64_t bitsOffset = d.colourTableOffset + static_cast<uint64_t>(d.colourCount) * d.entrySize;
  // Rows are padded to 4 bytes: 101 pixels at 24 bits are 2424 bits, (2424 + 31) / 32 = 76 words,
  // 304 bytes.
  const uint64_t stride = ((static_cast<uint64_t>(d.width) * d.bitCount + 31) / 32) * 4;
  const uint64_t imageBytes = stride * d.absHeight;
  // Computed in 64 bits and capped first, so the checks below compare sizes that cannot wrap.
  if (imageBytes > kMaxImageBytes) return Fail(why, "image too large");
  // bitsOffset is checked against size before size - bitsOffset is taken, so that subtraction
  // cannot wrap.
  if (bitsOffset > size) return Fail(why, "colour table larger than the block");
  if (imageBytes > size - bitsOffset) return Fail(why, "pixel rows larger than the block");
  d.bitsOffset = static_cast<size_t>(bitsOffset);
  d.stride = static_cast<size_t>(stride);
  d.imageBytes = static_cast<size_t>(imageBytes);
  // out is written only on success; on failure it keeps what the caller had.
  out = d;
  return true;
}

std::vector<PaletteColour> PagePalette(const uint8_t* block, const DibLayout& layout, bool invert) {
  std::vector<PaletteColour> palette;
  // Only a 40-byte header gives a palette; core and larger headers yield an empty one.
  if (!block || layout.headerSize != kInfoHeaderSize) return palette;
  if (layout.colourCount > 0) {
    const uint8_t mask = invert && layout.colourCount == 2 ? 0xFF : 0x00;
    const uint8_t* table = block + layout.colourTableOffset;
    palette.reserve(layout.colourCount);
    for (uint32_t i = 0; i < layout.colourCount; ++i) {
      const uint8_t* e = table + i * layout.entrySize;  // blue, green, red, reserved
      palette.push_back(PaletteColour{static_cast<uint8_t>(e[2] ^ mask), static_cast<uint8_t>(e[1] ^ mask),
                                      static_cast<uint8_t>(e[0] ^ mask)});
    }
  } else if (layout.bitCount == 24) {
    palette.reserve(256);
    for (int i = 0; i < 256; ++i)
      palette.push_back(PaletteColour{static_cast<uint8_t>(32 * (i % 8)), static_cast<uint8_t>(32 * ((i / 8) % 8)),
                                      static_cast<uint8_t>(64 * (i / 64))});
  }
  return palette;
}

void InvertPixels(uint8_t* block, const DibLayout& layout) {
  if (!block) return;
  uint8_t* p = block + layout.bitsOffset;
  const uint32_t n = layout.colourCount;
  if (layout.bitCount == 8 && n > 0 && n < 256) {
    // A short colour table: index i becomes n - 1 - i, so every pixel
    // stays inside the table (flipping all bits would leave it).
    for (size_t i = 0; i < layout.imageBytes; ++i)
      if (p[i] < n) p[i] = static_cast<uint8_t>(n - 1 - p[i]);
    return;
  }
  if (layout.bitCount == 4 && n > 0 && n < 16) {
    // Each nibble is mirrored on its own: with 3 colours, 0x20 becomes 0x02, and an out-of-table
    // nibble such as 5 stays 5.
    auto flip = [n](unsigned v) { return v < n ? n - 1 - v : v; };
    for (size_t i = 0; i < layout.imageBytes; ++i)
      p[i] = static_cast<uint8_t>((flip(p[i] >> 4) << 4) | flip(p[i] & 0xF));
    return;
  }
  // Full tables, 1-bit pixels and direct colours of 16 to 32 bits are all inverted by flipping
  // every bit.
  for (size_t i = 0; i < layout.imageBytes; ++i) p[i] ^= 0xFF;
}

int32_t ExpectedPixels(float low, float high, int32_t resolution, int32_t limit) {
  // Multiplied in long double so a large span times the resolution neither overflows nor loses its
  // fraction before truncation.
  const long double span = (static_cast<long double>(high) - low) * resolution;
  if (std::isnan(span) || span <= 0) return 0;
  int64_t v = span >= static_cast<long double>(limit) ? limit : static_cast<int64_t>(span);
  // Example: low 0, high 1, resolution 301 gives 301, raised to 302; the cap is checked again
  // because raising an odd limit would pass it.
  if (v % 2 != 0) ++v;
  if (v > limit) v = limit;
  return static_cast<int32_t>(v);
}

}  // namespace tolk
