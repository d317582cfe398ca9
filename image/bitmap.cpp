/*
 * Keeps a bitmap handle, its palette and an optional icon or metafile together as one owned
 * picture. Each setter frees what it replaces and then fires onChange. ForgetGraphic is the shared
 * reset: it drops the icon or metafile and returns the kind to Bitmap before a new graphic is set.
 */
#include "image/bitmap.h"

#include <utility>
#include <vector>

namespace image {
namespace {

BITMAP Info(HBITMAP bmp) {
  BITMAP bm{};
  // A null handle gives a zeroed record, so Width, Height and BitsPerPixel return 0 for an empty
  // bitmap.
  if (bmp) ::GetObjectA(bmp, sizeof bm, &bm);
  return bm;
}

}  // namespace

HPALETTE CopyPalette(HPALETTE src) {
  if (!src) return nullptr;
  WORD count = 0;
  // For a palette, GetObject writes only its entry count, a WORD.
  if (!::GetObjectA(src, sizeof count, &count) || count == 0) return nullptr;
  std::vector<BYTE> mem(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = count;
  ::GetPaletteEntries(src, 0, count, lp->palPalEntry);
  return ::CreatePalette(lp);
}

void Bitmap::ForgetGraphic() {
  icon_.Reset();
  metafile_.Reset();
  kind_ = GraphicKind::Bitmap;
}

void Bitmap::SetHandle(HBITMAP bmp) {
  // Setting the same plain bitmap again changes nothing and fires no onChange.
  if (bmp == bmp_.Get() && kind_ == GraphicKind::Bitmap) return;
  ForgetGraphic();
  // Resetting to the handle already held would free it, so that reset is skipped.
  if (bmp != bmp_.Get()) bmp_.Reset(bmp);
  Changed();
}

void Bitmap::SetIcon(HBITMAP rendering, HICON icon) {
  ForgetGraphic();
  icon_.Reset(icon);
  // A null icon leaves the kind at Bitmap, holding just the rendering.
  kind_ = icon ? GraphicKind::Icon : GraphicKind::Bitmap;
  if (rendering != bmp_.Get()) bmp_.Reset(rendering);
  Changed();
}

void Bitmap::SetMetafile(HBITMAP rendering, HENHMETAFILE metafile) {
  ForgetGraphic();
  metafile_.Reset(metafile);
  kind_ = metafile ? GraphicKind::Metafile : GraphicKind::Bitmap;
  if (rendering != bmp_.Get()) bmp_.Reset(rendering);
  Changed();
}

void Bitmap::TakeFrom(Bitmap& other) {
  if (&other == this) return;
  palette_ = std::move(other.palette_);
  bmp_ = std::move(other.bmp_);
  icon_ = std::move(other.icon_);
  metafile_ = std::move(other.metafile_);
  kind_ = std::exchange(other.kind_, GraphicKind::Bitmap);
  Changed();
}

void Bitmap::SetPalette(HPALETTE palette) {
  if (palette != palette_.Get()) palette_.Reset(palette);
}

HBITMAP Bitmap::ReleaseHandle() {
  ForgetGraphic();
  HBITMAP h = bmp_.Release();
  Changed();
  return h;
}

void Bitmap::Clear() {
  const bool had = !Empty();
  ForgetGraphic();
  bmp_.Reset();
  palette_.Reset();
  // onChange fires only when there was a bitmap to clear.
  if (had) Changed();
}

int Bitmap::Width() const { return Info(bmp_.Get()).bmWidth; }
int Bitmap::Height() const { return Info(bmp_.Get()).bmHeight; }
int Bitmap::BitsPerPixel() const {
  BITMAP bm = Info(bmp_.Get());
  return bm.bmPlanes * bm.bmBitsPixel;
}

void Bitmap::Assign(const Bitmap& other) {
  if (&other == this) return;
  // If CopyImage fails, the picture ends up empty. The Icon or Metafile kind is set only when that
  // graphic's own copy succeeds.
  palette_.Reset(CopyPalette(other.Palette()));
  // A DIB section stays a DIB section of the same depth.
  HBITMAP copy = other.Empty() ? nullptr
                               : static_cast<HBITMAP>(::CopyImage(other.Handle(), IMAGE_BITMAP, 0, 0,
                                                                  LR_CREATEDIBSECTION));
  bmp_.Reset(copy);
  ForgetGraphic();
  if (other.Icon()) {
    icon_.Reset(::CopyIcon(other.Icon()));
    if (icon_) kind_ = GraphicKind::Icon;
  } else if (other.Metafile()) {
    metafile_.Reset(::CopyEnhMetaFile(other.Metafile(), nullptr));
    if (metafile_) kind_ = GraphicKind::Metafile;
  }
  Changed();
}

}  // namespace image
