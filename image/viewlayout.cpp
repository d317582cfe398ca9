/*
 * Computes the view arithmetic with plain integers and doubles. PlaceScaled and LayoutScrollBars
 * both measure through AxisOf, so the part of the picture drawn and the scroll bar's range agree
 * on the last scroll position. Bar positions and picture pixels convert through
 * ScrollFromBarPosition and BarPositionFor, and every double-to-int conversion goes through Trunc,
 * so huge zooms saturate.
 */
#include "image/viewlayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace image::view {
namespace {

// Truncation toward zero, saturated to the int range (and 0 for NaN), so
// an extreme zoom never turns into undefined conversions.
int Trunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

int Half(int v) { return v / 2; }  // toward zero

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// One direction of the scaled way: whether the picture overflows the area
// beside the bars, how many picture pixels the area shows, and the last
// scroll position (that many short of the picture's end).
struct Axis {
  bool overflow = false;
  int shown = 0, lastScroll = 0;
};
Axis AxisOf(int picture, int view, double zoom) {
  Axis a;
  // A 1000-pixel picture at zoom 0.5 is 500 pixels; in a 400-pixel view it overflows, shows
  // Trunc(400 / 0.5) = 800 pixels, and the last scroll is 200.
  a.overflow = Trunc(picture * zoom) > view;
  a.shown = a.overflow ? std::min(Trunc(view / zoom), picture) : picture;
  a.lastScroll = picture - a.shown;
  return a;
}

// The first bar position that scrolls to `scroll` or beyond.
int BarPositionFor(int scroll, double zoom) {
  // The truncated product can fall short because ScrollFromBarPosition truncates again, so the
  // loop steps up: scroll 7 at zoom 1.5 starts at 10, which gives 6, and ends at 11, which gives
  // 7.
  int position = std::max(0, Trunc(scroll * zoom));
  while (position < INT_MAX && ScrollFromBarPosition(position, zoom) < scroll) ++position;
  return position;
}

}  // namespace

Rect PlainPlacement(Size picture, Size client, bool center) {
  Rect r{0, 0, picture.width, picture.height};
  if (center) {
    r.left = Half(client.width - picture.width);
    r.top = Half(client.height - picture.height);
  }
  return r;
}

ScaledPlacement PlaceScaled(Size bitmap, Size control, double zoom, int scrollX, int scrollY, int strip,
                            bool center) {
  ScaledPlacement p;
  if (!(zoom > 0) || bitmap.width <= 0 || bitmap.height <= 0) return p;
  const int W = control.width, H = control.height;
  const int SW = Trunc(bitmap.width * zoom), SH = Trunc(bitmap.height * zoom);
  if (SW <= W && SH <= H) {  // fits: no bars
    p.source = {0, 0, bitmap.width, bitmap.height};
    p.dest = {0, 0, SW, SH};
    if (center) {
      p.centerOffsetX = int16_t(Half(W - SW));
      p.centerOffsetY = int16_t(Half(H - SH));
      p.dest.left += p.centerOffsetX;
      p.dest.top += p.centerOffsetY;
    }
    return p;
  }
  p.strip = strip;
  // One direction: from the scroll position over the whole area when the
  // picture overflows it, else the whole picture, centred when asked.
  auto axis = [&](int picture, int scaled, int extent, int scroll, bool& overflow, int& srcPos, int& srcLen,
                  int& dstPos, int& dstLen, int16_t& offset, int& used) {
    // A control narrower than the strip gives a view of 0, so any picture overflows and shows no
    // pixels.
    const int view = std::max(0, extent - strip);
    const Axis a = AxisOf(picture, view, zoom);
    overflow = a.overflow;
    srcLen = a.shown;
    if (overflow) {
      // Clamping to 0..lastScroll keeps the source inside the picture; the clamped value goes back
      // in p.scrollX or p.scrollY.
      used = Clamp(scroll, 0, a.lastScroll);
      srcPos = used;
      dstLen = view;
    } else {
      dstLen = scaled;
      if (center) offset = int16_t(Half(view - scaled));
      dstPos = offset;
    }
  };
  axis(bitmap.width, SW, W, scrollX, p.overflowX, p.source.left, p.source.width, p.dest.left, p.dest.width,
       p.centerOffsetX, p.scrollX);
  axis(bitmap.height, SH, H, scrollY, p.overflowY, p.source.top, p.source.height, p.dest.top, p.dest.height,
       p.centerOffsetY, p.scrollY);
  return p;
}

double FitZoom(Size bitmap, Size control) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return 0;
  const double byHeight = double(control.height) / bitmap.height;
  const double byWidth = double(control.width) / bitmap.width;
  // An 800x600 bitmap in a 400x400 control: by height 0.667, by width 0.5, so 0.5.
  return byHeight < byWidth ? byHeight : byWidth;
}

