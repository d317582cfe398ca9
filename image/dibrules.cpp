/*
 * Reads packed-DIB headers straight from bytes, chooses the depths the printing path asks for, and
 * repacks 24-bit pictures that hold few colours. ReadDibLayout reports what a codec-built block's
 * 40-byte header says and whether the block holds it all. CheckForeignDib holds a block from
 * another program to every header version, compression and size rule before anything draws it.
 * PackFewColours numbers colours with a ColourIndex row by row, then keeps the 8-bit indices or
 * squeezes them to one bit.
 */
#include "image/dibrules.h"

#include <memory>
#include <utility>

namespace image {

namespace {
// Little-endian reads, byte by byte, so neither host byte order nor the block's alignment matters.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

int ColorsForBits(int bits) {
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

int16_t DibBitsFor(int bits) {
  switch (bits) {
    case 1: case 4: case 8: case 24: return int16_t(bits);
    case 2: return 1;
    case 16: return 24;
    default: return 4;
  }
}

// Only the low byte counts: 0x120 gives 0x20 = 32 and so 24, while 8 stays 8.
int PrintDepthFor(int planesTimesBits) {
  const int depth = planesTimesBits & 0xFF;
  return (depth == 16 || depth == 32) ? 24 : depth;
}

DibLayout ReadDibLayout(const uint8_t* block, size_t blockSize) {
  DibLayout d;
  if (!block || blockSize < size_t(kDibInfoHeaderSize)) return d;
  d.width = int32_t(U32(block + 4));
  d.height = int32_t(U32(block + 8));
  d.bitCount = U16(block + 14);
  const uint32_t used = U32(block + 32);
  d.colorCount = used > 0 ? used : uint32_t(ColorsForBits(d.bitCount));
  d.headerSize = size_t(kDibInfoHeaderSize) + 4 * size_t(d.colorCount);
  // A negative height marks top-down rows, so only its magnitude sizes the bits; a negative width
  // counts as 0 here and fails `fits` below.
  const uint64_t w = d.width < 0 ? 0 : uint64_t(d.width);
  const uint64_t h = d.height < 0 ? 0 - uint64_t(int64_t(d.height)) : uint64_t(d.height);
  // Plain rows are padded to whole DWORDs: 10 pixels at 8 bits give (80 + 31) / 32 x 4 = 12 bytes.
  const uint64_t rowBytes = (w * d.bitCount + 31) / 32 * 4;
  // Compressed rows (RLE) state their size; plain rows are DWORD aligned.
  const uint64_t bits = U32(block + 16) != 0 ? U32(block + 20) : rowBytes * h;
  // On a 32-bit build the 64-bit total may not fit size_t, so it is clamped; `fits` is judged on
  // the unclamped value.
  d.bitsSize = bits > uint64_t(SIZE_MAX) ? SIZE_MAX : size_t(bits);
  const uint32_t headerBytes = U32(block);
  // A colour count above 65536 fails before the header-plus-bits sum is looked at, so a headerSize
  // that wrapped cannot pass.
  d.fits = headerBytes == uint32_t(kDibInfoHeaderSize) && d.width > 0 && d.height != 0 &&
           d.bitCount != 0 && d.colorCount <= (uint32_t(1) << 16) && uint64_t(d.headerSize) + bits <= blockSize;
  return d;
}

namespace {

// The colours seen so far, found by an open-addressed table four times
// their most: a pixel costs a multiply and, mostly, one compare.
class ColourIndex {
 public:
  // The colour's index, a new one when unseen; -1 past 256 colours.
  int Find(uint32_t colour) {
    // The top kBits bits of the multiplied colour pick the first slot; a taken slot probes the
    // next one, wrapping at kSize.
    uint32_t slot = (colour * 2654435761u) >> (32 - kBits);
    for (;;) {
      if (used_[slot] == 0) {
        // At most 256 of the 1024 slots are ever filled, so the probe always reaches an empty slot
        // or the colour; a 257th colour has no 8-bit index.
        if (colours.size() == 256) return -1;
        used_[slot] = 1;
        keys_[slot] = colour;
        index_[slot] = uint8_t(colours.size());
        colours.push_back(colour);
        return index_[slot];
      }
      if (keys_[slot] == colour) return index_[slot];
      slot = (slot + 1) & (kSize - 1);
    }
  }
  std::vector<uint32_t> colours;

 private:
  static constexpr int kBits = 10;
  static constexpr uint32_t kSize = 1u << kBits;
  uint32_t keys_[kSize] = {};
  uint8_t index_[kSize] = {};
  uint8_t used_[kSize] = {};
};

uint32_t Bgr(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

}  // namespace

// `stride` is the source row pitch and must cover three bytes per pixel; the ColourIndex sits on
// the heap because its tables take about 6 KB.
bool PackFewColours(const uint8_t* rows, size_t stride, uint32_t width, uint32_t height, FewColours& out) {
  out = FewColours{};
  if (!rows || width == 0 || height == 0 || stride < size_t(width) * 3) return false;
  // First the 8-bit indices; a picture of one or two colours is then
  // packed down to bits.
  auto index = std::make_unique<ColourIndex>();
  // Index rows are DWORD aligned too: width 5 gives 8 bytes per row.
  const size_t stride8 = (size_t(width) + 3) / 4 * 4;
  std::vector<uint8_t> indices(stride8 * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* p = rows + y * stride;
    uint8_t* d = indices.data() + y * stride8;
    // The row's first colour is looked up before the loop, and afterwards only a change from the
    // left neighbour costs a lookup, so a plain row costs one.
    uint32_t last = Bgr(p);
    int lastIndex = index->Find(last);
    if (lastIndex < 0) return false;
    for (uint32_t x = 0; x < width; ++x, p += 3) {
      const uint32_t c = Bgr(p);
      if (c != last) {
        lastIndex = index->Find(c);
        if (lastIndex < 0) return false;
        last = c;
      }
      d[x] = uint8_t(lastIndex);
    }
  }
  const std::vector<uint32_t>& colours = index->colours;
  // One or two colours both give a 2-entry table; with one colour the second entry stays zero.
  out.bits = colours.size() <= 2 ? 1 : 8;
  out.table.assign(4 * size_t(out.bits == 1 ? 2 : colours.size()), 0);
  for (size_t i = 0; i < colours.size(); ++i) {
    out.table[4 * i] = uint8_t(colours[i]);
    out.table[4 * i + 1] = uint8_t(colours[i] >> 8);
    out.table[4 * i + 2] = uint8_t(colours[i] >> 16);
  }
  if (out.bits == 8) {
    out.stride = stride8;
    out.rows = std::move(indices);
    return true;
  }
  // One bit per pixel, DWORD aligned: width 5 gives 4 bytes, width 33 gives 8. Index 1 sets a bit,
  // most significant first, so pixel 9 is 0x40 of byte 1.
  out.stride = (size_t(width) + 31) / 32 * 4;
  out.rows.assign(out.stride * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* s = indices.data() + y * stride8;
    uint8_t* d = out.rows.data() + y * out.stride;
    for (uint32_t x = 0; x < width; ++x)
      if (s[x]) d[x >> 3] |= uint8_t(0x80 >> (x & 7));
  }
  return true;
}

// Each field is checked before the next one relies on it: header size, then that the whole header
// is in the block, then planes, size, depth, compression and colours, and last that table and rows
// fit.
ForeignDib CheckForeignDib(const uint8_t* block, size_t blockSize) {
  ForeignDib d;
  if (!block || blockSize < size_t(kDibInfoHeaderSize)) return d;
  const uint32_t header = U32(block);
  if (header != 40 && header != 52 && header != 56 && header != 108 && header != 124) return d;
  if (blockSize < header) return d;
  d.width = int32_t(U32(block + 4));
  d.height = int32_t(U32(block + 8));
  const uint16_t planes = U16(block + 12);
  d.bitCount = U16(block + 14);
  d.compression = U32(block + 16);
  const uint32_t sizeImage = U32(block + 20);
  const uint32_t used = U32(block + 32);
  // Up to 65535 pixels a side, as far as GDI and the picture go.
  const int64_t rows = d.height < 0 ? -int64_t(d.height) : int64_t(d.height);
  if (planes != 1 || d.width <= 0 || d.width > 65535 || rows == 0 || rows > 65535) return d;
  const uint16_t b = d.bitCount;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return d;
  // Compression 1 and 2 are BI_RLE8 and BI_RLE4, tied to 8 and 4 bits; 3 is BI_BITFIELDS, for 16
  // and 32 bits only.
  const bool rle = d.compression == 1 || d.compression == 2;
  if (d.compression == 1 && b != 8) return d;
  if (d.compression == 2 && b != 4) return d;
  if (d.compression == 3 && b != 16 && b != 32) return d;
  if (d.compression > 3) return d;
  if (rle && d.height < 0) return d;  // compressed rows are bottom-up only
  const uint32_t maxColors = b <= 8 ? (uint32_t(1) << b) : 256;
  if (used > maxColors) return d;
  d.colorCount = used > 0 ? used : uint32_t(ColorsForBits(b));
  // With bit fields a 40-byte header is followed by three 4-byte masks; the larger headers hold
  // the masks inside themselves.
  const uint64_t masks = (d.compression == 3 && header == 40) ? 12 : 0;
  d.tableOffset = size_t(header + masks);
  const uint64_t bitsOffset = header + masks + 4ull * d.colorCount;
  const uint64_t rowBytes = (uint64_t(d.width) * b + 31) / 32 * 4;
  // Width 3 at 24 bits gives 12 bytes a row; a compressed header with an image size of 0 gives 0
  // bits and is refused.
  const uint64_t bits = rle ? uint64_t(sizeImage) : rowBytes * uint64_t(rows);
  if (bits == 0 || bitsOffset + bits > blockSize) return d;
  d.bitsOffset = size_t(bitsOffset);
  d.bitsSize = size_t(bits);
  d.ok = true;
  return d;
}

}  // namespace image
