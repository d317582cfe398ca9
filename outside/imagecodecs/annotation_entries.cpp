// Entries of ilanot32.dll: annotations per image control, drawn over the
// control's window, burned into bitmaps, edited with the mouse after a
// tool is chosen with MenuMsg, and kept in ".ant" files per page.
#include "outside/imagecodecs/annotation_file.h"
#include "outside/imagecodecs/imagelib_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

using namespace imagelib;

namespace {

// One control's annotations and editing state.
struct Session {
  // Repaints and on-screen drawing need this window; without it DrawAnnotation returns 0 and
  // invalidation is skipped.
  HWND window = nullptr;
  void* data = nullptr;
  // Called with data after MenuMsg deletes or clears, and after a mouse drag adds an annotation.
  AnnoDoneProc done = nullptr;
  COLORREF colour = RGB(255, 0, 0);
  int width = 2;
  int fontHeight = 16;
  std::string labelText = "Note";
  // Annotations in drawing order, so later items paint over earlier ones.
  AnnotationPage items;
  // While AnnoToolNone, MouseMon ignores the mouse and no rubber band is drawn.
  uint32_t tool = AnnoToolNone;
  bool dragging = false;
  // Image coordinates of the drag; FromTool turns them into the rubber band and the final
  // annotation.
  AnnoPoint start{}, end{};
  // The mapping of the last paint, from image pixels to the window.
  double zoom = 1.0;
  // Set by DrawAnnotation, read by ToImage to map mouse points back to the image.
  int scrollX = 0, scrollY = 0, offsetX = 0, offsetY = 0;
};

std::map<void*, Session>& Sessions() {
  // Keyed by the caller's control pointer and created on first use. Pointers into a std::map node
  // stay valid until that entry is erased.
  static std::map<void*, Session> sessions;
  return sessions;
}

Session* Find(void* control) {
  auto it = Sessions().find(control);
  return it == Sessions().end() ? nullptr : &it->second;
}

// Runs `body` on the control's session; 0 for an unknown control or any
// failure inside.
template <class F>
int32_t WithSession(void* control, F body) {
  try {
    Session* s = Find(control);
    return s ? body(*s) : 0;
  } catch (...) {
    return 0;
  }
}

struct Transform {
  double zoom;
  double dx, dy;
  POINT operator()(const AnnoPoint& p) const {
    // Image to window: with zoom 2 and dx -10, x = 15 maps to 20.
    return {LONG(std::lround(p.x * zoom + dx)), LONG(std::lround(p.y * zoom + dy))};
  }
};

// Annotations keep colour as 0xRRGGBB, while COLORREF holds 0x00BBGGRR; 0xFF0000 becomes RGB(255,
// 0, 0).
COLORREF ToColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
uint32_t FromColorRef(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

void DrawText(HDC dc, const Annotation& a, const Transform& t, POINT at) {
  // Sizes below 1 count as 1, and the zoomed height is at least 6: size 16 at zoom 0.25 gives 4,
  // raised to 6.
  const int height = std::max(6, int(std::lround(std::max(1, a.size) * t.zoom)));
  HFONT font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  const std::string text = a.shape == Shape::Stamp && a.text.empty() ? "APPROVED" : a.text;
  RECT r{at.x, at.y, at.x, at.y};
  ::DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
  if (a.shape == Shape::Notes) {
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 160));
    RECT box{r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
    FillRect(dc, &box, yellow);
    DeleteObject(yellow);
  }
  // The frame uses the 1-pixel pen and the null brush that DrawOne selected, so only an outline is
  // drawn.
  if (a.shape == Shape::Stamp) Rectangle(dc, r.left - 4, r.top - 4, r.right + 4, r.bottom + 4);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(a.rgb));
  ::DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_NOPREFIX);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void DrawOne(HDC dc, const Annotation& a, const Transform& t) {
  // An annotation without points draws nothing, so the pts[0] uses below are never reached for it.
  if (a.points.empty()) return;
  const int penWidth = std::max(1, int(std::lround(std::max(1, a.size) * t.zoom)));
  HPEN pen = CreatePen(PS_SOLID, ShapeHasText(a.shape) ? 1 : penWidth, ToColorRef(a.rgb));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The null brush leaves rectangles, ellipses and polygons as outlines.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  std::vector<POINT> pts;
  for (const AnnoPoint& p : a.points) pts.push_back(t(p));
  switch (a.shape) {
    case Shape::Rectangle: Rectangle(dc, pts[0].x, pts[0].y, pts[1].x, pts[1].y); break;
    case Shape::Ellipse: Ellipse(dc, pts[0].x, pts[0].y, pts[1].x, pts[1].y); break;
    case Shape::Hilite: {
      HBRUSH brush = CreateSolidBrush(ToColorRef(a.rgb));
      // R2_MASKPEN ANDs the brush colour with the screen: white under yellow shows yellow, and
      // black text stays black. With the null pen, Rectangle fills one pixel short, hence the +1.
      const int oldRop = SetROP2(dc, R2_MASKPEN);
      SelectObject(dc, GetStockObject(NULL_PEN));
      SelectObject(dc, brush);
      Rectangle(dc, pts[0].x, pts[0].y, pts[1].x + 1, pts[1].y + 1);
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      SetROP2(dc, oldRop);
      DeleteObject(brush);
      break;
    }
    case Shape::Line:
    case Shape::Pointer: {
      MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
      LineTo(dc, pts[1].x, pts[1].y);
      if (a.shape == Shape::Pointer) {  // an arrow head at the second point
        // The angle points from the tip back toward the start. Turning it by ±0.5 radian gives the
        // two barbs, each 10 image pixels long scaled by zoom.
        const double ang = std::atan2(double(pts[0].y - pts[1].y), double(pts[0].x - pts[1].x));
        const double len = 10 * t.zoom;
        for (double d : {-0.5, 0.5}) {
          MoveToEx(dc, pts[1].x, pts[1].y, nullptr);
          LineTo(dc, pts[1].x + LONG(len * std::cos(ang + d)), pts[1].y + LONG(len * std::sin(ang + d)));
        }
      }
      break;
    }
    case Shape::Polyline:
    case Shape::Freehand: Polyline(dc, pts.data(), int(pts.size())); break;
    case Shape::Polygon: Polygon(dc, pts.data(), int(pts.size())); break;
    case Shape::Label:
    case Shape::Notes:
    case Shape::Stamp: DrawText(dc, a, t, pts[0]); break;
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

AnnoPoint ToImage(const Session& s, uint32_t packed) {
  // Low word x, high word y, each taken as signed 16 bits, so points left of or above the window
  // stay negative.
  const int x = int16_t(packed & 0xFFFF), y = int16_t(packed >> 16);
  const double z = s.zoom > 0 ? s.zoom : 1.0;
  // Inverse of Transform: with zoom 2, offset 0 and scroll 100, x 50 maps to 75, and 75 * 2 - 100
  // = 50.
  return {int32_t(std::lround((x - s.offsetX + s.scrollX) / z)), int32_t(std::lround((y - s.offsetY + s.scrollY) / z))};
}

// Builds both the rubber band and the committed annotation from the drag. Tools without a case of
// their own give a rectangle.
Annotation FromTool(const Session& s) {
  Annotation a;
  a.rgb = FromColorRef(s.colour);
  a.size = s.width;
  a.points = {s.start, s.end};
  switch (s.tool) {
    case AnnoToolLine: a.shape = Shape::Line; break;
    case AnnoToolEllipse: a.shape = Shape::Ellipse; break;
    case AnnoToolHilite: a.shape = Shape::Hilite; a.rgb = 0xFFFF00; break;
    case AnnoToolText:
      a.shape = Shape::Label;
      a.size = s.fontHeight;
      a.points = {s.start};
      a.text = s.labelText;
      break;
    default: a.shape = Shape::Rectangle; break;
  }
  return a;
}

Result ReadGlobalText(HGLOBAL memory, std::string& text) {
  if (!memory) return ErrArgument;
  const SIZE_T size = GlobalSize(memory);
  // The size is checked before locking. Text ends at the first NUL or at the end of the block; the
  // caller keeps ownership of memory.
  if (size > kMaxAnnoFileBytes) return ErrTooLarge;
  const char* p = static_cast<const char*>(GlobalLock(memory));
  if (!p) return ErrArgument;
  text.assign(p, strnlen(p, size));
  GlobalUnlock(memory);
  return Ok;
}

int32_t WriteGlobalText(const std::string& text, HGLOBAL* out) {
  if (!out) return 0;
  *out = nullptr;
  // The block holds the text and its terminating NUL. On success *out owns a new moveable block
  // for the caller; on failure *out stays null.
  HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!m) return 0;
  char* p = static_cast<char*>(GlobalLock(m));
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(m);
  *out = m;
  return 1;
}

int32_t Add(void* control, Annotation a) {
  return WithSession(control, [&](Session& s) -> int32_t {
    s.items.push_back(std::move(a));
    // The new count, which is also the 1-based position of the added item; 0 for an unknown
    // control.
    return int32_t(s.items.size());
  });
}

bool ValidIndex(const Session& s, int32_t i) { return i >= 0 && size_t(i) < s.items.size(); }

}  // namespace

