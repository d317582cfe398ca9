// The built-in test chart: orientation marks, text with the page number,
// a grey ramp, colour bars and fine lines, laid out in inches on the glass.
#pragma once

#include <string>

#include "outside/virtualscanner/page_render.h"

namespace vscan {

class TestChart : public PagePicture {
 public:
  explicit TestChart(int pageNumber);
  Rgb At(double x, double y) const override;

  // Colours of the eight bars, left to right.
  static const Rgb kBars[8];

 private:
  std::string pageText_;
};

// Whether the 5x7 glyph of c has its dot at column col (0-4), row row (0-6);
// characters without a glyph are blank.
bool GlyphDot(char c, int col, int row);

}  // namespace vscan
