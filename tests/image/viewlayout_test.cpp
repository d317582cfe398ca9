// The image control's view arithmetic, natively.
#include "image/viewlayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace image::view {

void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << "," << r.width << "," << r.height << ")";
}

namespace {

TEST(ViewPlain, TopLeftOrCentredTowardZero) {
  struct Case { Size picture, client; bool center; Rect want; };
  const Case cases[] = {
      {{50, 30}, {200, 100}, false, {0, 0, 50, 30}},
      {{50, 30}, {200, 100}, true, {75, 35}},
      {{51, 31}, {200, 100}, true, {74, 34}},
      // Larger than the control: negative, halved toward zero (-101 / 2 = -50).
      {{301, 120}, {200, 100}, true, {-50, -10}},
  };
  for (const Case& c : cases) {
    Rect want = c.want;
    want.width = c.picture.width;
    want.height = c.picture.height;
    EXPECT_EQ(PlainPlacement(c.picture, c.client, c.center), want) << c.picture.width;
  }
}

TEST(ViewScaled, TheFourWaysWithCentring) {
  struct Case {
    const char* name; Size bitmap, control; double zoom; int sx, sy, strip; bool center;
    Rect source, dest; int offX, offY, usedStrip;
  };
  const Case cases[] = {
      // Fits after the fit zoom: no bars, the strip does not count.
      {"fits", {400, 300}, {200, 200}, 0.5, 7, 9, 12, false, {0, 0, 400, 300}, {0, 0, 200, 150}, 0, 0, 0},
      {"fits centred", {400, 300}, {200, 200}, 0.5, 0, 0, 12, true, {0, 0, 400, 300}, {0, 25, 200, 150}, 0, 25, 0},
      {"fits truncated", {333, 333}, {200, 200}, 0.3, 0, 0, 12, true, {0, 0, 333, 333}, {50, 50, 99, 99}, 50, 50, 0},
      {"both larger", {400, 300}, {200, 200}, 1.0, 50, 20, 12, true, {50, 20, 188, 188}, {0, 0, 188, 188}, 0, 0, 12},
      {"both zoomed", {100, 100}, {150, 150}, 2.0, 10, 5, 12, false, {10, 5, 69, 69}, {0, 0, 138, 138}, 0, 0, 12},
      {"bars hidden", {400, 300}, {200, 200}, 1.0, 50, 20, 0, false, {50, 20, 200, 200}, {0, 0, 200, 200}, 0, 0, 0},
      // The direction that fits is centred in the area beside the bars.
      {"taller only", {100, 400}, {200, 200}, 1.0, 0, 30, 12, true, {0, 30, 100, 188}, {44, 0, 100, 188}, 44, 0, 12},
      {"wider only", {400, 100}, {200, 200}, 1.0, 30, 0, 12, true, {30, 0, 188, 100}, {0, 44, 188, 100}, 0, 44, 12},
      // Wider than the control and taller than the area above the bar:
      // it scrolls in both directions, nothing is drawn under the bar.
      {"wider, rows under the bar", {400, 195}, {200, 200}, 1.0, 30, 7, 12, false, {30, 7, 188, 188},
       {0, 0, 188, 188}, 0, 0, 12},
      {"taller, columns under the bar", {195, 400}, {200, 200}, 1.0, 7, 30, 12, true, {7, 30, 188, 188},
       {0, 0, 188, 188}, 0, 0, 12},
  };
  for (const Case& c : cases) {
    const ScaledPlacement p = PlaceScaled(c.bitmap, c.control, c.zoom, c.sx, c.sy, c.strip, c.center);
    EXPECT_EQ(p.source, c.source) << c.name;
    EXPECT_EQ(p.dest, c.dest) << c.name;
    EXPECT_EQ(p.centerOffsetX, c.offX) << c.name;
    EXPECT_EQ(p.centerOffsetY, c.offY) << c.name;
    EXPECT_EQ(p.strip, c.usedStrip) << c.name;
  }
}

TEST(ViewScaled, NeverReadsOutsideTheBitmap) {
  struct Case { const char* name; Size bitmap; int sx, sy; int wantX, wantY; };
  const Case cases[] = {
      {"past the end", {400, 300}, 500, 200, 212, 112},
      {"negative", {400, 300}, -5, -1, 0, 0},
      // The whole width is shown: a left-over horizontal scroll must not shift it.
      {"taller only keeps x at 0", {100, 400}, 40, 500, 0, 212},
  };
  for (const Case& c : cases) {
    const ScaledPlacement p = PlaceScaled(c.bitmap, {200, 200}, 1.0, c.sx, c.sy, 12, false);
    EXPECT_EQ(p.scrollX, c.wantX) << c.name;
    EXPECT_EQ(p.scrollY, c.wantY) << c.name;
    EXPECT_EQ(p.source.left, c.wantX) << c.name;
    EXPECT_LE(p.source.left + p.source.width, c.bitmap.width) << c.name;
    EXPECT_LE(p.source.top + p.source.height, c.bitmap.height) << c.name;
  }
}

TEST(ViewScaled, EveryRowAndColumnCanBeReachedWithTheBars) {
  // Zooms whose steps do not divide the area beside the bars evenly
  // included (70 pixels at 3 in 200: 62 columns shown, the bar must reach
  // column 8). Every bar position is tried: together they show every
  // column and row, the last one ends exactly at the picture's edge, and
  // the thumb of the position reached stands where it scrolls there.
  const Size control{200, 200};
  const int sizes[] = {70, 150, 188, 189, 195, 200, 201, 260, 400};
  for (double zoom : {1.0, 3.0, 0.75, 0.3, 1.5, 2.5, 0.1, 7.0, 2.005})
    for (int w : sizes)
      for (int h : sizes) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << zoom);
        const Size bitmap{w, h};
        ScrollBarInput in;
        in.picture = bitmap;
        in.control = control;
        in.zoom = zoom;
        in.hasGraphic = true;
        const ScrollBarLayout l = LayoutScrollBars(in);
        const int strip = l.needed ? 12 : 0;
        std::vector<bool> columns(size_t(w), false), rows(size_t(h), false);
        for (int position = 0; position <= l.horzMax; ++position) {
          const ScaledPlacement p = PlaceScaled(bitmap, control, zoom, ScrollFromBarPosition(position, zoom), 0,
                                                strip, false);
          std::fill_n(columns.begin() + p.source.left, p.source.width, true);
        }
        for (int position = 0; position <= l.vertMax; ++position) {
          const ScaledPlacement p = PlaceScaled(bitmap, control, zoom, 0, ScrollFromBarPosition(position, zoom),
                                                strip, false);
          std::fill_n(rows.begin() + p.source.top, p.source.height, true);
        }
        EXPECT_EQ(std::count(columns.begin(), columns.end(), false), 0);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), false), 0);

        const ScaledPlacement end = PlaceScaled(bitmap, control, zoom, ScrollFromBarPosition(l.horzMax, zoom),
                                                ScrollFromBarPosition(l.vertMax, zoom), strip, false);
        EXPECT_EQ(end.source.left + end.source.width, w);
        EXPECT_EQ(end.source.top + end.source.height, h);
        if (!l.needed) continue;
        EXPECT_LE(end.dest.left + end.dest.width, l.vert.left);
        EXPECT_LE(end.dest.top + end.dest.height, l.horz.top);
        // No dead range: one position less no longer shows the last pixel.
        if (l.horzMax > 0) {
          EXPECT_LT(ScrollFromBarPosition(l.horzMax - 1, zoom), end.scrollX);
        }
        if (l.vertMax > 0) {
          EXPECT_LT(ScrollFromBarPosition(l.vertMax - 1, zoom), end.scrollY);
        }
        ScrollBarInput atEnd = in;
        atEnd.scrollX = end.scrollX;
        atEnd.scrollY = end.scrollY;
        const ScrollBarLayout thumbs = LayoutScrollBars(atEnd);
        EXPECT_EQ(thumbs.horzPos, l.horzMax);
        EXPECT_EQ(thumbs.vertPos, l.vertMax);
      }
}

