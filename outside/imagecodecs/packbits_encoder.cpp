// PackBits as TIFF stores it: each row coded on its own, runs of three or
// more equal bytes as repeats, everything else as literal groups.
#include "outside/imagecodecs/tiff_encoders.h"

namespace imagelib {

void EncodePackBits(const uint8_t* rows, size_t rowBytes, int rowCount, std::vector<uint8_t>& out) {
  for (int y = 0; y < rowCount; ++y) {
    const uint8_t* p = rows + static_cast<size_t>(y) * rowBytes;
    size_t i = 0;
    while (i < rowBytes) {
      // A run of at least three equal bytes is coded as a repeat.
      size_t run = 1;
      while (i + run < rowBytes && run < 128 && p[i + run] == p[i]) ++run;
      if (run >= 3) {
        out.push_back(static_cast<uint8_t>(257 - run));
        out.push_back(p[i]);
        i += run;
        continue;
      }
      // Literal bytes up to the next run of three.
      size_t start = i;
      size_t len = 0;
      while (i < rowBytes && len < 128) {
        if (i + 2 < rowBytes && p[i] == p[i + 1] && p[i] == p[i + 2]) break;
        ++i;
        ++len;
      }
      out.push_back(static_cast<uint8_t>(len - 1));
      out.insert(out.end(), p + start, p + start + len);
    }
  }
}

}  // namespace imagelib
