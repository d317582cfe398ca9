#include "outside/imagecodecs/transition_plan.h"

#include <algorithm>

namespace imagelib {
namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

TransitionPlan::TransitionPlan(TransitionPattern pattern, int width, int height, int thickness)
    : pattern_(pattern), width_(width), height_(height), thickness_(std::max(1, thickness)) {
  if (width_ <= 0 || height_ <= 0) return;
  const int t = thickness_;
  switch (pattern_) {
    case TransitionPattern::Horizontal: units_ = CeilDiv(height_, t); break;
    case TransitionPattern::Vertical: units_ = CeilDiv(width_, t); break;
    // x + y runs from 0 to width + height - 2.
    case TransitionPattern::Diagonals: units_ = (width_ + height_ - 2) / t + 1; break;
    case TransitionPattern::DiagonalSquares: units_ = CeilDiv(width_, t) + CeilDiv(height_, t) - 1; break;
    // The distance to the nearest edge runs from 0 to (min - 1) / 2.
    case TransitionPattern::Rectangles: units_ = ((std::min(width_, height_) - 1) / 2) / kRingWidth + 1; break;
  }
  steps_ = units_;
}

int TransitionPlan::Unit(int step) const {
  const int firstPass = (units_ + 1) / 2;  // the even units
  if (step < firstPass) return 2 * step;
  const int k = step - firstPass;
  if (pattern_ == TransitionPattern::Rectangles) {
    // The odd rings from the inside out.
    const int lastOdd = units_ % 2 == 0 ? units_ - 1 : units_ - 2;
    return lastOdd - 2 * k;
  }
  return 2 * k + 1;
}

void TransitionPlan::StepRects(int step, std::vector<PlanRect>& out) const {
  out.clear();
  if (step < 0 || step >= steps_) return;
  const int u = Unit(step), t = thickness_, w = width_, h = height_;
  switch (pattern_) {
    case TransitionPattern::Horizontal:
      out.push_back({0, u * t, w, std::min(t, h - u * t)});
      break;
    case TransitionPattern::Vertical:
      out.push_back({u * t, 0, std::min(t, w - u * t), h});
      break;
    case TransitionPattern::Diagonals: {
      // Row y holds the pixels with u*t <= x + y < (u+1)*t.
      const long long lo = (long long)u * t, hi = lo + t;
      const int firstRow = int(std::max(0LL, lo - (w - 1)));
      const int lastRow = int(std::min<long long>(h - 1, hi - 1));
      for (int y = firstRow; y <= lastRow; ++y) {
        const int x0 = int(std::max(0LL, lo - y)), x1 = int(std::min<long long>(w, hi - y));
        if (x0 < x1) out.push_back({x0, y, x1 - x0, 1});
      }
      break;
    }
    case TransitionPattern::DiagonalSquares: {
      const int columns = CeilDiv(w, t), rows = CeilDiv(h, t);
      for (int cy = std::max(0, u - (columns - 1)); cy <= std::min(rows - 1, u); ++cy) {
        const int cx = u - cy;
        out.push_back({cx * t, cy * t, std::min(t, w - cx * t), std::min(t, h - cy * t)});
      }
      break;
    }
    case TransitionPattern::Rectangles: {
      const int r = kRingWidth;
      const int ox0 = u * r, oy0 = u * r, ox1 = w - u * r, oy1 = h - u * r;
      const int ix0 = (u + 1) * r, iy0 = (u + 1) * r, ix1 = w - (u + 1) * r, iy1 = h - (u + 1) * r;
      if (ix1 <= ix0 || iy1 <= iy0) {
        out.push_back({ox0, oy0, ox1 - ox0, oy1 - oy0});
      } else {
        out.push_back({ox0, oy0, ox1 - ox0, iy0 - oy0});  // top
        out.push_back({ox0, iy1, ox1 - ox0, oy1 - iy1});  // bottom
        out.push_back({ox0, iy0, ix0 - ox0, iy1 - iy0});  // left
        out.push_back({ix1, iy0, ox1 - ix1, iy1 - iy0});  // right
      }
      break;
    }
  }
}

}  // namespace imagelib