TEST(ViewScaled, DegenerateInputDrawsNothingAndNeverFaults) {
  const ScaledPlacement zero = PlaceScaled({400, 300}, {200, 200}, 0.0, 0, 0, 12, false);
  EXPECT_EQ(zero.dest, Rect{});
  EXPECT_EQ(zero.source, Rect{});
  EXPECT_EQ(PlaceScaled({0, 0}, {200, 200}, 1.0, 0, 0, 12, true).dest, Rect{});
  // A control narrower than the bar strip draws into no area at all.
  const ScaledPlacement tiny = PlaceScaled({400, 300}, {8, 8}, 1.0, 0, 0, 12, false);
  EXPECT_EQ(tiny.dest.width, 0);
  EXPECT_EQ(tiny.dest.height, 0);
  // A huge zoom saturates rather than overflowing.
  const ScaledPlacement huge = PlaceScaled({400, 300}, {200, 200}, 1e300, 0, 0, 12, false);
  EXPECT_EQ(huge.dest, (Rect{0, 0, 188, 188}));
}

TEST(ViewFitZoom, SmallerRatioWins) {
  EXPECT_DOUBLE_EQ(FitZoom({400, 300}, {200, 200}), 0.5);
  EXPECT_DOUBLE_EQ(FitZoom({300, 400}, {200, 200}), 0.5);
  EXPECT_DOUBLE_EQ(FitZoom({100, 50}, {300, 300}), 3.0);
  EXPECT_DOUBLE_EQ(FitZoom({100, 100}, {250, 250}), 2.5);
  EXPECT_EQ(FitZoom({0, 100}, {200, 200}), 0.0);
  EXPECT_EQ(FitZoom({100, 0}, {200, 200}), 0.0);
}

