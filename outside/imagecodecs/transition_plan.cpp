#include "outside/imagecodecs/transition_plan.h"

#include <algorithm>

namespace imagelib {
namespace {

int64_t CeilDiv(int64_t a, int64_t b) { return a / b + (a % b != 0); }

}  // namespace

TransitionPlan::TransitionPlan(TransitionPattern pattern, int width, int height, int thickness, int32_t delay)
    : pattern_(pattern), width_(width), height_(height), delay_(std::max(0, delay)) {
  if (width_ <= 0 || height_ <= 0) return;
  const int64_t maxSteps =
      delay_ > 0 ? std::min<int64_t>(kMaxTransitionSteps, kMaxTransitionWaitMs / delay_ + 1) : kMaxTransitionSteps;
  // The narrowest width from the one asked for up that keeps within the
  // steps; a width of the picture's width plus height is one step.
  int64_t lo = pattern_ == TransitionPattern::Rectangles ? kRingWidth : std::max(1, thickness);
  int64_t hi = std::max(lo, int64_t(width_) + height_);
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (Units(mid) <= maxSteps) hi = mid;
    else lo = mid + 1;
  }
  thickness_ = lo;
  units_ = steps_ = int(Units(lo));
}

int64_t TransitionPlan::Units(int64_t t) const {
  const int64_t w = width_, h = height_;
  switch (pattern_) {
    case TransitionPattern::Horizontal: return CeilDiv(h, t);
    case TransitionPattern::Vertical: return CeilDiv(w, t);
    // x + y runs from 0 to width + height - 2.
    case TransitionPattern::Diagonals: return (w + h - 2) / t + 1;
    case TransitionPattern::DiagonalSquares: return CeilDiv(w, t) + CeilDiv(h, t) - 1;
    // The distance to the nearest edge runs from 0 to (min - 1) / 2.
    case TransitionPattern::Rectangles: return ((std::min(w, h) - 1) / 2) / t + 1;
  }
  return 0;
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
  // Every start below is within the picture, so each fits an int.
  const int64_t u = Unit(step), t = thickness_, w = width_, h = height_;
  const auto rect = [&out](int64_t left, int64_t top, int64_t width, int64_t height) {
    out.push_back({int(left), int(top), int(width), int(height)});
  };
  switch (pattern_) {
    case TransitionPattern::Horizontal:
      rect(0, u * t, w, std::min(t, h - u * t));
      break;
    case TransitionPattern::Vertical:
      rect(u * t, 0, std::min(t, w - u * t), h);
      break;
    case TransitionPattern::Diagonals: {
      // Row y holds the pixels with u*t <= x + y < (u+1)*t.
      const int64_t lo = u * t, hi = lo + t;
      for (int64_t y = std::max<int64_t>(0, lo - (w - 1)), last = std::min(h - 1, hi - 1); y <= last; ++y) {
        const int64_t x0 = std::max<int64_t>(0, lo - y), x1 = std::min(w, hi - y);
        if (x0 < x1) rect(x0, y, x1 - x0, 1);
      }
      break;
    }
    case TransitionPattern::DiagonalSquares: {
      const int64_t columns = CeilDiv(w, t), rows = CeilDiv(h, t);
      for (int64_t cy = std::max<int64_t>(0, u - (columns - 1)); cy <= std::min(rows - 1, u); ++cy) {
        const int64_t cx = u - cy;
        rect(cx * t, cy * t, std::min(t, w - cx * t), std::min(t, h - cy * t));
      }
      break;
    }
    case TransitionPattern::Rectangles: {
      const int64_t ox0 = u * t, oy0 = u * t, ox1 = w - u * t, oy1 = h - u * t;
      const int64_t ix0 = (u + 1) * t, iy0 = (u + 1) * t, ix1 = w - (u + 1) * t, iy1 = h - (u + 1) * t;
      if (ix1 <= ix0 || iy1 <= iy0) {
        rect(ox0, oy0, ox1 - ox0, oy1 - oy0);
      } else {
        rect(ox0, oy0, ox1 - ox0, iy0 - oy0);  // top
        rect(ox0, iy1, ox1 - ox0, oy1 - iy1);  // bottom
        rect(ox0, iy0, ix0 - ox0, iy1 - iy0);  // left
        rect(ix1, iy0, ox1 - ix1, iy1 - iy0);  // right
      }
      break;
    }
  }
}

}  // namespace imagelib
