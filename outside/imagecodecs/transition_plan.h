// The step plan of our transition effects (I3SPEC32.DLL): which parts of
// the picture each step draws, and how long to wait between steps. Free of
// windows.h so that it is checked natively: over all steps every pixel is
// drawn exactly once.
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
// A thickness below 1 counts as 1, a delay below 0 as 0.
//
// A transition is short whatever the picture's size: it has at most
// kMaxTransitionSteps steps and its delays add up to at most
// kMaxTransitionWaitMs. Where the bands (stripes, squares, rings) would
// need more steps, they are made as much wider as that takes.
#pragma once

#include <cstdint>
#include <vector>

namespace imagelib {

enum class TransitionPattern { Horizontal, Vertical, Diagonals, DiagonalSquares, Rectangles };

struct PlanRect {
  int left = 0, top = 0, width = 0, height = 0;
};

constexpr int kRingWidth = 8;
constexpr int kMaxTransitionSteps = 100;
constexpr int kMaxTransitionWaitMs = 1000;

class TransitionPlan {
 public:
  TransitionPlan(TransitionPattern pattern, int width, int height, int thickness, int32_t delay);
  // 0 for a picture without pixels.
  int Steps() const { return steps_; }
  // Milliseconds to wait after each step but the last.
  int32_t Delay() const { return delay_; }
  // The width of a band, stripe, square or ring: the thickness asked for,
  // or wider to keep within the bounds above.
  int64_t Thickness() const { return thickness_; }
  // The rectangles of step (0 <= step < Steps()): none empty, none outside
  // the picture, none overlapping another of the plan. Replaces out.
  void StepRects(int step, std::vector<PlanRect>& out) const;

 private:
  // How many bands (stripes, diagonals, rings) of the given width cover
  // the picture.
  int64_t Units(int64_t thickness) const;
  // The band, stripe, diagonal or ring drawn at a step.
  int Unit(int step) const;
  TransitionPattern pattern_;
  int width_, height_;
  int32_t delay_;
  int64_t thickness_ = 1;
  int units_ = 0, steps_ = 0;
};

}  // namespace imagelib
