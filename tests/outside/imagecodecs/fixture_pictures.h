// The pictures the reader fixtures hold (see fixtures/make-fixtures.sh).
#pragma once
#include <cstdint>

namespace imagelib::fixtures {

struct Pixel {
  uint8_t r, g, b;
};

// 7 x 5: red, green, blue, white by (x + 3y) mod 4.
inline Pixel ColourAt(uint32_t x, uint32_t y) {
  static const Pixel kColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  return kColours[(x + 3 * y) % 4];
}
// 7 x 5: grey 7 * (x + 7y).
inline Pixel GreyAt(uint32_t x, uint32_t y) {
  const uint8_t v = uint8_t(7 * (x + 7 * y));
  return {v, v, v};
}
// 9 x 5: black where x + y is even.
inline Pixel BwAt(uint32_t x, uint32_t y) {
  return (x + y) % 2 == 0 ? Pixel{0, 0, 0} : Pixel{255, 255, 255};
}

}  // namespace imagelib::fixtures
