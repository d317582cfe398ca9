// Reading pixels of a packed DIB in tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace vstest {

struct DibView {
  explicit DibView(const std::vector<uint8_t>& dib) : d(dib) {}
  uint32_t U32(size_t at) const {
    uint32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return v;
  }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); }
  int32_t Width() const { return static_cast<int32_t>(U32(4)); }
  int32_t Height() const { return static_cast<int32_t>(U32(8)); }
  int Bits() const { return U16(14); }
  uint32_t Colours() const { return U32(32); }
  size_t Stride() const { return ((static_cast<size_t>(Width()) * Bits() + 31) / 32) * 4; }
  size_t BitsOffset() const { return 40 + Colours() * 4; }
  size_t ExpectedSize() const { return BitsOffset() + Stride() * Height(); }
  // Colour at column x, row y counted from the top, as 0xRRGGBB.
  uint32_t At(int x, int y) const {
    const uint8_t* row = d.data() + BitsOffset() + Stride() * (Height() - 1 - y);
    if (Bits() == 24) return row[x * 3 + 2] << 16 | row[x * 3 + 1] << 8 | row[x * 3];
    const unsigned index = Bits() == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
    const uint8_t* q = d.data() + 40 + index * 4;
    return q[2] << 16 | q[1] << 8 | q[0];
  }
  // Raw index (or bit) at x, y for paletted DIBs.
  unsigned Index(int x, int y) const {
    const uint8_t* row = d.data() + BitsOffset() + Stride() * (Height() - 1 - y);
    return Bits() == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
  }
  const std::vector<uint8_t>& d;
};

}  // namespace vstest
