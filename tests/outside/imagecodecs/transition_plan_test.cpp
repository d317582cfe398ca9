// The transition effects' step plan natively: for every pattern, size,
// thickness and delay each pixel is drawn exactly once, within the
// picture; the "skip" order draws every other unit first; however large
// the picture or odd the numbers, a transition has few steps and its
// delays add up to about a second.
#include <gtest/gtest.h>

#include <climits>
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

std::string Describe(TransitionPattern p, int width, int height, int thickness, int32_t delay) {
  return std::string(Name(p)) + " " + std::to_string(width) + "x" + std::to_string(height) + " thickness " +
         std::to_string(thickness) + " delay " + std::to_string(delay);
}

bool Inside(const PlanRect& r, int width, int height) {
  return r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && int64_t(r.left) + r.width <= width &&
         int64_t(r.top) + r.height <= height;
}

struct Size { int width, height; };

// The plan of every pattern for each size, thickness and delay, with its
// description.
template <class Check>
void ForEveryPlan(const std::vector<Size>& sizes, const std::vector<int>& thicknesses,
                  const std::vector<int32_t>& delays, Check check) {
  for (TransitionPattern p : kPatterns)
    for (const Size& s : sizes)
      for (int t : thicknesses)
        for (int32_t delay : delays)
          check(TransitionPlan(p, s.width, s.height, t, delay), p, s, t, delay,
                Describe(p, s.width, s.height, t, delay));
}

TEST(TransitionPlan, EveryPixelIsDrawnExactlyOnceWithinThePicture) {
  std::vector<PlanRect> rects;
  ForEveryPlan({{1, 1}, {1, 40}, {40, 1}, {7, 5}, {17, 17}, {64, 48}, {33, 100}, {200, 3}},
               {INT_MIN, -5, 0, 1, 2, 3, 4, 7, 16, 1000, INT_MAX - 1, INT_MAX}, {0, 25},
               [&](const TransitionPlan& plan, TransitionPattern, Size s, int, int32_t, const std::string& what) {
                 EXPECT_GE(plan.Steps(), 1) << what;
                 std::vector<int> drawn(size_t(s.width) * size_t(s.height), 0);
                 bool inside = true, nonEmpty = true;
                 for (int k = 0; k < plan.Steps(); ++k) {
                   plan.StepRects(k, rects);
                   nonEmpty = nonEmpty && !rects.empty();
                   for (const PlanRect& r : rects) {
                     if (!Inside(r, s.width, s.height)) {
                       inside = false;
                       continue;
                     }
                     for (int y = r.top; y < r.top + r.height; ++y)
                       for (int x = r.left; x < r.left + r.width; ++x)
                         ++drawn[size_t(y) * size_t(s.width) + size_t(x)];
                   }
                 }
                 EXPECT_TRUE(inside) << what;
                 EXPECT_TRUE(nonEmpty) << what << ": a step that draws nothing";
                 int wrong = 0;
                 for (int c : drawn) wrong += c != 1;
                 EXPECT_EQ(wrong, 0) << what;
               });
}

TEST(TransitionPlan, StepsFollowTheThicknessAndSkipEveryOtherUnitFirst) {
  std::vector<PlanRect> rects;
  // 10 rows in bands of 4: bands 0 and 2 first (rows 0 and 8, the last
  // one short), then band 1.
  TransitionPlan bands(TransitionPattern::Horizontal, 30, 10, 4, 25);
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
  EXPECT_EQ(TransitionPlan(TransitionPattern::Horizontal, 5, 9, 0, 0).Steps(), 9);
  EXPECT_EQ(TransitionPlan(TransitionPattern::Vertical, 5, 9, -3, 0).Steps(), 5);
  // Stripes of x + y: 0..16 in a 10 x 8 picture, 3 wide: 6 stripes.
  EXPECT_EQ(TransitionPlan(TransitionPattern::Diagonals, 10, 8, 3, 0).Steps(), 6);
  // Squares of 4 in 10 x 8: 3 x 2 of them, 4 diagonals.
  EXPECT_EQ(TransitionPlan(TransitionPattern::DiagonalSquares, 10, 8, 4, 0).Steps(), 4);
  // Rings of 8 in 40 x 40: three; the outer ring first, the inner ring
  // second, the middle one last.
  TransitionPlan rings(TransitionPattern::Rectangles, 40, 40, 99, 0);
  ASSERT_EQ(rings.Steps(), 3);
  rings.StepRects(0, rects);
  EXPECT_EQ(rects[0].left, 0);
  rings.StepRects(1, rects);
  EXPECT_EQ(rects[0].left, 16);
  rings.StepRects(2, rects);
  EXPECT_EQ(rects[0].left, 8);
  // Nothing to draw, no steps.
  for (TransitionPattern p : kPatterns) {
    EXPECT_EQ(TransitionPlan(p, 0, 10, 4, 0).Steps(), 0) << Name(p);
    EXPECT_EQ(TransitionPlan(p, 10, -1, 4, 0).Steps(), 0) << Name(p);
  }
}

