#include "image/bitmap.h"

#include <vector>

namespace image {
namespace {

BITMAP Info(HBITMAP bmp) {
  BITMAP bm{};
  if (bmp) ::GetObjectA(bmp, sizeof bm, &bm);
  return bm;
}

HPALETTE CopyPalette(HPALETTE src) {
  if (!src) return nullptr;
  WORD count = 0;
  if (!::GetObjectA(src, sizeof count, &count) || count == 0) return nullptr;
  std::vector<BYTE> mem(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = count;
  ::GetPaletteEntries(src, 0, count, lp->palPalEntry);
  return ::CreatePalette(lp);
}

}  // namespace

void Bitmap::SetHandle(HBITMAP bmp) {
  if (bmp == bmp_.Get()) return;
  bmp_.Reset(bmp);
  Changed();
}

void Bitmap::SetPalette(HPALETTE palette) {
  if (palette != palette_.Get()) palette_.Reset(palette);
}

HBITMAP Bitmap::ReleaseHandle() {
  HBITMAP h = bmp_.Release();
  Changed();
  return h;
}

void Bitmap::Clear() {
  const bool had = !Empty();
  bmp_.Reset();
  palette_.Reset();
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
  palette_.Reset(CopyPalette(other.Palette()));
  // A DIB section stays a DIB section of the same depth.
  HBITMAP copy = other.Empty() ? nullptr
                               : static_cast<HBITMAP>(::CopyImage(other.Handle(), IMAGE_BITMAP, 0, 0,
                                                                  LR_CREATEDIBSECTION));
  bmp_.Reset(copy);
  Changed();
}

}  // namespace image