ScrollBarLayout LayoutScrollBars(const ScrollBarInput& in) {
  ScrollBarLayout l;
  const int W = in.control.width, H = in.control.height, S = in.barWidth;
  // A 500x300 picture at zoom 2 in a 900x700 control needs the bars, since 1000 > 900, even though
  // its height fits.
  l.needed = in.hasGraphic && !in.stretched && in.zoom > 0 &&
             (Trunc(in.picture.width * in.zoom) > W || Trunc(in.picture.height * in.zoom) > H) &&
             in.scrolling && in.showScrollbars;
  if (!l.needed) return l;
  // With W 400, H 300 and S 12 the vertical bar is {388, 1, 12, 287}, the horizontal {1, 288, 387,
  // 12}, and the panel fills the 12 by 12 corner.
  l.vert = {W - S, 1, S, H - S - 1};
  l.horz = {1, H - S, W - S - 1, S};
  l.corner = {W - S, H - S, S, S};
  // The range ends at the first position that shows the last column or
  // row, and the thumb stands where it scrolls to the current position.
  auto range = [&](int picture, int extent, int scroll, int& max, int& pos) {
    const Axis a = AxisOf(picture, std::max(0, extent - S), in.zoom);
    // max is a bar position: lastScroll 200 at zoom 0.5 gives 100, since 100 / 0.5 = 200.
    max = a.lastScroll > 0 ? BarPositionFor(a.lastScroll, in.zoom) : 0;
    pos = max == 0 ? 0 : Clamp(BarPositionFor(std::max(0, scroll), in.zoom), 0, max);
  };
  range(in.picture.width, W, in.scrollX, l.horzMax, l.horzPos);
  range(in.picture.height, H, in.scrollY, l.vertMax, l.vertPos);
  return l;
}

void ScrollBackForHiddenBars(Size bitmap, Size control, double zoom, int& scrollX, int& scrollY) {
  if (!(zoom > 0)) return;
  auto back = [zoom](int picture, int extent, int& scroll) {
    const int gap = Trunc(extent - (picture - scroll) * zoom);
    // Control 500, picture 400, zoom 2, scroll 200: the gap is 500 - 400 = 100, so the scroll
    // moves back to Trunc(200 - 50) - 1 = 149. A scaled picture narrower than the control is left
    // alone.
    if (extent < picture * zoom && gap > 0) scroll = std::max(0, Trunc(scroll - gap / zoom) - 1);
  };
  back(bitmap.width, control.width, scrollX);
  back(bitmap.height, control.height, scrollY);
}

int ScrollFromBarPosition(int position, double zoom) {
  return zoom > 0 ? std::max(0, Trunc(position / zoom)) : 0;
}

Point RubberBandCorner(Point anchor, Point mouse, Size control) {
  if (control.width <= 0 || control.height <= 0) return anchor;
  const double dx = double(mouse.x) - anchor.x, dy = double(mouse.y) - anchor.y;
  const double d = std::sqrt(dx * dx + dy * dy);
  // w and h are the legs of a right triangle with hypotenuse d and h / w = r; a 400x300 control (r
  // 0.75) and d 100 give w 80 and h 60.
  const double r = double(control.height) / control.width;
  const double w = std::fabs(d / std::sqrt(r * r + 1)), h = r * w;
  const bool right = dy >= 0 ? dx >= 0 : dx > 0;
  const bool below = dy >= 0;
  return {Trunc(right ? anchor.x + w : anchor.x - w), Trunc(below ? anchor.y + h : anchor.y - h)};
}

Point PanScroll(Size picture, Size control, double zoom, int allowance, Point scroll, int dx, int dy) {
  if (!(zoom > 0)) return scroll;
  auto step = [zoom](int d) {
    int s = Trunc(d / zoom);
    if (d != 0 && s == 0) s = d > 0 ? 1 : -1;
    return s;
  };
  auto axis = [&](int pic, int extent, int pos, int d) {
    const int s = step(d);
    if (pos + double(s) < 0 || extent > pic * zoom) return 0;
    // Picture 1000, control 512, allowance 12, zoom 1, pos 520, step 10: 500 > 470 picture pixels
    // left, so the position stops at 1000 - 500 = 500.
    if (extent - allowance > (double(pic) - pos - s) * zoom) return pic - Trunc((extent - allowance) / zoom);
    return pos + s;
  };
  return {axis(picture.width, control.width, scroll.x, dx), axis(picture.height, control.height, scroll.y, dy)};
}

uint32_t PackPoint(int x, int y) { return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16; }

std::vector<Point> TileOrigins(Size tile, Size control) {
  std::vector<Point> out;
  if (tile.width <= 0 || tile.height <= 0) return out;
  for (int y = 0; y < control.height; y += tile.height)
    for (int x = 0; x < control.width; x += tile.width) out.push_back({x, y});
  return out;
}

std::vector<Rect> AroundPicture(Rect dest, Size area) {
  std::vector<Rect> out;
  auto add = [&](int l, int t, int w, int h) {
    if (w > 0 && h > 0) out.push_back({l, t, w, h});
  };
  // dest is clipped to the area and a negative width or height counts as 0, so an empty or wholly
  // outside picture leaves the whole area to fill.
  const int x0 = Clamp(dest.left, 0, area.width), y0 = Clamp(dest.top, 0, area.height);
  const int x1 = Clamp(dest.left + std::max(0, dest.width), 0, area.width);
  const int y1 = Clamp(dest.top + std::max(0, dest.height), 0, area.height);
  if (x0 >= x1 || y0 >= y1) {
    add(0, 0, area.width, area.height);
    return out;
  }
  // The top and bottom bands span the full width, and the side pieces cover only the rows between
  // them, so no pixel is listed twice.
  add(0, 0, area.width, y0);
  add(0, y1, area.width, area.height - y1);
  add(0, y0, x0, y1 - y0);
  add(x1, y0, area.width - x1, y1 - y0);
  return out;
}

}  // namespace image::view