extern "C" {

int32_t WINAPI InitAnnotation(void* control, HWND window, void* data, AnnoDoneProc done, const char* iniPath) {
  if (!control) return 0;
  try {
    Session s;
    s.window = window;
    s.data = data;
    s.done = done;
    if (iniPath && *iniPath) {
      s.colour = COLORREF(GetPrivateProfileIntA("Annotations", "Colour", int(s.colour), iniPath));
      // Ini values are clamped: pen width 1..50, font height 6..200. The label text takes at most
      // 255 characters.
      s.width = std::clamp(int(GetPrivateProfileIntA("Annotations", "PenWidth", s.width, iniPath)), 1, 50);
      s.fontHeight = std::clamp(int(GetPrivateProfileIntA("Annotations", "FontHeight", s.fontHeight, iniPath)), 6, 200);
      char text[256] = {};
      GetPrivateProfileStringA("Annotations", "Text", s.labelText.c_str(), text, sizeof text, iniPath);
      s.labelText = text;
    }
    // operator[] replaces any existing session of the same control, dropping its annotations.
    Sessions()[control] = std::move(s);
    return 1;
  } catch (...) {
    return 0;
  }
}

// 1 only when a session existed.
int32_t WINAPI DestroyAnnotation(void* control) { return Sessions().erase(control) ? 1 : 0; }

int32_t WINAPI IsAnnotation(void* control) {
  // The count doubles as the result, so an empty list and an unknown control both give 0.
  return WithSession(control, [](Session& s) { return int32_t(s.items.size()); });
}

int32_t WINAPI ClearAnnotation(void* control) {
  return WithSession(control, [](Session& s) {
    s.items.clear();
    s.dragging = false;
    if (s.window) InvalidateRect(s.window, nullptr, TRUE);
    return 1;
  });
}

int32_t WINAPI RubberBandOFF(void* control) {
  return WithSession(control, [](Session& s) {
    const bool was = s.dragging;
    s.dragging = false;
    // Clearing the tool also stops MouseMon from taking further mouse messages; a repaint is asked
    // only when a band was on screen.
    s.tool = AnnoToolNone;
    if (was && s.window) InvalidateRect(s.window, nullptr, TRUE);
    return 1;
  });
}

int32_t WINAPI DrawAnnotation(void* control, double zoom, int32_t scrollX, int32_t scrollY, int16_t centerX,
                              int16_t centerY, int32_t scrollbarWidth, int32_t) {
  return WithSession(control, [&](Session& s) -> int32_t {
    // The mapping is stored before any drawing, even when no window is set, so ToImage follows the
    // latest view. Zero, negative or non-finite zoom counts as 1.
    s.zoom = zoom > 0 && std::isfinite(zoom) ? zoom : 1.0;
    s.scrollX = scrollX;
    s.scrollY = scrollY;
    s.offsetX = centerX;
    s.offsetY = centerY;
    if (!s.window) return 0;
    HDC dc = GetDC(s.window);
    if (!dc) return 0;
    RECT client;
    GetClientRect(s.window, &client);
    const int saved = SaveDC(dc);
    // The scroll bar width is cut from both the right and the bottom edge, so annotations do not
    // paint over the bars; a negative width counts as 0.
    IntersectClipRect(dc, 0, 0, std::max<LONG>(0, client.right - std::max(0, scrollbarWidth)),
                      std::max<LONG>(0, client.bottom - std::max(0, scrollbarWidth)));
    const Transform t{s.zoom, double(centerX - scrollX), double(centerY - scrollY)};
    for (const Annotation& a : s.items) DrawOne(dc, a, t);
    // The rubber band is drawn after the committed items, on top of them.
    if (s.dragging && s.tool != AnnoToolNone) {
      Annotation band = FromTool(s);
      DrawOne(dc, band, t);
    }
    // RestoreDC drops the clip rectangle before the DC is released.
    RestoreDC(dc, saved);
    ReleaseDC(s.window, dc);
    return 1;
  });
}

int32_t WINAPI HardDrawAnnotation(void* control, HBITMAP bitmap) {
  return WithSession(control, [&](Session& s) -> int32_t {
    if (!bitmap) return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, bitmap);
    // SelectObject fails when the bitmap is already selected into another DC.
    if (!old) {
      DeleteDC(dc);
      return 0;
    }
    // Burned at zoom 1 with no offset, so image coordinates are bitmap pixels.
    const Transform t{1.0, 0, 0};
    for (const Annotation& a : s.items) DrawOne(dc, a, t);
    // GdiFlush makes batched GDI output reach the bitmap before it is deselected.
    GdiFlush();
    SelectObject(dc, old);
    DeleteDC(dc);
    return 1;
  });
}

