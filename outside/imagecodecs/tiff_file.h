// Multi-page TIFF files: writing a page (new file or appended), writing a
// tag of a page, and reading a page's description. Existing files are
// untrusted: every offset and count is checked against the file.
#pragma once
#include "outside/imagecodecs/byte_file.h"
#include "outside/imagecodecs/errors.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace imagelib {

enum TiffCompression : int {
  kCompressNone = 1,
  kCompressCcittRle = 2,
  kCompressCcittG3 = 3,
  kCompressCcittG4 = 4,
  kCompressLzw = 5,
  kCompressPackBits = 32773,
};

enum class Photometric : uint16_t { MinIsWhite = 0, MinIsBlack = 1, Rgb = 2, Palette = 3 };

// One page as the TIFF stores it: rows top-down, `rowBytes` apart, samples
// packed most significant bit first (1 and 4 bits) or R, G, B (24 bits).
struct TiffPageImage {
  uint32_t width = 0;
  uint32_t height = 0;
  int bitsPerSample = 8;  // 1, 4 or 8
  int samples = 1;        // 1, or 3 for RGB
  Photometric photometric = Photometric::MinIsBlack;
  std::vector<uint16_t> colorMap;  // 3 << bitsPerSample values (red, green, blue) for Palette
  size_t rowBytes = 0;
  const uint8_t* rows = nullptr;
};

// Called with 0..100; returning false stops the operation.
using Progress = std::function<bool(int percent)>;

// Writes `image` as a new file (replacing any file) or, with `append`, as a
// further page at the end of an existing file (a missing file is created).
// Appending writes only the new page and then links it in, so a failure or
// a cancel leaves the earlier pages as they were.
Result WriteTiffPage(const std::string& path, const TiffPageImage& image, int compression,
                     bool append, const Progress& progress);
Result AppendTiffPage(ByteFile& file, const TiffPageImage& image, int compression,
                      const Progress& progress);
Result WriteNewTiff(ByteFile& file, const TiffPageImage& image, int compression,
                    const Progress& progress);

// Sets `tag` of page `page` (counted from 1). Resolution and position tags
// are stored as the rational value/1.
Result WriteTiffTag(const std::string& path, int32_t page, int32_t tag, int32_t value);
Result WriteTiffTag(ByteFile& file, int32_t page, int32_t tag, int32_t value);

struct TiffPageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  int compression = 0;
  int pageCount = 0;
  int bitsPerPixel = 0;  // bits per sample times samples per pixel
  uint32_t xdpi = 0;     // X resolution rounded, 0 when absent
};
// Describes page `page` (counted from 0).
Result ReadTiffPageInfo(const std::string& path, int page, TiffPageInfo& info);
Result ReadTiffPageInfo(ByteFile& file, int page, TiffPageInfo& info);

}  // namespace imagelib
