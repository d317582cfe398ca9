/*
 * Turns colour values into GDI colours, builds GDI fonts from font descriptions, draws through a
 * Canvas on a borrowed device context, and loads bitmaps. Font::SetProperty fills fields from form
 * properties and reports which field group it touched. Merge then copies just those groups from a
 * control's own font onto the inherited one. Canvas calls create temporary brushes per call and
 * widen text before calling the wide GDI functions. Bitmap owns one HBITMAP, obtained from a
 * resource, a copy or a .bmp file whose headers are checked against the file size before any
 * pixels are copied.
 */
#include "gui/graphics.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "gui/exception.h"
#include "gui/text.h"

namespace gui {

COLORREF ColorToRGB(Color c) {
  // Negative values are system colours; their low byte is the GetSysColor index.
  if (c < 0) return ::GetSysColor(c & 0xFF);
  if (c == clNone || c == clDefault) return ::GetSysColor(COLOR_BTNFACE);
  // Any other value keeps only its low 24 bits as the RGB colour.
  return COLORREF(c) & 0xFFFFFF;
}

// --- Font -------------------------------------------------------------------

FontHandle Font::Make() const {
  int h = height;
  // A height of 0 means the height is derived from the point size at the screen's vertical DPI.
  // For example, size 8 at 96 DPI gives -MulDiv(8, 96, 72) = -11. The negative value asks for the
  // character height.
  if (h == 0) {
    HDC dc = ::GetDC(nullptr);
    h = -::MulDiv(size, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, dc);
  }
  return FontHandle(::CreateFontW(h, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, style.italic,
                                  style.underline, style.strikeOut, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, Widen(name).c_str()));
}

unsigned Font::SetProperty(const std::string& prop, const formfile::Value& v) {
  if (prop == "Name") {
    name = v.AsString();
    return kName;
  }
  if (prop == "Size") {
    size = v.AsInt();
    // Resets any earlier Height so that the point size takes effect. Both Size and Height report
    // kSize.
    height = 0;
    return kSize;
  }
  if (prop == "Height") {
    height = v.AsInt();
    return kSize;
  }
  if (prop == "Color") {
    color = v.AsColor();
    return kColor;
  }
  if (prop == "Style") {
    static constexpr formfile::Named<bool FontStyle::*> kNames[] = {
        {"fsBold", &FontStyle::bold}, {"fsItalic", &FontStyle::italic},
        {"fsUnderline", &FontStyle::underline}, {"fsStrikeOut", &FontStyle::strikeOut}};
    // The style is replaced as a whole: flags not listed in the set end up false.
    style = FontStyle{};
    for (const auto& s : v.AsSet()) style.*formfile::Lookup(s, kNames, "font style", v.line) = true;
    return kStyle;
  }
  if (prop == "Charset" || prop == "Pitch") return kName;  // accepted, not used
  // Returning 0 tells the caller that the name is not a font property.
  return 0;
}

void Font::Merge(const Font& own, unsigned mask) {
  if (mask & kName) name = own.name;
  // Size and height travel together, so a pixel Height override is inherited along with the size.
  if (mask & kSize) {
    size = own.size;
    height = own.height;
  }
  if (mask & kStyle) style = own.style;
  if (mask & kColor) color = own.color;
}

// --- Canvas -----------------------------------------------------------------

void Canvas::FillRect(const RECT& r, Color c) {
  // A new brush is made per call and deleted when b leaves scope.
  BrushHandle b(::CreateSolidBrush(ColorToRGB(c)));
  ::FillRect(dc_, &r, b.Get());
}

void Canvas::FrameRect(const RECT& r, Color c) {
  BrushHandle b(::CreateSolidBrush(ColorToRGB(c)));
  ::FrameRect(dc_, &r, b.Get());
}

void Canvas::TextOut(int x, int y, const std::string& text) {
  std::wstring w = Widen(text);
  ::TextOutW(dc_, x, y, w.c_str(), int(w.size()));
}

void Canvas::DrawText(const std::string& text, RECT r, UINT flags) {
  std::wstring w = Widen(text);
  ::DrawTextW(dc_, w.c_str(), int(w.size()), &r, flags);
}

SIZE Canvas::TextExtent(const std::string& text) {
  std::wstring w = Widen(text);
  // If the measurement fails, the size stays 0 by 0.
  SIZE s{0, 0};
  ::GetTextExtentPoint32W(dc_, w.c_str(), int(w.size()), &s);
  return s;
}

void Canvas::SetFont(const Font& f) {
  FontHandle h = f.Make();
  HGDIOBJ old = ::SelectObject(dc_, h.Get());
  // Only the first SetFont records the DC's original font, so RestoreFont always puts back the
  // font the DC had before this Canvas.
  if (!oldFont_) oldFont_ = old;
  // The new font is selected before font_ is replaced, so the previous font is deleted only after
  // it has been swapped out of the DC.
  font_ = std::move(h);
  ::SetTextColor(dc_, ColorToRGB(f.color));
}

void Canvas::SetTextColor(Color c) { ::SetTextColor(dc_, ColorToRGB(c)); }

void Canvas::SetBrushColor(Color c) {
  // clNone switches the text background to transparent instead of filling it.
  if (c == clNone) {
    ::SetBkMode(dc_, TRANSPARENT);
  } else {
    ::SetBkMode(dc_, OPAQUE);
    ::SetBkColor(dc_, ColorToRGB(c));
  }
}

void Canvas::StretchDraw(const RECT& r, HBITMAP bmp) {
  // A null bitmap draws nothing.
  if (!bmp) return;
  BITMAP bm{};
  ::GetObjectW(bmp, sizeof bm, &bm);
  BitmapDc mem(dc_, bmp);
  ::SetStretchBltMode(dc_, COLORONCOLOR);
  ::StretchBlt(dc_, r.left, r.top, r.right - r.left, r.bottom - r.top, mem.Get(), 0, 0, bm.bmWidth,
               bm.bmHeight, SRCCOPY);
}

void Canvas::Draw(int x, int y, HBITMAP bmp) {
  if (!bmp) return;
  BITMAP bm{};
  ::GetObjectW(bmp, sizeof bm, &bm);
  BitmapDc mem(dc_, bmp);
  ::BitBlt(dc_, x, y, bm.bmWidth, bm.bmHeight, mem.Get(), 0, 0, SRCCOPY);
}

// --- Bitmap -----------------------------------------------------------------

int Bitmap::Width() const {
  BITMAP bm{};
  // Returns 0 for an empty bitmap or when GetObjectW fails.
  return bmp_ && ::GetObjectW(bmp_.Get(), sizeof bm, &bm) ? bm.bmWidth : 0;
}

int Bitmap::Height() const {
  BITMAP bm{};
  return bmp_ && ::GetObjectW(bmp_.Get(), sizeof bm, &bm) ? bm.bmHeight : 0;
}

void Bitmap::LoadFromResource(const std::string& name, HMODULE module) {
  // A null module means the running program's own executable.
  if (!module) module = ::GetModuleHandleW(nullptr);
  HANDLE h = ::LoadImageW(module, Widen(name).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (!h) throw EInvalidGraphic("bitmap resource '" + name + "' not found");
  // Reset frees the bitmap held before.
  bmp_.Reset(static_cast<HBITMAP>(h));
}

namespace {
template <class T>
T ReadAt(const std::vector<char>& d, size_t off) {
  T v;
  std::memcpy(&v, d.data() + off, sizeof v);
  return v;
}
}  // namespace

// Reads a .bmp file, checking every size in its headers against the file
// before any pixel is touched.
void Bitmap::LoadFromFile(const std::string& path) {
  std::ifstream in(Widen(path).c_str(), std::ios::binary);
  if (!in) throw EInvalidGraphic("cannot open the picture " + path);
  std::vector<char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string bad = "the picture " + path + " is damaged or not a Windows bitmap";
  const size_t kFileHeader = 14;
  // The file must hold a 14-byte file header plus a basic 40-byte info header and start with the
  // BM signature.
  if (d.size() < kFileHeader + sizeof(BITMAPINFOHEADER) || d[0] != 'B' || d[1] != 'M')
    throw EInvalidGraphic(bad);
  // Offset 10 of the file header holds the file offset of the pixel data.
  uint32_t offBits = ReadAt<uint32_t>(d, 10);
  BITMAPINFOHEADER bih = ReadAt<BITMAPINFOHEADER>(d, kFileHeader);
  // biSize must be at least the basic header size and must fit in the file; larger header versions
  // are accepted.
  if (bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biSize > d.size() - kFileHeader) throw EInvalidGraphic(bad);
  // A negative height marks a top-down bitmap, so its magnitude is used.
  int64_t w = bih.biWidth, h = bih.biHeight < 0 ? -int64_t(bih.biHeight) : bih.biHeight;
  if (w <= 0 || h <= 0 || w > 32768 || h > 32768 || bih.biPlanes != 1) throw EInvalidGraphic(bad);
  unsigned bpp = bih.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) throw EInvalidGraphic(bad);
  if (!(bih.biCompression == BI_RGB || (bih.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))))
    throw EInvalidGraphic(bad);
  uint64_t colors = bih.biClrUsed;
  // A colour count of 0, or one larger than the format allows, means the full palette. For
  // example, 8 bpp gives 256 entries, which is 1024 bytes.
  if (bpp <= 8 && (colors == 0 || colors > (1u << bpp))) colors = 1u << bpp;
  if (bpp > 8) colors = 0;
  // Three DWORD masks follow only a basic 40-byte header; larger headers carry the masks inside
  // themselves.
  uint64_t masks = (bih.biCompression == BI_BITFIELDS && bih.biSize == sizeof(BITMAPINFOHEADER)) ? 3 : 0;
  uint64_t infoSize = uint64_t(bih.biSize) + (colors + masks) * 4;
  if (kFileHeader + infoSize > d.size()) throw EInvalidGraphic(bad);
  // Rows are padded to 4 bytes. For example, 10 pixels at 24 bpp gives (240+31)/32 = 8 dwords,
  // which is 32 bytes.
  uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
  uint64_t bits = stride * uint64_t(h);
  // The pixel data must start after the header and palette and must end within the file.
  if (offBits < kFileHeader + infoSize || uint64_t(offBits) + bits > d.size()) throw EInvalidGraphic(bad);

  std::vector<char> info(d.begin() + kFileHeader, d.begin() + kFileHeader + infoSize);
  // biSizeImage is overwritten with the computed size, whatever the file stated.
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSizeImage = DWORD(bits);
  void* pixels = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                   &pixels, nullptr, 0);
  if (!bmp || !pixels) throw EInvalidGraphic("not enough memory for the picture " + path);
  std::memcpy(pixels, d.data() + offBits, size_t(bits));
  // The held bitmap is replaced only after every check and the copy have succeeded, so any earlier
  // throw leaves the old picture in place.
  bmp_.Reset(bmp);
}

void Bitmap::Assign(const Bitmap& other) {
  // Assigning a bitmap to itself changes nothing.
  if (&other == this) return;
  if (other.Empty()) {
    bmp_.Reset();
    return;
  }
  bmp_.Reset(static_cast<HBITMAP>(::CopyImage(other.Handle(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

}  // namespace gui
