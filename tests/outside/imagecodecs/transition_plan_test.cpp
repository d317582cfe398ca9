// The transition effects' step plan natively: for every pattern, size and
// thickness each pixel is drawn exactly once, within the picture, over
// more than one step; the "skip" order draws every other unit first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/imagecodecs/transition_plan.h"

namespace imagelib {
namespace {

const char* Name(TransitionPattern p) {
  switch (p) {
    case TransitionPattern::Horizontal: return "horizontal";
    case TransitionPattern::Vertical: return "vertical";
    case TransitionPattern::Diagonals: return "diagonals";
    case TransitionPattern::DiagonalSquares: return "diagonal squares";
    case TransitionPattern::Rectangles: return "rectangles";
  }
  return "?";
}

constexpr TransitionPattern kPatterns[] = {TransitionPattern::Horizontal, TransitionPattern::Vertical,
                                           TransitionPattern::Diagonals, TransitionPattern::DiagonalSquares,
                                           TransitionPattern::Rectangles};

TEST(TransitionPlan, EveryPixelIsDrawnExactlyOnceWithinThePicture) {
  struct Size { int width, height; };
  const Size sizes[] = {{1, 1}, {1, 40}, {40, 1}, {7, 5}, {17, 17}, {64, 48}, {33, 100}, {200, 3}};
  const int thicknesses[] = {-5, 0, 1, 2, 3, 4, 7, 16, 1000};
  std::vector<PlanRect> rects;
  for (TransitionPattern p : kPatterns)
    for (const Size& s : sizes)
      for (int t : thicknesses) {
        const std::string what = std::string(Name(p)) + " " + std::to_string(s.width) + "x" +
                                 std::to_string(s.height) + " thickness " + std::to_string(t);
        TransitionPlan plan(p, s.width, s.height, t);
        std::vector<int> drawn(size_t(s.width) * size_t(s.height), 0);
        bool inside = true, nonEmpty = true;
        for (int k = 0; k < plan.Steps(); ++k) {
          plan.StepRects(k, rects);
          nonEmpty = nonEmpty && !rects.empty();
          for (const PlanRect& r : rects) {
            if (r.width <= 0 || r.height <= 0 || r.left < 0 || r.top < 0 || r.left + r.width > s.width ||
                r.top + r.height > s.height) {
              inside = false;
              continue;
            }
            for (int y = r.top; y < r.top + r.height; ++y)
              for (int x = r.left; x < r.left + r.width; ++x) ++drawn[size_t(y) * size_t(s.width) + size_t(x)];
          }
        }
        EXPECT_TRUE(inside) << what;
        EXPECT_TRUE(nonEmpty) << what << ": a step that draws nothing";
        int wrong = 0;
        for (int c : drawn) wrong += c != 1;
        EXPECT_EQ(wrong, 0) << what;
      }
}

TEST(TransitionPlan, StepsFollowTheThicknessAndSkipEveryOtherUnitFirst) {
  std::vector<PlanRect> rects;
  // 10 rows in bands of 4: bands 0 and 2 first (rows 0 and 8, the last
  // one short), then band 1.
  TransitionPlan bands(TransitionPattern::Horizontal, 30, 10, 4);
  ASSERT_EQ(bands.Steps(), 3);
  const int tops[] = {0, 8, 4}, heights[] = {4, 2, 4};
  for (int k = 0; k < 3; ++k) {
    bands.StepRects(k, rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].top, tops[k]);
    EXPECT_EQ(rects[0].height, heights[k]);
    EXPECT_EQ(rects[0].width, 30);
  }
  // Thickness below 1 counts as 1: one step a row or column.
  EXPECT_EQ(TransitionPlan(TransitionPattern::Horizontal, 5, 9, 0).Steps(), 9);
  EXPECT_EQ(TransitionPlan(TransitionPattern::Vertical, 5, 9, -3).Steps(), 5);
  // Stripes of x + y: 0..16 in a 10 x 8 picture, 3 wide: 6 stripes.
  EXPECT_EQ(TransitionPlan(TransitionPattern::Diagonals, 10, 8, 3).Steps(), 6);
  // Squares of 4 in 10 x 8: 3 x 2 of them, 4 diagonals.
  EXPECT_EQ(TransitionPlan(TransitionPattern::DiagonalSquares, 10, 8, 4).Steps(), 4);
  // Rings of 8 in 40 x 40: three; the outer ring first, the inner ring
  // second, the middle one last.
  TransitionPlan rings(TransitionPattern::Rectangles, 40, 40, 99);
  ASSERT_EQ(rings.Steps(), 3);
  rings.StepRects(0, rects);
  EXPECT_EQ(rects[0].left, 0);
  rings.StepRects(1, rects);
  EXPECT_EQ(rects[0].left, 16);
  rings.StepRects(2, rects);
  EXPECT_EQ(rects[0].left, 8);
  // Nothing to draw, no steps.
  for (TransitionPattern p : kPatterns) {
    EXPECT_EQ(TransitionPlan(p, 0, 10, 4).Steps(), 0) << Name(p);
    EXPECT_EQ(TransitionPlan(p, 10, -1, 4).Steps(), 0) << Name(p);
  }
}

}  // namespace
}  // namespace imagelib
