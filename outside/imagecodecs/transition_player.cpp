/*
 * Draws a bitmap onto a DC in the steps of a TransitionPlan. PlayTransition checks the DC and
 * bitmap and selects the bitmap into a memory DC for the target. It then builds the plan from the
 * bitmap's size and, for each step, calls the wait (except before the first step), fetches that
 * step's rectangles and copies them. One rectangle is copied directly; several are copied through
 * a temporary clip region, which is built in device units by using the DC's origin.
 * HandleMessagesFor is a wait that keeps the thread's messages flowing.
 */
#include "outside/imagecodecs/transition_player.h"

#include <vector>

#include "win/handles.h"

namespace imagelib {
namespace {

// A null DC short-circuits to type 0, so GetObjectType is never asked about null; only plain and
// memory DCs pass.
bool IsDc(HDC dc) {
  const DWORD type = dc ? ::GetObjectType(dc) : 0;
  return type == OBJ_DC || type == OBJ_MEMDC;
}

// A region of the step's rectangles, in device units of the DC.
HRGN StepRegion(const std::vector<PlanRect>& rects, POINT origin) {
  // ExtCreateRegion expects the header followed by one RECT per rectangle; rcBound is filled with
  // the union of all of them below.
  std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
  rgn->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(rects.size()), 0, {0, 0, 0, 0}};
  auto* out = reinterpret_cast<RECT*>(rgn->Buffer);
  RECT& bound = rgn->rdh.rcBound;
  for (size_t i = 0; i < rects.size(); ++i) {
    const PlanRect& r = rects[i];
    // Regions are in device units, so each rectangle is shifted by the origin: with origin (10,
    // 5), a rect at left 3 and width 4 spans x 13 to 17.
    out[i] = {origin.x + r.left, origin.y + r.top, origin.x + r.left + r.width, origin.y + r.top + r.height};
    if (i == 0) bound = out[i];
    else ::UnionRect(&bound, &bound, &out[i]);
  }
  return ::ExtCreateRegion(nullptr, DWORD(data.size()), rgn);
}

// Copies the step's rectangles from `source` to `dc` (the same logical
// coordinates); several at once through a clip region. False when a part
// of it could not be done.
bool DrawStep(HDC dc, HDC source, const std::vector<PlanRect>& rects, POINT origin) {
  // A lone rectangle needs no region or saved DC.
  if (rects.size() == 1) {
    const PlanRect& r = rects[0];
    return ::BitBlt(dc, r.left, r.top, r.width, r.height, source, r.left, r.top, SRCCOPY) != 0;
  }
  const win::RegionHandle region(StepRegion(rects, origin));
  RECT box{};
  if (!region || ::GetRgnBox(region.Get(), &box) == ERROR) return false;
  // SaveDC and RestoreDC bring back the caller's clip region after the clipped copy.
  const int saved = ::SaveDC(dc);
  if (!saved) return false;
  // The region's box is in device units; subtracting the origin gives the plan's coordinates
  // again, where BitBlt copies the whole box.
  const int x = box.left - origin.x, y = box.top - origin.y;
  // RGN_AND keeps any clip the caller set, so the copy of the box touches only the step's
  // rectangles inside it.
  const bool drawn = ::ExtSelectClipRgn(dc, region.Get(), RGN_AND) != ERROR &&
                     ::BitBlt(dc, x, y, box.right - box.left, box.bottom - box.top, source, x, y, SRCCOPY) != 0;
  // The DC is restored even when the clip or the copy failed.
  return ::RestoreDC(dc, saved) && drawn;
}

}  // namespace

void HandleMessagesFor(int32_t ms) {
  // Unsigned DWORD subtraction keeps the elapsed time right across a tick-count wraparound.
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    // Everything already queued is handled before the time check, so even a wait of 0 drains the
    // queue once.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(int(msg.wParam));
        return;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // Between drains the thread sleeps for the remaining time or until input arrives, whichever
    // comes first.
    const DWORD passed = ::GetTickCount() - start;
    if (ms <= 0 || passed >= DWORD(ms)) return;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(ms) - passed, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

int32_t PlayTransition(TransitionPattern pattern, HDC dc, HBITMAP bitmap, int32_t thickness, int32_t delay,
                       const TransitionWait& wait) noexcept {
  try {
    BITMAP bm{};
    if (!IsDc(dc) || !bitmap || ::GetObjectType(bitmap) != OBJ_BITMAP ||
        ::GetObjectA(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
      return 0;
    // Not selected when another DC holds it or it is not for this device.
    const win::BitmapDc source(dc, bitmap);
    if (!source.Get() || ::GetCurrentObject(source.Get(), OBJ_BITMAP) != bitmap) return 0;
    // The bitmap's own size decides the plan; the bitmap is drawn at (0, 0) logical.
    const TransitionPlan plan(pattern, bm.bmWidth, bm.bmHeight, thickness, delay);
    // Logical (0, 0) is converted to device units for the regions built in DrawStep.
    POINT origin{0, 0};
    ::LPtoDP(dc, &origin, 1);
    std::vector<PlanRect> rects;
    for (int k = 0; k < plan.Steps(); ++k) {
      // The delay falls only between steps, so n steps wait n - 1 times.
      if (k > 0) wait(plan.Delay());
      plan.StepRects(k, rects);
      // GdiFlush pushes batched output so that each step shows before the wait; a failed step
      // stops the play with 0.
      const bool drawn = DrawStep(dc, source.Get(), rects, origin);
      ::GdiFlush();
      if (!drawn) return 0;
    }
    return plan.Steps() > 0 ? 1 : 0;
  } catch (...) {
    // Exceptions from allocation or from the wait become 0; the memory DC and region are released
    // by their destructors on the way out.
    return 0;
  }
}

}  // namespace imagelib
