// TPMultiImage and the system clipboard: copy, cut and paste of the
// picture. A copy puts a packed DIB (with the palette, and a metafile's
// own records) on the clipboard; a paste takes a DIB, or plays a metafile
// into a bitmap, after checking all of it, and only then changes the
// picture.
#include <cstring>
#include <vector>

#include "gui/clipboard.h"
#include "gui/exception.h"
#include "image/dibrules.h"
#include "image/multiimage.h"
#include "image/undo.h"

namespace image {
namespace {

constexpr char kCannotOpen[] = "Cannot open clipboard";

// What the clipboard gave: a picture, none the control can take, or one
// there is no memory for.
enum class Pasted { Picture, None, NoMemory };

// The bitmap as a packed DIB in movable memory: its own depth up to 8 bits
// with its colour table, 32 bits as they are, anything else as 24 bits.
gui::GlobalHandle PackDib(const Bitmap& picture) {
  BITMAP bm{};
  if (!::GetObjectA(picture.Handle(), sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return {};
  const int own = bm.bmPlanes * bm.bmBitsPixel;
  const int depth = (own == 1 || own == 4 || own == 8 || own == 32) ? own : 24;
  const int colours = ColorsForBits(depth);
  const size_t stride = (size_t(bm.bmWidth) * size_t(depth) + 31) / 32 * 4;
  const size_t tableBytes = size_t(colours) * sizeof(RGBQUAD);
  gui::GlobalHandle mem(::GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + tableBytes + stride * bm.bmHeight));
  if (!mem) return {};
  gui::GlobalLockGuard lock(mem.Get());
  auto* info = lock.As<BITMAPINFO>();
  if (!info) return {};
  info->bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, bm.bmHeight, 1, WORD(depth), BI_RGB,
                     DWORD(stride * bm.bmHeight), 0, 0, DWORD(colours), 0};
  auto* bits = reinterpret_cast<uint8_t*>(info) + sizeof(BITMAPINFOHEADER) + tableBytes;
  gui::DcHandle dc(::CreateCompatibleDC(nullptr));
  HPALETTE oldPal = picture.Palette() ? ::SelectPalette(dc.Get(), picture.Palette(), FALSE) : nullptr;
  if (oldPal) ::RealizePalette(dc.Get());
  const int rows = ::GetDIBits(dc.Get(), picture.Handle(), 0, UINT(bm.bmHeight), bits, info, DIB_RGB_COLORS);
  if (oldPal) ::SelectPalette(dc.Get(), oldPal, FALSE);
  if (rows != bm.bmHeight) return {};
  info->bmiHeader.biClrUsed = DWORD(colours);
  return mem;
}

HPALETTE PaletteOfTable(const RGBQUAD* table, uint32_t count) {
  if (count == 0) return nullptr;
  std::vector<BYTE> mem(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(count);
  for (uint32_t i = 0; i < count; ++i) lp->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  return ::CreatePalette(lp);
}

// A bitmap made from a packed DIB of another program; out stays untouched
// when the block is damaged or there is no memory for the bitmap.
Pasted BitmapFromDib(const uint8_t* block, size_t size, HPALETTE clipboardPalette, Bitmap& out) {
  const ForeignDib d = CheckForeignDib(block, size);
  if (!d.ok) return Pasted::None;
  const int rows = d.height < 0 ? -d.height : d.height;
  // Up to 8 bits the picture keeps its depth and colour table.
  const bool indexed = d.bitCount <= 8;
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD table[256];
  } target{};
  const WORD depth = indexed ? d.bitCount : 24;
  target.h = {sizeof(BITMAPINFOHEADER), d.width, rows, 1, depth, BI_RGB, 0, 0, 0, indexed ? d.colorCount : 0, 0};
  const auto* table = reinterpret_cast<const RGBQUAD*>(block + d.tableOffset);
  if (indexed) std::memcpy(target.table, table, d.colorCount * sizeof(RGBQUAD));
  void* pixels = nullptr;
  gui::BitmapHandle bmp(::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&target), DIB_RGB_COLORS,
                                           &pixels, nullptr, 0));
  if (!bmp) return Pasted::NoMemory;
  gui::DcHandle dc(::CreateCompatibleDC(nullptr));
  const int copied = ::SetDIBits(dc.Get(), bmp.Get(), 0, UINT(rows), block + d.bitsOffset,
                                 reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS);
  if (copied <= 0) return Pasted::None;
  HPALETTE palette = clipboardPalette ? CopyPalette(clipboardPalette)
                                      : (indexed ? PaletteOfTable(table, d.colorCount) : nullptr);
  out.SetPalette(palette);
  out.SetHandle(bmp.Release());
  return Pasted::Picture;
}