TEST(ViewScrollBars, PlacesAndRangesWhenNeeded) {
  ScrollBarInput in;
  in.picture = {400, 300};
  in.control = {200, 200};
  in.hasGraphic = true;
  ScrollBarLayout l = LayoutScrollBars(in);
  ASSERT_TRUE(l.needed);
  EXPECT_EQ(l.vert, (Rect{188, 1, 12, 187}));
  EXPECT_EQ(l.horz, (Rect{1, 188, 187, 12}));
  EXPECT_EQ(l.corner, (Rect{188, 188, 12, 12}));
  EXPECT_EQ(l.horzMax, 212);
  EXPECT_EQ(l.vertMax, 112);
  EXPECT_EQ(l.horzPos, 0);

  struct Case { Size picture; double zoom; int sx, sy; int hMax, hPos, vMax, vPos; };
  const Case cases[] = {
      {{400, 300}, 1.0, 50, 20, 212, 50, 112, 20},
      {{400, 300}, 1.0, 1000, 1000, 212, 212, 112, 112},  // clamped to the maximum
      {{400, 300}, 2.0, 20, 10, 612, 40, 412, 20},
      // Only the height overflows: no horizontal range, position 0.
      {{300, 500}, 0.5, 30, 10, 0, 0, 62, 5},
  };
  for (const Case& c : cases) {
    in.picture = c.picture;
    in.zoom = c.zoom;
    in.scrollX = c.sx;
    in.scrollY = c.sy;
    l = LayoutScrollBars(in);
    ASSERT_TRUE(l.needed) << c.zoom;
    EXPECT_EQ(l.horzMax, c.hMax) << c.zoom;
    EXPECT_EQ(l.horzPos, c.hPos) << c.zoom;
    EXPECT_EQ(l.vertMax, c.vMax) << c.zoom;
    EXPECT_EQ(l.vertPos, c.vPos) << c.zoom;
  }
}

TEST(ViewScrollBars, HiddenWhenNotNeeded) {
  struct Case { const char* name; Size picture; bool graphic, stretched, scrolling, show; };
  const Case cases[] = {
      {"fits", {200, 200}, true, false, true, true},
      {"no graphic", {400, 300}, false, false, true, true},
      {"stretched", {400, 300}, true, true, true, true},
      {"scrolling off", {400, 300}, true, false, false, true},
      {"bars off", {400, 300}, true, false, true, false},
  };
  const Rect away{-1, -1, -1, -1};
  for (const Case& c : cases) {
    ScrollBarInput in;
    in.picture = c.picture;
    in.control = {200, 200};
    in.hasGraphic = c.graphic;
    in.stretched = c.stretched;
    in.scrolling = c.scrolling;
    in.showScrollbars = c.show;
    const ScrollBarLayout l = LayoutScrollBars(in);
    EXPECT_FALSE(l.needed) << c.name;
    EXPECT_EQ(l.vert, away) << c.name;
    EXPECT_EQ(l.horz, away) << c.name;
    EXPECT_EQ(l.corner, away) << c.name;
  }
}

TEST(ViewScrollBars, BarPositionToPicturePixel) {
  EXPECT_EQ(ScrollFromBarPosition(40, 2.0), 20);
  EXPECT_EQ(ScrollFromBarPosition(5, 0.3), 16);
  EXPECT_EQ(ScrollFromBarPosition(212, 1.0), 212);
  EXPECT_EQ(ScrollFromBarPosition(40, 0.0), 0);
}

