// Pages as pictures on the glass (a colour at each point, in inches from
// the top-left corner) and their rendering into packed DIBs at a frame and
// resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "outside/virtualscanner/profile.h"

namespace vscan {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

class PagePicture {
 public:
  virtual ~PagePicture() = default;
  virtual Rgb At(double x, double y) const = 0;
};

struct PageSettings {
  double left = 0, top = 0, right = 8.5, bottom = 11.7;  // frame, inches
  double xdpi = 100, ydpi = 100;
  int pixelType = 0;     // 0 BW, 1 grey, 2 colour
  bool vanilla = false;  // 0 is white
  double brightness = 0, contrast = 0;  // -1000 to 1000
};

// Largest DIB handed over.
constexpr size_t kMaxDibBytes = 64u << 20;

constexpr size_t kInfoHeaderSize = 40;

// Pixel size of a frame: extent times resolution, rounded.
int PixelsAcross(double from, double to, double dpi);
// Bytes of one row of a DIB, padded to 4 bytes.
size_t DibStride(int width, int bitsPerPixel);

// A packed DIB (BITMAPINFOHEADER, colour table, bottom-up rows) of the
// frame; nothing when the frame is empty or the DIB would pass kMaxDibBytes.
std::optional<std::vector<uint8_t>> RenderDib(const PagePicture& page, const PageSettings& settings);

// Tone adjustment of one sample by brightness and contrast.
uint8_t AdjustTone(uint8_t v, double brightness, double contrast);

// Header size a malformed DIB of that kind declares: past any block handed
// over.
constexpr uint32_t kMalformedHeaderSize = 0x10000000;

// Damages a packed DIB the way a faulty driver would.
void MakeMalformed(std::vector<uint8_t>& dib, MalformedKind kind);

}  // namespace vscan
