// Reads the header of any block as a packed DIB: whatever the bytes say,
// a block that "fits" holds its header, colour table and every row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/dibrules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the block is caught.
  std::vector<uint8_t> block(data, data + size);
  const image::DibLayout d = image::ReadDibLayout(block.data(), block.size());
  if (d.fits) {
    if (d.headerSize + d.bitsSize > block.size()) std::abort();
    volatile uint8_t last = block[d.headerSize + d.bitsSize - 1];
    (void)last;
  }
  return 0;
}