TEST(ViewScrollBars, HidingBarsAtTheFarEdgeMovesTheViewBack) {
  struct Case { const char* name; Size bitmap; double zoom; int sx, sy, wantX, wantY; };
  const Case cases[] = {
      // At the far right and bottom with bars of 12: back by the gap and one more.
      {"far edge", {400, 300}, 1.0, 212, 112, 199, 99},
      {"not at the edge", {400, 300}, 1.0, 100, 50, 100, 50},
      {"fits", {150, 150}, 1.0, 0, 0, 0, 0},
      // The extra pixel never moves the view before the first one.
      {"barely wider", {100, 100}, 2.005, 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int sx = c.sx, sy = c.sy;
    ScrollBackForHiddenBars(c.bitmap, {200, 200}, c.zoom, sx, sy);
    EXPECT_EQ(sx, c.wantX) << c.name;
    EXPECT_EQ(sy, c.wantY) << c.name;
    // Whatever moved, the view now ends at or past the picture's edge
    // (no empty strip), or the picture fits.
    if (c.bitmap.width * c.zoom > 200) {
      EXPECT_GE((c.bitmap.width - sx) * c.zoom, 200) << c.name;
    }
  }
}

TEST(ViewRubberBand, KeepsTheControlsProportionsInTheMousesQuarter) {
  struct Case { const char* name; Point mouse; Size control; Point want; };
  const Case cases[] = {
      // 200 x 100: the band is twice as wide as high, its diagonal as long
      // as the distance to the mouse (sqrt(30^2 + 20^2) = 36.06).
      {"down right", {40, 30}, {200, 100}, {42, 26}},
      {"down left", {-20, 30}, {200, 100}, {-22, 26}},
      {"up right", {40, -10}, {200, 100}, {42, -6}},
      {"up left", {-20, -10}, {200, 100}, {-22, -6}},
      {"on the anchor", {10, 10}, {200, 100}, {10, 10}},
      {"straight up goes left", {10, -30}, {100, 100}, {-18, -18}},
      {"straight left goes down", {-30, 10}, {100, 100}, {-18, 38}},
      {"no width", {40, 30}, {0, 100}, {10, 10}},
      {"no height", {40, 30}, {200, 0}, {10, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(RubberBandCorner({10, 10}, c.mouse, c.control), c.want) << c.name;
}

TEST(ViewPan, StepsAtLeastOnePixelAndStopsAtTheEdges) {
  struct Case { const char* name; double zoom; int allowance; Point scroll; int dx, dy; Point want; };
  const Size picture{400, 300}, control{200, 200};
  const Case cases[] = {
      {"plain move", 1.0, 12, {50, 50}, 10, -5, {60, 45}},
      {"one screen pixel at zoom 4", 4.0, 12, {50, 50}, 1, -1, {51, 49}},
      {"halved", 2.0, 12, {50, 50}, 9, 9, {54, 54}},
      {"past the start", 1.0, 12, {5, 5}, -10, -10, {0, 0}},
      // The last column stays at the control's edge less the bar strip.
      {"past the end", 1.0, 12, {200, 100}, 50, 50, {212, 112}},
      {"without bars", 1.0, 0, {200, 100}, 50, 50, {200, 100}},
      {"zoom 0 keeps the view", 0.0, 12, {50, 50}, 10, 10, {50, 50}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PanScroll(picture, control, c.zoom, c.allowance, c.scroll, c.dx, c.dy), c.want) << c.name;
  // A picture narrower than the control never scrolls sideways.
  EXPECT_EQ(PanScroll({100, 300}, control, 1.0, 12, {0, 10}, 20, 0), (Point{0, 10}));
}

TEST(ViewPoint, PacksSixteenBitsEach) {
  EXPECT_EQ(PackPoint(5, 7), 0x00070005u);
  EXPECT_EQ(PackPoint(-3, 7), 0x0007FFFDu);  // Y stays 7
  EXPECT_EQ(PackPoint(3, -1), 0xFFFF0003u);
}

TEST(ViewTiles, CoverTheControlRowByRow) {
  const std::vector<Point> t = TileOrigins({10, 10}, {25, 25});
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[0], (Point{0, 0}));
  EXPECT_EQ(t[1], (Point{10, 0}));
  EXPECT_EQ(t[2], (Point{20, 0}));
  EXPECT_EQ(t[3], (Point{0, 10}));
  EXPECT_EQ(t[8], (Point{20, 20}));
  EXPECT_EQ(TileOrigins({10, 10}, {20, 10}).size(), 2u);
  EXPECT_TRUE(TileOrigins({0, 10}, {25, 25}).empty());
  EXPECT_TRUE(TileOrigins({10, 10}, {0, 0}).empty());
}

TEST(ViewBackground, FillsExactlyTheAreaOutsideThePicture) {
  struct Case { const char* name; Rect dest; Size area; int parts; };
  const Case cases[] = {
      {"centred", {75, 35, 50, 30}, {200, 100}, 4},
      {"top left", {0, 0, 188, 100}, {188, 188}, 1},
      {"covers all", {0, 0, 200, 100}, {200, 100}, 0},
      {"larger, off the top left", {-50, -10, 301, 120}, {200, 100}, 0},
      {"outside", {300, 300, 10, 10}, {200, 100}, 1},
  };
  for (const Case& c : cases) {
    const std::vector<Rect> parts = AroundPicture(c.dest, c.area);
    EXPECT_EQ(int(parts.size()), c.parts) << c.name;
    // Pixel by pixel: every pixel of the area is either in the picture
    // or in exactly one part.
    for (int y = 0; y < c.area.height; ++y)
      for (int x = 0; x < c.area.width; ++x) {
        auto in = [x, y](const Rect& r) {
          return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
        };
        const int hits = int(std::count_if(parts.begin(), parts.end(), in));
        ASSERT_EQ(hits, in(c.dest) ? 0 : 1) << c.name << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace image::view
