// Entries of I3SPEC32.DLL: the transitions. Each step of the plan
// (transition_plan.h) is copied from the bitmap onto the DC through a clip
// region of the step's rectangles, then the entry pauses for the delay.
#include <windows.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "outside/imagecodecs/imagelib_api.h"
#include "outside/imagecodecs/transition_plan.h"

using namespace imagelib;

namespace {

bool IsDc(HDC dc) {
  const DWORD type = dc ? ::GetObjectType(dc) : 0;
  return type == OBJ_DC || type == OBJ_MEMDC;
}

// A region of the step's rectangles, in device units of the DC.
HRGN StepRegion(const std::vector<PlanRect>& rects, POINT origin) {
  std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
  rgn->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(rects.size()), 0, {0, 0, 0, 0}};
  auto* out = reinterpret_cast<RECT*>(rgn->Buffer);
  RECT& bound = rgn->rdh.rcBound;
  for (size_t i = 0; i < rects.size(); ++i) {
    const PlanRect& r = rects[i];
    out[i] = {origin.x + r.left, origin.y + r.top, origin.x + r.left + r.width, origin.y + r.top + r.height};
    if (i == 0) bound = out[i];
    else ::UnionRect(&bound, &bound, &out[i]);
  }
  return ::ExtCreateRegion(nullptr, DWORD(data.size()), rgn);
}

int32_t Play(TransitionPattern pattern, HDC dc, HBITMAP bitmap, int32_t thickness, int32_t delay) noexcept {
  try {
    BITMAP bm{};
    if (!IsDc(dc) || !bitmap || ::GetObjectType(bitmap) != OBJ_BITMAP ||
        ::GetObjectA(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
      return 0;
    HDC mem = ::CreateCompatibleDC(dc);
    if (!mem) return 0;
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    if (!old || old == HGDI_ERROR) {  // selected into another DC, or not for this device
      ::DeleteDC(mem);
      return 0;
    }
    const TransitionPlan plan(pattern, bm.bmWidth, bm.bmHeight, thickness);
    POINT origin{0, 0};
    ::LPtoDP(dc, &origin, 1);
    std::vector<PlanRect> rects;
    bool ok = true;
    for (int k = 0; k < plan.Steps() && ok; ++k) {
      plan.StepRects(k, rects);
      if (rects.size() == 1) {
        const PlanRect& r = rects[0];
        ok = ::BitBlt(dc, r.left, r.top, r.width, r.height, mem, r.left, r.top, SRCCOPY) != 0;
      } else {
        HRGN region = StepRegion(rects, origin);
        const int saved = ::SaveDC(dc);
        RECT box{};
        ::GetRgnBox(region, &box);
        ::ExtSelectClipRgn(dc, region, RGN_AND);
        ::DeleteObject(region);
        const int x = box.left - origin.x, y = box.top - origin.y;
        ok = ::BitBlt(dc, x, y, box.right - box.left, box.bottom - box.top, mem, x, y, SRCCOPY) != 0;
        ::RestoreDC(dc, saved);
      }
      ::GdiFlush();
      if (delay > 0 && k + 1 < plan.Steps()) ::Sleep(DWORD(delay));
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return ok ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" {

int32_t WINAPI FXSkipHorizontal(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Play(TransitionPattern::Horizontal, dc, bitmap, colRowThick, delay);
}
int32_t WINAPI FXSkipVertical(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Play(TransitionPattern::Vertical, dc, bitmap, colRowThick, delay);
}
int32_t WINAPI FXSkipDiagonals(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Play(TransitionPattern::Diagonals, dc, bitmap, colRowThick, delay);
}
int32_t WINAPI FXSkipDiagonalSquares(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Play(TransitionPattern::DiagonalSquares, dc, bitmap, colRowThick, delay);
}
int32_t WINAPI FXSkipRectangles(HDC dc, HBITMAP bitmap, int32_t delay) {
  return Play(TransitionPattern::Rectangles, dc, bitmap, 1, delay);
}

}  // extern "C"

// The types the binding calls through are the ones defined here.
static_assert(std::is_same_v<decltype(&FXSkipHorizontal), FXSkipProc>, "entry type");
static_assert(std::is_same_v<decltype(&FXSkipRectangles), FXRectanglesProc>, "entry type");
