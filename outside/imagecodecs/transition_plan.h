// The step plan of our transition effects (I3SPEC32.DLL): which parts of
// the picture each step draws. Free of windows.h so that it is checked
// natively: over all steps every pixel is drawn exactly once.
//
//   Horizontal       bands `thickness` rows high; every other band from the
//                    top first, then the ones between; one band a step.
//   Vertical         the same with columns from the left.
//   Diagonals        diagonal stripes `thickness` pixels wide (x + y within
//                    a stripe), every other one from the top left first.
//   DiagonalSquares  squares of `thickness` pixels, one diagonal of squares
//                    a step, every other diagonal first.
//   Rectangles       rings kRingWidth pixels wide from the edge inward:
//                    every other ring from the outside in, then the others
//                    from the inside out.
// A thickness below 1 counts as 1.
#pragma once

#include <vector>

namespace imagelib {

enum class TransitionPattern { Horizontal, Vertical, Diagonals, DiagonalSquares, Rectangles };

struct PlanRect {
  int left = 0, top = 0, width = 0, height = 0;
};

constexpr int kRingWidth = 8;

class TransitionPlan {
 public:
  TransitionPlan(TransitionPattern pattern, int width, int height, int thickness);
  // 0 for a picture without pixels.
  int Steps() const { return steps_; }
  // The rectangles of step (0 <= step < Steps()): none empty, none outside
  // the picture, none overlapping another of the plan. Replaces out.
  void StepRects(int step, std::vector<PlanRect>& out) const;

 private:
  // The band, stripe, diagonal or ring drawn at a step.
  int Unit(int step) const;
  TransitionPattern pattern_;
  int width_, height_, thickness_;
  int units_ = 0, steps_ = 0;
};

}  // namespace imagelib