// A metafile played into a 24-bit bitmap of its own size on white.
Pasted BitmapFromMetafile(HENHMETAFILE emf, Bitmap& out) {
  ENHMETAHEADER header{};
  if (!::GetEnhMetaFileHeader(emf, sizeof header, &header)) return Pasted::None;
  const long w = header.rclBounds.right - header.rclBounds.left + 1;
  const long h = header.rclBounds.bottom - header.rclBounds.top + 1;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return Pasted::None;
  Rendering rendering = RenderGraphic(emf, int(w), int(h), RGB(255, 255, 255));
  if (!rendering.bitmap) return Pasted::NoMemory;
  if (!rendering.drawn) return Pasted::None;
  out.SetPalette(nullptr);
  out.SetHandle(rendering.bitmap.Release());
  return Pasted::Picture;
}

// The clipboard's picture (a DIB first, else a metafile).
Pasted ReadClipboardPicture(const gui::Clipboard& clip, Bitmap& out) {
  if (HANDLE h = clip.GetData(CF_DIB)) {
    gui::GlobalLockGuard lock(h);
    if (!lock.Get()) return Pasted::None;
    return BitmapFromDib(lock.As<uint8_t>(), lock.Size(), static_cast<HPALETTE>(clip.GetData(CF_PALETTE)), out);
  }
  if (auto emf = static_cast<HENHMETAFILE>(clip.GetData(CF_ENHMETAFILE))) return BitmapFromMetafile(emf, out);
  return Pasted::None;
}

}  // namespace

void TPMultiImage::CopyToClipboard() {
  if (picture_.Empty()) return;
  // Without a window the clipboard would be emptied and then refuse the
  // picture: the user's clipboard stays as it is.
  if (!HandleAllocated())
    throw gui::Exception("The picture cannot be put on the clipboard: the control has no window yet.");
  gui::GlobalHandle dib = PackDib(picture_);
  if (!dib) throw gui::Exception("The picture cannot be put on the clipboard: not enough memory.");
  gui::Clipboard clip(Handle());
  if (!clip.Opened()) throw gui::Exception(kCannotOpen);
  bool ok = clip.Clear() && clip.Add(CF_DIB, std::move(dib));
  if (ok && picture_.Palette()) {
    gui::PaletteHandle palette(CopyPalette(picture_.Palette()));
    ok = palette && clip.AddObject(CF_PALETTE, std::move(palette));
  }
  if (ok && picture_.Metafile())
    ok = clip.AddObject(CF_ENHMETAFILE, gui::EnhMetafileHandle(::CopyEnhMetaFile(picture_.Metafile(), nullptr)));
  if (!ok) throw gui::Exception("The picture could not be put on the clipboard.");
}

void TPMultiImage::CutToClipboard() {
  if (picture_.Empty()) return;
  CopyToClipboard();  // raises when it did not work: the picture stays
  if (ILUndo) PushUndo(picture_);
  picture_.Clear();
}

bool TPMultiImage::PasteFromClipboard() {
  Bitmap pasted;
  {
    gui::Clipboard clip(Handle());
    if (!clip.Opened()) throw gui::Exception(kCannotOpen);
    const Pasted result = ReadClipboardPicture(clip, pasted);
    if (result == Pasted::None) return false;
    if (result == Pasted::NoMemory)
      throw gui::Exception("The picture on the clipboard cannot be pasted: not enough memory.");
  }
  StopMessageAnimation(false);
  if (ILUndo) PushUndo(picture_);
  picture_.TakeFrom(pasted);
  if (stretchRatio_) FitZoom();
  Invalidate();
  return true;
}

}  // namespace image