int32_t WINAPI MenuMsg(void* control, uint32_t command) {
  return WithSession(control, [&](Session& s) -> int32_t {
    switch (command) {
      case AnnoToolNone: case AnnoToolRectangle: case AnnoToolLine: case AnnoToolText: case AnnoToolEllipse:
      case AnnoToolHilite:
        // Choosing a tool drops any drag in progress, with no repaint and no done call.
        s.tool = command;
        s.dragging = false;
        return 1;
      case AnnoDeleteLast:
        // Deleting from an empty list returns 0 without repaint or callback; only delete and clear
        // reach the code below.
        if (s.items.empty()) return 0;
        s.items.pop_back();
        break;
      case AnnoClearAll: s.items.clear(); break;
      default: return 0;
    }
    if (s.window) InvalidateRect(s.window, nullptr, TRUE);
    if (s.done) s.done(s.data);
    return 1;
  });
}

int32_t WINAPI MouseMon(void* control, uint32_t message, uint32_t, uint32_t point) {
  return WithSession(control, [&](Session& s) -> int32_t {
    if (s.tool == AnnoToolNone) return 0;
    switch (message) {
      case WM_LBUTTONDOWN:
        // Press and release share a start point, so a plain click gives a zero-size item.
        s.start = s.end = ToImage(s, point);
        s.dragging = true;
        return 1;
      case WM_MOUSEMOVE:
        if (!s.dragging) return 0;
        s.end = ToImage(s, point);
        // The repaint is asked without erasing the background.
        if (s.window) InvalidateRect(s.window, nullptr, FALSE);
        return 1;
      case WM_LBUTTONUP: {
        if (!s.dragging) return 0;
        s.end = ToImage(s, point);
        s.dragging = false;
        s.items.push_back(FromTool(s));
        if (s.window) InvalidateRect(s.window, nullptr, FALSE);
        if (s.done) s.done(s.data);
        return 1;
      }
      // The right button cancels the drag but keeps the tool.
      case WM_RBUTTONDOWN:
        s.dragging = false;
        if (s.window) InvalidateRect(s.window, nullptr, TRUE);
        return 1;
      default:
        return 0;
    }
  });
}