TEST(TransitionPlan, ATransitionKeepsToFewStepsAndAboutASecondOfDelaysWhateverTheSize) {
  std::vector<PlanRect> rects;
  ForEveryPlan(
      {{800, 600}, {1, 1}, {3, 30000}, {30000, 2}, {32767, 32767}, {640, 480}}, {INT_MIN, 1, 4, 4096, INT_MAX},
      {INT_MIN, 0, 1, 25, 999, 1000, 5000, INT_MAX},
      [&](const TransitionPlan& plan, TransitionPattern p, Size s, int t, int32_t delay, const std::string& what) {
        ASSERT_GE(plan.Steps(), 1) << what;
        EXPECT_LE(plan.Steps(), kMaxTransitionSteps) << what;
        EXPECT_EQ(plan.Delay(), delay < 0 ? 0 : delay) << what;
        EXPECT_LE(int64_t(plan.Steps() - 1) * plan.Delay(), kMaxTransitionWaitMs) << what;
        // Never narrower than asked; the first and last steps draw inside
        // the picture.
        EXPECT_GE(plan.Thickness(), p == TransitionPattern::Rectangles ? kRingWidth : std::max(1, t)) << what;
        for (int k : {0, plan.Steps() - 1}) {
          plan.StepRects(k, rects);
          ASSERT_FALSE(rects.empty()) << what << " step " << k;
          for (const PlanRect& r : rects) EXPECT_TRUE(Inside(r, s.width, s.height)) << what << " step " << k;
        }
      });
}

TEST(TransitionPlan, BandsAreWidenedOnlyAsMuchAsTheBoundsNeed) {
  struct Case {
    TransitionPattern pattern;
    int width, height, thickness;
    int32_t delay;
    int steps;
    int64_t thicknessUsed;
  };
  const Case cases[] = {
      // Within the bounds: the thickness asked for, one band a step.
      {TransitionPattern::Horizontal, 400, 300, 4, 0, 75, 4},
      {TransitionPattern::Vertical, 400, 300, 40, 25, 10, 40},
      {TransitionPattern::Horizontal, 400, 164, 4, 25, 41, 4},
      // 300 rows at 25 ms: at most 41 steps, bands of 8 rows make 38.
      {TransitionPattern::Horizontal, 400, 300, 4, 25, 38, 8},
      // x + y runs from 0 to 1398 in 800 x 600: with no delay, stripes of
      // 14 make 100 steps.
      {TransitionPattern::Diagonals, 800, 600, 1, 0, 100, 14},
      // A delay of a second: two steps; more: everything at once.
      {TransitionPattern::Vertical, 800, 600, 4, 1000, 2, 400},
      {TransitionPattern::DiagonalSquares, 800, 600, 4, 5000, 1, 800},
      // Rings of 8 in 800 x 600 are 38; at 25 ms that fits.
      {TransitionPattern::Rectangles, 800, 600, 1, 25, 38, 8},
      // 1500 of 4000 x 3000 at 25 ms: rings of 37, 41 steps.
      {TransitionPattern::Rectangles, 4000, 3000, 1, 25, 41, 37},
  };
  for (const Case& c : cases) {
    TransitionPlan plan(c.pattern, c.width, c.height, c.thickness, c.delay);
    const std::string what = Describe(c.pattern, c.width, c.height, c.thickness, c.delay);
    EXPECT_EQ(plan.Steps(), c.steps) << what;
    EXPECT_EQ(plan.Thickness(), c.thicknessUsed) << what;
  }
}

}  // namespace
}  // namespace imagelib
