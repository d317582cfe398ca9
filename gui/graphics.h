// Fonts, canvases, bitmaps and pictures.
#pragma once
#include <windows.h>

#include <string>

#include "gui/colors.h"
#include "gui/formfile.h"
#include "gui/handles.h"

namespace gui {

// A colour as GDI takes it (system colours resolved).
COLORREF ColorToRGB(Color c);

struct FontStyle {
  bool bold = false, italic = false, underline = false, strikeOut = false;
};

// A font description; Make() creates the GDI font. Size is in points;
// Height (pixels, negative for the character height as form files give
// it) wins when not 0.
struct Font {
  std::string name = "MS Sans Serif";
  int size = 8;
  int height = 0;
  FontStyle style;
  Color color = clWindowText;

  FontHandle Make() const;

  // Which fields a control set of its own (the rest comes from its parent).
  enum Field : unsigned { kName = 1, kSize = 2, kStyle = 4, kColor = 8, kAll = 15 };
  // Applies "Name", "Size", "Height", "Style", "Color", "Charset", "Pitch"
  // (the part after "Font."); returns the field set (0: unknown name).
  unsigned SetProperty(const std::string& name, const formfile::Value& v);
  // Copies the fields of `mask` from `own`.
  void Merge(const Font& own, unsigned mask);
};

// A device context borrowed for drawing (window, printer or memory DC).
class Canvas {
 public:
  Canvas() = default;
  explicit Canvas(HDC dc) : dc_(dc) {}
  ~Canvas() { RestoreFont(); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC Handle() const { return dc_; }
  void SetHandle(HDC dc) {
    RestoreFont();
    dc_ = dc;
  }

  void FillRect(const RECT& r, Color c);
  void FrameRect(const RECT& r, Color c);
  void TextOut(int x, int y, const std::string& text);
  // Draws text into r with DrawText flags (DT_CENTER | DT_VCENTER ...).
  void DrawText(const std::string& text, RECT r, UINT flags);
  SIZE TextExtent(const std::string& text);
  void SetFont(const Font& f);  // keeps the font alive while selected
  void SetTextColor(Color c);
  void SetBrushColor(Color c);  // background of text; clNone: transparent
  void StretchDraw(const RECT& r, HBITMAP bmp);
  void Draw(int x, int y, HBITMAP bmp);

 private:
  void RestoreFont() {
    if (oldFont_ && dc_) ::SelectObject(dc_, oldFont_);
    oldFont_ = nullptr;
    font_.Reset();
  }
  HDC dc_ = nullptr;
  FontHandle font_;
  HGDIOBJ oldFont_ = nullptr;
};

// An owned device-dependent bitmap.
class Bitmap {
 public:
  Bitmap() = default;
  bool Empty() const { return !bmp_; }
  HBITMAP Handle() const { return bmp_.Get(); }
  int Width() const;
  int Height() const;
  // Takes ownership; the bitmap held before is freed.
  void SetHandle(HBITMAP bmp) { bmp_.Reset(bmp); }
  void Clear() { bmp_.Reset(); }
  // A BITMAP resource of the program (or of module `module`).
  // Raises EInvalidGraphic when it is missing.
  void LoadFromResource(const std::string& name, HMODULE module = nullptr);
  // A .bmp file; raises EInvalidGraphic when it is missing or damaged.
  void LoadFromFile(const std::string& path);
  // A copy of another bitmap (empty stays empty); the other keeps its own.
  void Assign(const Bitmap& other);

 private:
  BitmapHandle bmp_;
};

// What a TImage shows: for now a bitmap.
class Picture {
 public:
  gui::Bitmap& Bitmap() { return bitmap_; }
  const gui::Bitmap& Bitmap() const { return bitmap_; }
  bool Empty() const { return bitmap_.Empty(); }
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  void LoadFromFile(const std::string& path) { bitmap_.LoadFromFile(path); }
  void Assign(const Picture& other) { bitmap_.Assign(other.bitmap_); }

 private:
  gui::Bitmap bitmap_;
};

}  // namespace gui
