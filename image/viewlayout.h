// The image control's view arithmetic: where the picture is drawn and
// which part of it, the fit-to-window zoom, the scroll bars' places and
// ranges, and the tile grid. Free of windows.h so it also builds natively.
//
// All pixel arithmetic truncates toward zero, and halving for centring
// divides toward zero. The view never reads outside the bitmap: a scroll
// position beyond the last full screen is pulled back to it.
#pragma once

#include <cstdint>
#include <vector>

namespace image::view {

struct Size {
  int width = 0, height = 0;
};

// Left, top, width and height.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// The picture at its own size, at the top left or, with center, in the
// middle of the client area (negative offsets when it is larger).
Rect PlainPlacement(Size picture, Size client, bool center);

// The scaled way of drawing a bitmap (zoom with scroll bars).
struct ScaledPlacement {
  Rect source;            // bitmap pixels copied
  Rect dest;              // control pixels drawn
  int16_t centerOffsetX = 0, centerOffsetY = 0;
  int strip = 0;          // width kept for the scroll bars (0 when the picture fits)
  int scrollX = 0, scrollY = 0;  // the scroll position used, kept inside the bitmap
  // The picture is larger than the area beside the bars in that direction:
  // it is drawn from the scroll position and the bar scrolls it.
  bool overflowX = false, overflowY = false;
};
// strip: the scroll-bar width when the bars are shown, else 0.
// A zoom of 0 or below draws nothing (empty rectangles).
// Once the picture is larger than the control in one direction the bars
// show, and in both directions the picture is measured against the area
// beside them: a picture that fits the control but not that area scrolls
// too, so the bars never hide a row or column that cannot be reached.
// A direction that fits is centred in that area with center.
ScaledPlacement PlaceScaled(Size bitmap, Size control, double zoom, int scrollX, int scrollY, int strip,
                            bool center);

// The zoom that shows the whole bitmap in the control (the smaller of the
// two ratios; with equal ratios the width ratio). 0 for an empty bitmap.
double FitZoom(Size bitmap, Size control);

struct ScrollBarLayout {
  bool needed = false;
  Rect vert{-1, -1, -1, -1}, horz{-1, -1, -1, -1}, corner{-1, -1, -1, -1};
  int horzMax = 0, horzPos = 0, vertMax = 0, vertPos = 0;
};
struct ScrollBarInput {
  Size picture;
  Size control;
  double zoom = 1.0;
  int scrollX = 0, scrollY = 0;
  int barWidth = 12;
  bool hasGraphic = false;  // a bitmap or metafile with a handle
  bool stretched = false;   // Stretch or StretchRatio
  bool scrolling = true, showScrollbars = true;
};
ScrollBarLayout LayoutScrollBars(const ScrollBarInput& in);

// Hiding the bars would leave an empty strip at the right or bottom edge
// when scrolled to the end: moves the view back by the gap and one pixel
// more, never before the first pixel.
void ScrollBackForHiddenBars(Size bitmap, Size control, double zoom, int& scrollX, int& scrollY);

// The picture pixel for a scroll bar position.
int ScrollFromBarPosition(int position, double zoom);

// The corner of a rubber band drawn from anchor towards mouse: it has the
// control's proportions and a diagonal as long as the distance from the
// anchor to the mouse, and lies in the mouse's quarter (below and right
// when the mouse is on the anchor; straight up goes left, straight left
// goes down). A control of no width or height leaves it on the anchor.
Point RubberBandCorner(Point anchor, Point mouse, Size control);

// One step of grab-hand panning: the scroll position after the mouse
// moved by (dx, dy) screen pixels (positive: to the left or up). A move of
// less than one picture pixel still moves one; the view stops at the
// picture's far edge, allowance (the scroll-bar width) short of the
// control's edge. A zoom of 0 or below leaves the position as it is.
Point PanScroll(Size picture, Size control, double zoom, int allowance, Point scroll, int dx, int dy);

// A client point as the annotation library takes it: X in the low and Y
// in the high 16 bits, each as a 16-bit value (a negative X never spills
// into Y).
uint32_t PackPoint(int x, int y);

// Top left corners of the tiles that cover the control, row by row; none
// for an empty tile.
std::vector<Point> TileOrigins(Size tile, Size control);

// The parts of the area (0, 0, area) outside dest, which the background
// fills; at most four rectangles, none empty. Parts of dest outside the
// area are not listed (the picture covers them).
std::vector<Rect> AroundPicture(Rect dest, Size area);

}  // namespace image::view
