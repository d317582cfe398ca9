// The picture bitmap of the image suite: a bitmap handle with its palette,
// both owned. The codec readers hand over both; the control keeps its
// picture in one, and the undo ring holds copies. An icon or a metafile
// keeps its own handle beside the bitmap it was rendered into, so that it
// can be drawn as a graphic at any size; its kind says which.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

#include "gui/handles.h"

namespace image {

enum class GraphicKind : uint8_t { Bitmap, Icon, Metafile };

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(Bitmap&&) = default;
  Bitmap& operator=(Bitmap&&) = default;

  bool Empty() const { return !bmp_; }
  HBITMAP Handle() const { return bmp_.Get(); }
  HPALETTE Palette() const { return palette_.Get(); }
  // Take ownership; the previous handle (palette) is freed. A bitmap set
  // this way is of kind Bitmap (an icon or metafile held before is freed).
  void SetHandle(HBITMAP bmp);
  // An icon or a metafile with the bitmap it was rendered into; both are
  // owned from now on. onChange fires once.
  void SetIcon(HBITMAP rendering, HICON icon);
  void SetMetafile(HBITMAP rendering, HENHMETAFILE metafile);
  // Takes everything another bitmap holds (it is left empty, silently).
  void TakeFrom(Bitmap& other);
  GraphicKind Kind() const { return kind_; }
  HICON Icon() const { return icon_.Get(); }
  HENHMETAFILE Metafile() const { return metafile_.Get(); }
  void SetPalette(HPALETTE palette);
  // Give the handle (palette) up to the caller.
  HBITMAP ReleaseHandle();
  HPALETTE ReleasePalette() { return palette_.Release(); }
  void Clear();

  int Width() const;
  int Height() const;
  int BitsPerPixel() const;  // planes x bits per pixel; 0 when empty

  // A deep copy of another bitmap and its palette (empty stays empty).
  void Assign(const Bitmap& other);

  // Called after every change of the handle (the control's picture uses it).
  std::function<void()> onChange;

 private:
  void Changed() { if (onChange) onChange(); }
  void ForgetGraphic();
  gui::BitmapHandle bmp_;
  gui::PaletteHandle palette_;
  GraphicKind kind_ = GraphicKind::Bitmap;
  gui::IconHandle icon_;
  gui::EnhMetafileHandle metafile_;
};

// A copy of a logical palette (nullptr for none).
HPALETTE CopyPalette(HPALETTE palette);

}  // namespace image
