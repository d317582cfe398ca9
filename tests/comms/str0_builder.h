// Builds "STR0" tables in memory for tests: texts back to back after the index.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace comms_test {

// Stores v low byte first at b[at] to b[at+3], which must already exist.
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes rows in the given order, without sorting: 12-byte index rows of id, byte offset and
// character count, then each text widened to UTF-16LE with no terminator. Two rows of three
// letters put the texts at 32 and make a 44-byte buffer.
inline std::vector<uint8_t> BuildStr0(const std::vector<std::pair<int32_t, std::string>>& rows) {
  const size_t textStart = 8 + 12 * rows.size();
  size_t textBytes = 0;
  for (const auto& r : rows) textBytes += 2 * r.second.size();
  std::vector<uint8_t> b(textStart + textBytes);
  b[0] = 'S'; b[1] = 'T'; b[2] = 'R'; b[3] = '0';
  PutU32(b, 4, static_cast<uint32_t>(rows.size()));
  size_t offset = textStart;
  for (size_t i = 0; i < rows.size(); ++i) {
    PutU32(b, 8 + 12 * i, static_cast<uint32_t>(rows[i].first));
    PutU32(b, 12 + 12 * i, static_cast<uint32_t>(offset));
    PutU32(b, 16 + 12 * i, static_cast<uint32_t>(rows[i].second.size()));
    for (unsigned char c : rows[i].second) {
      b[offset++] = c;
      b[offset++] = 0;
    }
  }
  return b;
}

}  // namespace comms_test
