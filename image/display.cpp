// How TPMultiImage shows its picture: tiled, stretched over the control,
// at its own size or scaled by the zoom from the scroll position, with the
// background around it; the fit-to-window zoom and the picture-change
// reaction. The arithmetic lives in viewlayout.
#include "image/multiimage.h"
#include "image/rotatedtext.h"
#include "image/viewlayout.h"
#include "win/handles.h"

namespace image {
namespace {

// The control's memory device context holding a bitmap (and its palette)
// for one paint; the palette is realised in the target too. The bitmap
// and palette are selected out again when the paint is done.
class MemoryDc {
 public:
  MemoryDc(HDC mem, HDC target, HBITMAP bmp, HPALETTE palette)
      : mem_(mem), bitmap_(mem, bmp), memPalette_(mem, palette), targetPalette_(target, palette, true) {}
  HDC Get() const { return mem_; }

 private:
  HDC mem_;
  win::SelectGuard bitmap_;
  win::PaletteGuard memPalette_;
  win::PaletteGuard targetPalette_;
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

  if (!picture_.Empty() && picture_.Kind() != GraphicKind::Bitmap) {
    PaintGraphic(canvas);
    return;
  }
  if (tileWindow_ && !picture_.Empty()) {
    TilePicture(canvas);
    return;
  }
  // The background behind opaque overlay text: the control's colour while
  // a message animation runs or when there is no picture, else the base.
  gui::Color textBack = MessageAnimationRunning() ? GetColor() : BaseColor;

