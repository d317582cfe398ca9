// Layout of a packed DIB as a native transfer hands it over (header,
// optional colour masks, colour table, pixel rows): validation against the
// block that holds it, row arithmetic, the colour table, the page palette,
// inversion, and the expected page size of a scan. No Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolk {

constexpr uint32_t kCoreHeaderSize = 12;  // BITMAPCOREHEADER
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitfields = 3;

struct DibLayout {
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative for a top-down DIB
  uint32_t absHeight = 0;
  uint16_t bitCount = 0;
  uint32_t compression = kCompressionRgb;
  uint32_t masksSize = 0;     // colour masks after a 40-byte header with bit fields
  uint32_t colourCount = 0;   // entries of the colour table
  uint32_t entrySize = 4;     // 3 for a core header, else 4
  size_t colourTableOffset = 0;
  size_t bitsOffset = 0;      // first pixel byte
  size_t stride = 0;          // bytes per row, padded to 32 bits
  size_t imageBytes = 0;      // stride x absHeight
};

// Checks a DIB block: a known header, sane dimensions and depth, and
// header, masks, colour table and every pixel row inside `size` bytes.
// On failure returns false and says why.
bool ParseDib(const uint8_t* block, size_t size, DibLayout& out, std::string& why);

struct PaletteColour {
  uint8_t red, green, blue;
};

// The palette realised for a page: the colour table of a 40-byte header
// (each entry inverted when `invert` is set and the table has two
// entries), a fixed 8-8-4 level palette for 24 bits without a table, else
// none.
std::vector<PaletteColour> PagePalette(const uint8_t* block, const DibLayout& layout, bool invert);

// Inverts every row (padding included) in place: every bit flipped, except
// that indexes into a colour table shorter than the depth allows are
// mirrored inside the table (index i becomes count - 1 - i).
void InvertPixels(uint8_t* block, const DibLayout& layout);

// Expected page size along one axis: (high - low) x resolution truncated,
// raised to even, and kept between 0 and `limit` pixels.
int32_t ExpectedPixels(float low, float high, int32_t resolution, int32_t limit);

// Upper bound of an expected page side: a safety cap against frames no
// page can fill, not a scanner limit.
constexpr int32_t kMaxExpectedPixels = 20000;

}  // namespace tolk