int32_t WINAPI LoadAnnotation(void* control, int32_t page, const char* file) {
  return WithSession(control, [&](Session& s) -> int32_t {
    if (!file || !*file) return ErrArgument;
    AnnotationPage loaded;
    // Loading goes into a temporary, so a failed load keeps the current items. Failures return the
    // Result value, success returns 1.
    Result r = LoadAnnotationPage(file, page, loaded);
    if (r != Ok) return r;
    s.items = std::move(loaded);
    if (s.window) InvalidateRect(s.window, nullptr, TRUE);
    return 1;
  });
}

int32_t WINAPI SaveAnnotation(void* control, int32_t page, const char* file) {
  return WithSession(control, [&](Session& s) -> int32_t {
    if (!file || !*file) return ErrArgument;
    // The Result is returned as it stands, unlike LoadAnnotation, which returns 1 on success.
    return SaveAnnotationPage(file, page, s.items);
  });
}

int32_t WINAPI StreamSaveAnnotation(void* control, HGLOBAL* out) {
  return WithSession(control, [&](Session& s) { return WriteGlobalText(SerializePage(s.items), out); });
}

int32_t WINAPI StreamLoadAnnotation(void* control, HGLOBAL in) {
  return WithSession(control, [&](Session& s) -> int32_t {
    std::string text;
    AnnotationPage page;
    Result r = ReadGlobalText(in, text);
    // r takes ParsePage's result inside the condition, so either failure is returned; current
    // items are kept on failure.
    if (r != Ok || (r = ParsePage(text, page)) != Ok) return r;
    s.items = std::move(page);
    return 1;
  });
}

