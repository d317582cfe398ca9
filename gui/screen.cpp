/*
 * Maps cursor identifiers to cursor handles, applies the program-wide cursor and reads screen
 * metrics; one ScreenObject is shared through Screen(). Cursors registered with SetCursorHandle
 * live in a process-wide map that CursorHandle consults for positive identifiers that are not
 * stock ones.
 */
#include "gui/screen.h"

#include <map>

namespace gui {

namespace {
std::map<CursorId, HCURSOR>& Registered() {
  static std::map<CursorId, HCURSOR> cursors;
  return cursors;
}
}  // namespace

HCURSOR ScreenObject::CursorHandle(CursorId c) const {
  LPCSTR id = IDC_ARROW;
  switch (c) {
    case crNone: return nullptr;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crNo: case crNoDrop: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    // Positive identifiers come from the registered map; an unregistered one, like any other
    // unlisted identifier, falls through to the stock arrow.
    default:
      if (c > 0) {
        auto it = Registered().find(c);
        if (it != Registered().end()) return it->second;
      }
      break;
  }
  return ::LoadCursorA(nullptr, id);
}

void ScreenObject::SetCursorHandle(CursorId c, HCURSOR cursor) { Registered()[c] = cursor; }

void ScreenObject::SetCursor(CursorId c) {
  cursor_ = c;
  if (c != crDefault) {
    ::SetCursor(CursorHandle(c));
  } else {
    // Let the window under the mouse choose again.
    POINT pt;
    // Moving the pointer to where it already is makes the window under it set its own cursor; the
    // arrow shows until it does.
    if (::GetCursorPos(&pt)) ::SetCursorPos(pt.x, pt.y);
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  }
}

int ScreenObject::Width() const { return ::GetSystemMetrics(SM_CXSCREEN); }
int ScreenObject::Height() const { return ::GetSystemMetrics(SM_CYSCREEN); }
int ScreenObject::PixelsPerInch() const {
  HDC dc = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return dpi;
}

ScreenObject& Screen() {
  static ScreenObject screen;
  return screen;
}

}  // namespace gui
