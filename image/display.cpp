// How TPMultiImage shows its picture: tiled, stretched over the control,
// at its own size or scaled by the zoom from the scroll position, with the
// background around it; the fit-to-window zoom and the picture-change
// reaction. The arithmetic lives in viewlayout.
#include "image/multiimage.h"
#include "image/viewlayout.h"

namespace image {
namespace {

// A memory device context holding a bitmap (and its palette) for one paint.
class MemoryDc {
 public:
  MemoryDc(HDC target, HBITMAP bmp, HPALETTE palette) : target_(target), dc_(::CreateCompatibleDC(target)) {
    if (!dc_) throw EOutOfResources();
    oldBmp_ = ::SelectObject(dc_, bmp);
    if (palette) {
      oldPal_ = ::SelectPalette(dc_, palette, FALSE);
      oldTargetPal_ = ::SelectPalette(target_, palette, FALSE);
      ::RealizePalette(target_);
    }
  }
  ~MemoryDc() {
    if (oldPal_) ::SelectPalette(dc_, oldPal_, FALSE);
    if (oldTargetPal_) ::SelectPalette(target_, oldTargetPal_, FALSE);
    ::SelectObject(dc_, oldBmp_);
    ::DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC target_;
  HDC dc_;
  HGDIOBJ oldBmp_ = nullptr;
  HPALETTE oldPal_ = nullptr, oldTargetPal_ = nullptr;
};

int StretchModeFor(int16_t infoBits, TBlitMode mode) {
  if (infoBits >= 2) return COLORONCOLOR;
  switch (mode) {
    case TBlitMode::sDark: return BLACKONWHITE;
    case TBlitMode::sLightest: return WHITEONBLACK;
    default: return COLORONCOLOR;
  }
}

RECT ToRect(const view::Rect& r) { return RECT{r.left, r.top, r.left + r.width, r.top + r.height}; }

}  // namespace

void TPMultiImage::Paint(gui::Canvas& canvas) {
  HDC dc = canvas.Handle();
  const view::Size client{Width(), Height()};
  const view::Size bitmap{picture_.Empty() ? 0 : picture_.Width(), picture_.Empty() ? 0 : picture_.Height()};
  const DWORD rop = SRCCOPY;

  if (tileWindow_ && !picture_.Empty()) {
    MemoryDc mem(dc, picture_.Handle(), picture_.Palette());
    for (const view::Point& p : view::TileOrigins(bitmap, client))
      ::BitBlt(dc, p.x, p.y, bitmap.width, bitmap.height, mem.Get(), 0, 0, rop);
    return;
  }
  if (picture_.Empty()) {
    canvas.FillRect(RECT{0, 0, client.width, client.height}, GetColor());
    if (onPaint) onPaint(this);
    return;
  }

  view::Rect area;
  if (stretch_) {
    MemoryDc mem(dc, picture_.Handle(), picture_.Palette());
    const int oldMode = ::SetStretchBltMode(dc, StretchModeFor(infoBits_, blitMode_));
    ::StretchBlt(dc, 0, 0, client.width, client.height, mem.Get(), 0, 0, bitmap.width, bitmap.height, rop);
    ::SetStretchBltMode(dc, oldMode);
    area = {0, 0, bitmap.width, bitmap.height};
  } else if (!stretchRatio_ && !scrolling_) {
    area = view::PlainPlacement(bitmap, client, center_);
    for (const view::Rect& r : view::AroundPicture(area, client)) canvas.FillRect(ToRect(r), GetColor());
    MemoryDc mem(dc, picture_.Handle(), picture_.Palette());
    ::BitBlt(dc, area.left, area.top, bitmap.width, bitmap.height, mem.Get(), 0, 0, rop);
  } else {
    const int strip = showScrollbars_ ? ScrollbarWidth : 0;
    const view::ScaledPlacement p =
        view::PlaceScaled(bitmap, client, ZoomFactor, ScrollX, ScrollY, strip, center_);
    // The scroll position never points past the last full screen.
    if (p.source.width > 0 && p.source.height > 0) {
      ScrollX = p.scrollX;
      ScrollY = p.scrollY;
    }
    CenterOffsetX = p.centerOffsetX;
    CenterOffsetY = p.centerOffsetY;
    area = p.dest;
    // The whole client outside the picture, the bars' strip included (the
    // bars draw over it when they show).
    for (const view::Rect& r : view::AroundPicture(area, client)) canvas.FillRect(ToRect(r), GetColor());
    if (area.width > 0 && area.height > 0 && p.source.width > 0 && p.source.height > 0) {
      MemoryDc mem(dc, picture_.Handle(), picture_.Palette());
      const int oldMode = ::SetStretchBltMode(dc, StretchModeFor(infoBits_, blitMode_));
      ::StretchBlt(dc, area.left, area.top, area.width, area.height, mem.Get(), p.source.left, p.source.top,
                   p.source.width, p.source.height, rop);
      ::SetStretchBltMode(dc, oldMode);
    }
  }
  if (onPaintArea) onPaintArea(this, area.left, area.top, area.width, area.height);
  if (onPaint) onPaint(this);
}

void TPMultiImage::OnPaint(gui::Canvas& canvas, const RECT&) { Paint(canvas); }

void TPMultiImage::FitZoom() {
  if (picture_.Empty()) return;
  const double zoom = view::FitZoom({picture_.Width(), picture_.Height()}, {Width(), Height()});
  if (zoom > 0) ZoomFactor = zoom;  // a control of no size keeps the last usable zoom
}

void TPMultiImage::SetStretch(bool v) {
  if (v == stretch_) return;
  stretch_ = v;
  if (v && stretchRatio_) {
    stretchRatio_ = false;
    ScrollX = SavedScrollX;
    ScrollY = SavedScrollY;
    ZoomFactor = SavedZoomFactor;
  }
  Invalidate();
}

void TPMultiImage::SetStretchRatio(bool v) {
  if (v == stretchRatio_) return;
  if (!picture_.Empty()) {
    if (v) {
      SavedScrollX = ScrollX;
      SavedScrollY = ScrollY;
      SavedZoomFactor = ZoomFactor;
      ScrollX = ScrollY = 0;
      FitZoom();
    } else {
      ScrollX = SavedScrollX;
      ScrollY = SavedScrollY;
      ZoomFactor = SavedZoomFactor;
    }
  }
  stretchRatio_ = v;
  if (v) stretch_ = false;
  Invalidate();
  PostNotify();
}

void TPMultiImage::SetScrolling(bool v) {
  scrolling_ = v;
  PictureChanged();
}

void TPMultiImage::SetShowScrollbars(bool v) {
  if (!v && !picture_.Empty())
    view::ScrollBackForHiddenBars({picture_.Width(), picture_.Height()}, {Width(), Height()}, ZoomFactor, ScrollX,
                                  ScrollY);
  showScrollbars_ = v;
  PictureChanged();
}

void TPMultiImage::SetBounds(int left, int top, int width, int height) {
  gui::Control::SetBounds(left, top, width, height);
  if (componentLoaded_ && stretchRatio_) FitZoom();
}

void TPMultiImage::PictureChanged() {
  if (autoSize_ && !picture_.Empty() && picture_.Width() > 0 && picture_.Height() > 0)
    SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  if (resetViewPending_) {
    ZoomFactor = SavedZoomFactor = 1.0;
    ScrollX = ScrollY = SavedScrollX = SavedScrollY = 0;
    if (stretchRatio_) FitZoom();
  }
  if (onPictureChanged) onPictureChanged(this);
  if (HandleAllocated()) Invalidate();
}

}  // namespace image