static Annotation Box(Shape shape, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF c) {
  Annotation a;
  a.shape = shape;
  a.rgb = FromColorRef(c);
  a.size = 1;
  // The corners are stored as given, not reordered.
  a.points = {{l, t}, {r, b}};
  return a;
}

static Annotation Points(Shape shape, const POINT* p, int32_t n, COLORREF c) {
  Annotation a;
  a.shape = shape;
  a.rgb = FromColorRef(c);
  a.size = 1;
  // A null array gives no points; at most kMaxAnnoPoints are copied.
  for (int32_t i = 0; p && i < n && size_t(i) < kMaxAnnoPoints; ++i) a.points.push_back({p[i].x, p[i].y});
  return a;
}

static Annotation Text(Shape shape, int32_t x, int32_t y, const char* text, COLORREF c) {
  Annotation a;
  a.shape = shape;
  a.rgb = FromColorRef(c);
  a.size = 16;
  a.points = {{x, y}};
  // The text ends at its first NUL or at kMaxAnnoText bytes.
  if (text) a.text.assign(text, strnlen(text, kMaxAnnoText));
  return a;
}

int32_t WINAPI CreateRectangle(void* c, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF k) { return Add(c, Box(Shape::Rectangle, l, t, r, b, k)); }
int32_t WINAPI CreateEllipse(void* c, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF k) { return Add(c, Box(Shape::Ellipse, l, t, r, b, k)); }
int32_t WINAPI CreateHilite(void* c, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF k) { return Add(c, Box(Shape::Hilite, l, t, r, b, k)); }
int32_t WINAPI CreateLine(void* c, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF k) { return Add(c, Box(Shape::Line, l, t, r, b, k)); }
int32_t WINAPI CreatePointer(void* c, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF k) { return Add(c, Box(Shape::Pointer, l, t, r, b, k)); }
// Fewer than two points are refused with 0, before any session lookup.
int32_t WINAPI CreatePolyline(void* c, const POINT* p, int32_t n, COLORREF k) { return n >= 2 ? Add(c, Points(Shape::Polyline, p, n, k)) : 0; }
int32_t WINAPI CreateFreehand(void* c, const POINT* p, int32_t n, COLORREF k) { return n >= 2 ? Add(c, Points(Shape::Freehand, p, n, k)) : 0; }
int32_t WINAPI CreatePolygon(void* c, const POINT* p, int32_t n, COLORREF k) { return n >= 2 ? Add(c, Points(Shape::Polygon, p, n, k)) : 0; }
// Pictures inside annotations are not supported.
int32_t WINAPI CreateImage(void*, int32_t, int32_t, int32_t, int32_t, HBITMAP) { return 0; }
int32_t WINAPI CreateLabel(void* c, int32_t x, int32_t y, const char* t, COLORREF k) { return Add(c, Text(Shape::Label, x, y, t, k)); }
int32_t WINAPI CreateNotes(void* c, int32_t x, int32_t y, const char* t, COLORREF k) { return Add(c, Text(Shape::Notes, x, y, t, k)); }
int32_t WINAPI CreateStamp(void* c, int32_t x, int32_t y, const char* t, COLORREF k) { return Add(c, Text(Shape::Stamp, x, y, t, k)); }

