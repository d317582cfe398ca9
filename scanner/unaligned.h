// Reads of little-endian fields at any alignment inside blocks handed over
// by a data source (capability containers, packed DIBs).
#pragma once

#include <cstdint>
#include <cstring>

namespace tolk {

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace tolk