  bool drawn = true;
  view::Rect area;
  if (picture_.Empty()) {
    textBack = GetColor();
    canvas.FillRect(RECT{0, 0, client.width, client.height}, GetColor());
    drawn = false;
  } else if (stretch_) {
    MemoryDc mem(SourceDc(), dc, picture_.Handle(), picture_.Palette());
    const int oldMode = ::SetStretchBltMode(dc, StretchModeFor(infoBits_, blitMode_));
    ::StretchBlt(dc, 0, 0, client.width, client.height, mem.Get(), 0, 0, bitmap.width, bitmap.height, rop);
    ::SetStretchBltMode(dc, oldMode);
    area = {0, 0, bitmap.width, bitmap.height};
    LayoutScrollBars();
  } else if (!stretchRatio_ && !scrolling_) {
    area = view::PlainPlacement(bitmap, client, center_);
    FillAroundPicture(canvas, ToRect(area), client.width, client.height);
    MemoryDc mem(SourceDc(), dc, picture_.Handle(), picture_.Palette());
    ::BitBlt(dc, area.left, area.top, bitmap.width, bitmap.height, mem.Get(), 0, 0, rop);
  } else {
    // The bars' strip is kept only where bars can show (fitted pictures
    // fit, so StretchRatio needs none).
    const int strip = showScrollbars_ && scrolling_ && !stretchRatio_ ? scrollbarWidth_ : 0;
    const view::ScaledPlacement p =
        view::PlaceScaled(bitmap, client, ZoomFactor, ScrollX, ScrollY, strip, center_);
    // The scroll position never points past the last full screen; in a
    // direction where the whole picture shows it is kept as it is.
    if (p.overflowX) ScrollX = p.scrollX;
    if (p.overflowY) ScrollY = p.scrollY;
    CenterOffsetX = p.centerOffsetX;
    CenterOffsetY = p.centerOffsetY;
    area = p.dest;
    const bool visible = area.width > 0 && area.height > 0 && p.source.width > 0 && p.source.height > 0;
    // A zoom so large that not one whole pixel is copied shows the
    // background, not what was on the screen before.
    FillAroundPicture(canvas, visible ? ToRect(area) : RECT{}, client.width - p.strip, client.height - p.strip);
    if (visible) {
      MemoryDc mem(SourceDc(), dc, picture_.Handle(), picture_.Palette());
      const int oldMode = ::SetStretchBltMode(dc, StretchModeFor(infoBits_, blitMode_));
      ::StretchBlt(dc, area.left, area.top, area.width, area.height, mem.Get(), p.source.left, p.source.top,
                   p.source.width, p.source.height, rop);
      ::SetStretchBltMode(dc, oldMode);
    }
    LayoutScrollBars();
    if (anno_.DrawAnnotation)
      anno_.DrawAnnotation(this, ZoomFactor, ScrollX, ScrollY, CenterOffsetX, CenterOffsetY, p.strip, AnnoDrawParam);
    InvalidateScrollParts();
  }
  if (onPaintArea && drawn) onPaintArea(this, area.left, area.top, area.width, area.height);
  if (!text_.empty()) DrawOverlayText(canvas, textBack);
  if (onPaint) onPaint(this);
}

HDC TPMultiImage::SourceDc() {
  // Made once, compatible with the screen: a scroll repaints many times a
  // second.
  if (!sourceDc_) sourceDc_.Reset(::CreateCompatibleDC(nullptr));
  if (!sourceDc_) throw EOutOfResources();
  return sourceDc_.Get();
}

void TPMultiImage::FillAroundPicture(gui::Canvas& canvas, const RECT& dest, int width, int height) {
  const view::Rect d{dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top};
  for (const view::Rect& r : view::AroundPicture(d, {width, height})) canvas.FillRect(ToRect(r), GetColor());
  // The strip of the bars: the bars and the corner cover it but for the
  // pixel before each bar; the window does not erase it for us.
  if (width < Width()) canvas.FillRect(RECT{width, 0, Width(), 1}, GetColor());
  if (height < Height()) canvas.FillRect(RECT{0, height, 1, Height()}, GetColor());
}

void TPMultiImage::PaintGraphic(gui::Canvas& canvas) {
  RECT dest{0, 0, picture_.Width(), picture_.Height()};
  if (stretch_) {
    dest = RECT{0, 0, Width(), Height()};
  } else if (center_) {
    ::OffsetRect(&dest, (Width() - picture_.Width()) / 2, (Height() - picture_.Height()) / 2);
  }
  // Icons keep what is behind their transparent parts: the control's colour.
  canvas.FillRect(RECT{0, 0, Width(), Height()}, GetColor());
  picture_.DrawGraphic(canvas.Handle(), dest);
  if (!text_.empty()) DrawOverlayText(canvas, MessageAnimationRunning() ? GetColor() : BaseColor);
  if (onPaintArea) onPaintArea(this, dest.left, dest.top, dest.right, dest.bottom);
  if (onPaint) onPaint(this);
}

void TPMultiImage::TilePicture(gui::Canvas& canvas) {
  HDC dc = canvas.Handle();
  const view::Size tile{picture_.Width(), picture_.Height()};
  MemoryDc mem(SourceDc(), dc, picture_.Handle(), picture_.Palette());
  for (const view::Point& p : view::TileOrigins(tile, {Width(), Height()}))
    ::BitBlt(dc, p.x, p.y, tile.width, tile.height, mem.Get(), 0, 0, SRCCOPY);
}

void TPMultiImage::DrawOverlayText(gui::Canvas& canvas, gui::Color background) {
  const gui::Font font = GetFont();
  HDC dc = canvas.Handle();
  const COLORREF oldBack = ::SetBkColor(dc, gui::ColorToRGB(background));
  DrawRotatedText(textLeft_, textTop_, textRotate_, &font, dc, textShadow_, textTransParent_, TextShadowColor,
                  text_);
  ::SetBkColor(dc, oldBack);
}

void TPMultiImage::SetTextShadow(bool v) {
  if (v != textShadow_) textShadow_ = v, Invalidate();
}
void TPMultiImage::SetTextLeft(int v) {
  if (v != textLeft_) textLeft_ = v, Invalidate();
}
void TPMultiImage::SetTextTop(int v) {
  if (v != textTop_) textTop_ = v, Invalidate();
}
void TPMultiImage::SetTextRotate(int v) {
  if (v != textRotate_) textRotate_ = v, Invalidate();
}
void TPMultiImage::SetTextTransParent(bool v) {
  if (v != textTransParent_) textTransParent_ = v, Invalidate();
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
  if (v != stretchRatio_ && !picture_.Empty() && picture_.Kind() == GraphicKind::Bitmap) {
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
  if (v != stretchRatio_) {
    stretchRatio_ = v;
    if (v) stretch_ = false;
  }
  Invalidate();
  PostNotify();  // on every write
}

void TPMultiImage::SetScrolling(bool v) {
  scrolling_ = v;
  LayoutScrollBars();
  for (gui::Control* part : {static_cast<gui::Control*>(vertBar_.get()), static_cast<gui::Control*>(horzBar_.get()),
                             static_cast<gui::Control*>(cornerPanel_.get())})
    part->SetEnabled(v);
  PictureChanged();
}

void TPMultiImage::SetShowScrollbars(bool v) {
  if (picture_.Kind() == GraphicKind::Metafile) return;  // a metafile keeps the setting as it is
  if (!v && !picture_.Empty())
    view::ScrollBackForHiddenBars({picture_.Width(), picture_.Height()}, {Width(), Height()}, ZoomFactor, ScrollX,
                                  ScrollY);
  showScrollbars_ = v;
  LayoutScrollBars();
  PictureChanged();
}

void TPMultiImage::SetBounds(int left, int top, int width, int height) {
  gui::Control::SetBounds(left, top, width, height);
  if (!componentLoaded_) return;
  LayoutScrollBars();
  if (stretchRatio_) FitZoom();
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