int32_t WINAPI RemoveAnnotation(void* control, int32_t index) {
  return WithSession(control, [&](Session& s) -> int32_t {
    if (!ValidIndex(s, index)) return 0;
    // Later items move down one index.
    s.items.erase(s.items.begin() + index);
    return 1;
  });
}

int32_t WINAPI StreamRemoveAnnotation(void* control, int32_t index, HGLOBAL* out) {
  return WithSession(control, [&](Session& s) -> int32_t {
    // The item is written out before it is erased, so a failed write leaves the list as it was.
    if (!ValidIndex(s, index) || !WriteGlobalText(SerializePage({s.items[size_t(index)]}), out)) return 0;
    s.items.erase(s.items.begin() + index);
    return 1;
  });
}

int32_t WINAPI InsertAnnotation(void* control, int32_t index, void* source, int32_t sourceIndex) {
  Session* from = Find(source);
  if (!from || !ValidIndex(*from, sourceIndex)) return 0;
  // The copy is taken before the target grows: source may be control itself, and insert could move
  // the element a reference would point to. An index equal to the count appends.
  const Annotation a = from->items[size_t(sourceIndex)];
  return WithSession(control, [&](Session& s) -> int32_t {
    if (index < 0 || size_t(index) > s.items.size()) return 0;
    s.items.insert(s.items.begin() + index, a);
    return 1;
  });
}

int32_t WINAPI StreamInsertAnnotation(void* control, int32_t index, HGLOBAL in) {
  return WithSession(control, [&](Session& s) -> int32_t {
    std::string text;
    AnnotationPage page;
    if (index < 0 || size_t(index) > s.items.size() || ReadGlobalText(in, text) != Ok || ParsePage(text, page) != Ok)
      return 0;
    // All parsed items go in at index, in stream order.
    s.items.insert(s.items.begin() + index, page.begin(), page.end());
    return 1;
  });
}

int32_t WINAPI ExchangeAnnotation(void* control, int32_t a, int32_t b) {
  return WithSession(control, [&](Session& s) -> int32_t {
    // Equal indices are allowed and change nothing.
    if (!ValidIndex(s, a) || !ValidIndex(s, b)) return 0;
    std::swap(s.items[size_t(a)], s.items[size_t(b)]);
    return 1;
  });
}

int32_t WINAPI StreamExchangeAnnotation(void* control, int32_t index, HGLOBAL in) {
  return WithSession(control, [&](Session& s) -> int32_t {
    std::string text;
    AnnotationPage page;
    // The stream must hold exactly one annotation.
    if (!ValidIndex(s, index) || ReadGlobalText(in, text) != Ok || ParsePage(text, page) != Ok || page.size() != 1)
      return 0;
    s.items[size_t(index)] = page[0];
    return 1;
  });
}

int32_t WINAPI CopyAnnotation(void* control, int32_t index, void* target) {
  Session* from = Find(control);
  if (!from || !ValidIndex(*from, index)) return 0;
  // Add takes its argument by value, so the copy exists before the target list grows, even when
  // target is control. 1 or 0, not the new count.
  return Add(target, from->items[size_t(index)]) > 0 ? 1 : 0;
}

int32_t WINAPI StreamCopyAnnotation(void* control, int32_t index, HGLOBAL* out) {
  return WithSession(control, [&](Session& s) -> int32_t {
    // Writes a one-item page and leaves the list unchanged.
    return ValidIndex(s, index) ? WriteGlobalText(SerializePage({s.items[size_t(index)]}), out) : 0;
  });
}

}  // extern "C"
