// BMP files as pages: the file is read into colours once, and stretched over
// the glass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "outside/virtualscanner/page_render.h"

namespace vscan {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // top row first
};

// Reads an uncompressed BMP (1, 4, 8, 24 or 32 bits; info or core
// header) from memory. On failure returns false with a reason in error.
bool DecodeBmp(const uint8_t* data, size_t size, RgbImage& out, std::string& error);

class ImagePage : public PagePicture {
 public:
  ImagePage(RgbImage image, double glassWidth, double glassHeight);
  Rgb At(double x, double y) const override;

 private:
  RgbImage image_;
  double glassWidth_, glassHeight_;
};

}  // namespace vscan
