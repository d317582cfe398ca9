// The picture bitmap of the image suite: a bitmap handle with its palette,
// both owned. The codec readers hand over both; the control keeps its
// picture in one, and the undo ring holds copies.
#pragma once
#include <windows.h>

#include <functional>

#include "gui/handles.h"

namespace image {

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(Bitmap&&) = default;
  Bitmap& operator=(Bitmap&&) = default;

  bool Empty() const { return !bmp_; }
  HBITMAP Handle() const { return bmp_.Get(); }
  HPALETTE Palette() const { return palette_.Get(); }
  // Take ownership; the previous handle (palette) is freed.
  void SetHandle(HBITMAP bmp);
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
  gui::BitmapHandle bmp_;
  gui::PaletteHandle palette_;
};

}  // namespace image
