// Strip encoders of the TIFF writer. Each takes rows of `rowBytes` bytes,
// packed as the TIFF stores them, and appends the coded strip to `out`.
// The CCITT encoders take one bit per pixel, 1 meaning black.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagelib {

enum class CcittMode { ModifiedHuffman, Group3, Group4 };

void EncodeCcitt(CcittMode mode, const uint8_t* rows, size_t rowBytes, int width, int rowCount,
                 std::vector<uint8_t>& out);
void EncodeLzw(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
void EncodePackBits(const uint8_t* rows, size_t rowBytes, int rowCount, std::vector<uint8_t>& out);

// Code tables of the one-dimensional run-length code, exposed for checks.
struct RunCode {
  uint16_t code;
  uint8_t length;
};
const RunCode* WhiteTerminatingCodes();  // runs 0..63
const RunCode* BlackTerminatingCodes();  // runs 0..63
const RunCode* WhiteMakeupCodes();       // runs 64..1728, step 64
const RunCode* BlackMakeupCodes();       // runs 64..1728, step 64
const RunCode* ExtendedMakeupCodes();    // runs 1792..2560, step 64

}  // namespace imagelib
