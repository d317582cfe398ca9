/*
 * Implements the window side of every control. CreateHandle registers the library's window classes
 * once, builds the style from the stored fields, creates the window and ties it to the object
 * through a window property. Messages reach Dispatch through StaticWndProc (own class) or
 * SubclassProc (subclassed system class). WndProc offers them to OnMessage, reflects parent
 * notifications to the child that sent them, and maps the rest onto the virtual handlers. Setters
 * store into fields and touch the window only once it exists. Colour, font and ShowHint fall back
 * to the parent until set, and SetProperty and BindEvent fill the same fields from a form file.
 */
#include "gui/control.h"

#include <commctrl.h>

#include <algorithm>

#include "gui/application.h"
#include "gui/form.h"
#include "gui/screen.h"
#include "gui/text.h"

namespace gui {

namespace {

const wchar_t kControlWindowClass[] = L"TrevalexControl";
// Window property holding the Control*; FromHandle reads it, so a window without it is not treated
// as a control.
const wchar_t kControlProp[] = L"TrevalexControl";
// Keeps a subclassed window's previous procedure, so SubclassProc can still reach it after the
// Control has let go of the window.
const wchar_t kOriginalProp[] = L"TrevalexOriginalProc";
// Each constructed Control takes the next value as its id, which a child window receives as its
// menu id.
int g_nextId = 1000;

struct CursorName {
  const char* name;
  CursorId id;
};
// Maps cursor identifiers to CursorId; SetProperty searches it with a case-sensitive comparison.
const CursorName kCursorNames[] = {
    {"crDefault", crDefault},   {"crNone", crNone},         {"crArrow", crArrow},
    {"crCross", crCross},       {"crIBeam", crIBeam},       {"crSizeNESW", crSizeNESW},
    {"crSizeNS", crSizeNS},     {"crSizeNWSE", crSizeNWSE}, {"crSizeWE", crSizeWE},
    {"crUpArrow", crUpArrow},   {"crHourGlass", crHourGlass}, {"crDrag", crDrag},
    {"crNoDrop", crNoDrop},     {"crNo", crNo},             {"crAppStart", crAppStart},
    {"crHelp", crHelp},         {"crHandPoint", crHandPoint}, {"crSizeAll", crSizeAll},
};

}  // namespace

// GetKeyState is negative while the key is held, which is the test applied to each modifier.
ShiftState KeyboardShiftState() {
  ShiftState s = 0;
  if (::GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (::GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (::GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  return s;
}

// The MK_ flags carry Shift, Ctrl and the buttons but not Alt, so Alt comes from the keyboard
// state.
ShiftState MouseShiftState(WPARAM keys) {
  ShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  if (::GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

Control::Control() : id_(g_nextId++) {}

// Unlinks the control from both sides of the tree: it is removed from the parent's list, and each
// child's parent_ is cleared so no child later reaches the destroyed object.
Control::~Control() {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  for (Control* child : children_) child->parent_ = nullptr;
  if (hwnd_) {
    HWND h = hwnd_;
    ::RemovePropW(h, kControlProp);  // the original procedure (if any) handles the rest
    // hwnd_ is cleared before DestroyWindow, so the messages sent during destruction fail the
    // hwnd_ != hwnd test in both procedures and never reach this object.
    hwnd_ = nullptr;
    ::DestroyWindow(h);
  }
}

Control* Control::FromHandle(HWND hwnd) {
  return hwnd ? static_cast<Control*>(::GetPropW(hwnd, kControlProp)) : nullptr;
}

void Control::Attach(HWND hwnd) {
  // Links both ways: the object records the window, and the window's property points back to the
  // object.
  hwnd_ = hwnd;
  ::SetPropW(hwnd, kControlProp, this);
}

void Control::GetCreateParams(CreateParams& params) {
  params.style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

void Control::CreateHandle(Control* parent) {
  if (hwnd_) return;
  static bool registered = false;
  // Registers both classes on the first call. Both use StaticWndProc and CS_DBLCLKS, so
  // WM_LBUTTONDBLCLK arrives; only the form class gets an icon.
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = StaticWndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kControlWindowClass;
    ::RegisterClassExW(&wc);
    wc.lpszClassName = kFormWindowClass;
    wc.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
    ::RegisterClassExW(&wc);
    registered = true;
  }
  // Joins the parent's list only when the parent changes, so a repeated call adds no duplicate.
  if (parent && parent != parent_) {
    parent_ = parent;
    parent->children_.push_back(this);
  }
  CreateParams p;
  GetCreateParams(p);
  // An explicit TabStop overrides what GetCreateParams chose, in either direction.
  if (tabStop_) p.style = *tabStop_ ? (p.style | WS_TABSTOP) : (p.style & ~DWORD(WS_TABSTOP));
  const bool child = (p.style & WS_CHILD) != 0;
  // Children start visible when visible_ is set; top-level windows are always created hidden,
  // whatever visible_ says.
  if (child && visible_) p.style |= WS_VISIBLE;
  if (!child) p.style &= ~WS_VISIBLE;
  if (!enabled_) p.style |= WS_DISABLED;
  // Own-class windows get this object in lpCreateParams and are attached during creation. System
  // classes get nullptr there and are attached and subclassed after creation instead.
  const bool own = p.className.empty() || p.className == kFormWindowClass;
  const wchar_t* cls = p.className.empty() ? kControlWindowClass : p.className.c_str();
  // A child hangs under its parent's window (none without a parent); a top-level window uses
  // CreateParams::owner.
  HWND parentWindow = child ? (parent ? parent->hwnd_ : nullptr) : p.owner;
  HWND h = ::CreateWindowExW(p.exStyle, cls, Widen(caption_).c_str(), p.style, left_, top_, width_,
                             height_, parentWindow,
                             child ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)) : nullptr,
                             ::GetModuleHandleW(nullptr), own ? this : nullptr);
  if (!h) throw Exception("cannot create the window of " + (Name().empty() ? ClassName() : Name()));
  // The previous procedure is kept in original_ for DefaultProc and in a window property for
  // SubclassProc after detaching.
  if (!own) {
    Attach(h);
    original_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    ::SetPropW(h, kOriginalProp, reinterpret_cast<HANDLE>(original_));
  }
  ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  // The font is sent first, then HandleCreated runs, then the tooltip is registered. Last, an
  // aligned control makes its parent lay its children out again.
  HandleCreated();
  UpdateTool();
  if (align_ != Align::None && parent_) parent_->AlignChildren();
}

LRESULT CALLBACK Control::StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Control* c;
  // WM_NCCREATE carries the Control* given to CreateWindowExW, so the own-class window is attached
  // there; every other message finds the control through the property.
  if (msg == WM_NCCREATE) {
    c = static_cast<Control*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    if (c) c->Attach(hwnd);
  } else {
    c = FromHandle(hwnd);
  }
  // Messages that arrive before attaching, or for a window the control no longer holds, go to
  // DefWindowProcW.
  if (!c || c->hwnd_ != hwnd) return ::DefWindowProcW(hwnd, msg, wp, lp);
  return c->Dispatch(msg, wp, lp);
}

LRESULT CALLBACK Control::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Control* c = FromHandle(hwnd);
  if (!c || c->hwnd_ != hwnd) {  // the control is gone: the window's own procedure
    auto original = reinterpret_cast<WNDPROC>(::GetPropW(hwnd, kOriginalProp));
    // The property is removed on WM_NCDESTROY, the window's last message, before the original
    // procedure handles it.
    if (msg == WM_NCDESTROY) ::RemovePropW(hwnd, kOriginalProp);
    return original ? ::CallWindowProcW(original, hwnd, msg, wp, lp) : ::DefWindowProcW(hwnd, msg, wp, lp);
  }
  return c->Dispatch(msg, wp, lp);
}

// Exceptions never cross the window procedure: one that escapes a handler
// is shown and the message loop goes on.
LRESULT Control::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
  // The handle is taken first because WndProc may destroy the window and change hwnd_.
  HWND self = hwnd_;
  LRESULT r = 0;
  try {
    r = WndProc(msg, wp, lp);
  } catch (const std::exception& e) {
    App().HandleException(e);
  } catch (...) {
    App().HandleException(Exception("unexpected error"));
  }
  // The properties are dropped and hwnd_ is cleared only when the control still holds this window.
  if (msg == WM_NCDESTROY && hwnd_ == self) {
    ::RemovePropW(self, kControlProp);
    ::RemovePropW(self, kOriginalProp);
    hwnd_ = nullptr;
  }
  return r;
}

LRESULT Control::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Subclassed system windows fall back to their original procedure, own-class windows to
  // DefWindowProcW.
  if (original_) return ::CallWindowProcW(original_, hwnd_, msg, wp, lp);
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

// Finds the child a parent notification is about, from lParam, the NMHDR or the DRAWITEMSTRUCT,
// and forwards it to that child's handler. Any other message returns false so WndProc goes on.
bool Control::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  HWND child = nullptr;
  switch (msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      child = reinterpret_cast<HWND>(lp);
      break;
    case WM_NOTIFY:
      child = reinterpret_cast<NMHDR*>(lp)->hwndFrom;
      break;
    case WM_DRAWITEM:
      child = reinterpret_cast<DRAWITEMSTRUCT*>(lp)->hwndItem;
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
      child = reinterpret_cast<HWND>(lp);
      break;
    default:
      return false;
  }
  Control* c = FromHandle(child);
  // The WM_CTLCOLOR* messages form one contiguous range from WM_CTLCOLORMSGBOX to
  // WM_CTLCOLORSTATIC.
  const bool ctlColor = msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC;
  // When the sender is no control, or is this control itself, only colour requests are answered
  // here; everything else is left to the normal handling.
  if (!c || c == this) {
    if (ctlColor && child) {  // windows a control made itself take its colours
      result = reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<HDC>(wp), msg));
      return true;
    }
    return false;
  }
  switch (msg) {
    case WM_COMMAND:
      // The child gets the notification code from the high word of wParam.
      return c->OnCommand(HIWORD(wp), result);
    case WM_NOTIFY:
      return c->OnNotify(reinterpret_cast<NMHDR*>(lp), result);
    case WM_HSCROLL:
    case WM_VSCROLL:
      result = 0;
      // The scroll position is the signed high word of wParam.
      return c->OnScroll(LOWORD(wp), static_cast<short>(HIWORD(wp)));
    case WM_DRAWITEM:
      result = TRUE;
      return c->OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    default:
      result = reinterpret_cast<LRESULT>(c->OnCtlColor(reinterpret_cast<HDC>(wp), msg));
      return true;
  }
}

// OnMessage, then Reflect, get the first say. x and y are the signed coordinates of mouse
// messages, which go negative when the mouse is captured outside the window; they are only used by
// the mouse cases.
LRESULT Control::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (OnMessage(msg, wp, lp, result)) return result;
  if (Reflect(msg, wp, lp, result)) return result;
  const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
  switch (msg) {
    case WM_PAINT:
      // Only own-class windows paint here, with the control's font selected; subclassed system
      // controls keep their own painting.
      if (!original_) {
        PaintDc paint(hwnd_);
        Canvas canvas(paint.Get());
        ::SelectObject(paint.Get(), FontHandle());
        OnPaint(canvas, paint.Dirty());
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      if (!original_) return 1;  // OnPaint covers the whole area
      break;
    // Keeps the stored bounds in step with moves and sizes made outside SetBounds, skipping any
    // part the flags mark unchanged; the message then goes on to the default procedure.
    case WM_WINDOWPOSCHANGED: {
      auto* wpos = reinterpret_cast<WINDOWPOS*>(lp);
      if (!(wpos->flags & SWP_NOMOVE)) {
        left_ = wpos->x;
        top_ = wpos->y;
      }
      if (!(wpos->flags & SWP_NOSIZE)) {
        width_ = wpos->cx;
        height_ = wpos->cy;
      }
      break;
    }
    case WM_SIZE: {
      // The default procedure runs first; then come OnSize and the new layout of aligned children
      // for the new client size.
      LRESULT r = DefaultProc(msg, wp, lp);
      OnSize(LOWORD(lp), HIWORD(lp));
      AlignChildren();
      return r;
    }
    case WM_TIMER:
      OnTimer(wp);
      // For system controls the timer also goes on to the original procedure.
      if (!original_) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      MouseButton b = msg == WM_LBUTTONDOWN ? MouseButton::Left
                      : msg == WM_RBUTTONDOWN ? MouseButton::Right : MouseButton::Middle;
      // Click emulation for own-class controls: capturing the mouse on left down makes the
      // matching up arrive even outside the window.
      if (msg == WM_LBUTTONDOWN && !original_ && ClicksOnMouseUp()) {
        mouseDown_ = true;
        ::SetCapture(hwnd_);
      }
      if (onMouseDown) onMouseDown(this, b, MouseShiftState(wp), x, y);
      OnMouseDown(b, wp, x, y);
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      MouseButton b = msg == WM_LBUTTONUP ? MouseButton::Left
                      : msg == WM_RBUTTONUP ? MouseButton::Right : MouseButton::Middle;
      if (onMouseUp) onMouseUp(this, b, MouseShiftState(wp), x, y);
      OnMouseUp(b, wp, x, y);
      // Example: a press at (5,5) that is dragged to (-3,40) and released fails PtInRect, so no
      // Click fires.
      if (msg == WM_LBUTTONUP && mouseDown_) {
        mouseDown_ = false;
        if (::GetCapture() == hwnd_) ::ReleaseCapture();
        RECT r = ClientRect();
        POINT pt{x, y};
        if (::PtInRect(&r, pt)) Click();
      }
      break;
    }
    case WM_CAPTURECHANGED:
      // Losing capture abandons the pending click, so a later button up does not fire it.
      mouseDown_ = false;
      break;
    case WM_LBUTTONDBLCLK:
      // Windows turns the second press into WM_LBUTTONDBLCLK. OnDblClick runs first, then a mouse
      // down is reported with ssDouble added.
      if (!original_) {
        OnDblClick();
        if (onMouseDown) onMouseDown(this, MouseButton::Left, MouseShiftState(wp) | ssDouble, x, y);
        OnMouseDown(MouseButton::Left, wp, x, y);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (onMouseMove) onMouseMove(this, MouseShiftState(wp), x, y);
      OnMouseMove(wp, x, y);
      break;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      WORD key = WORD(wp);
      // The handler may rewrite key. OnKeyDown and the default procedure see the new key, and 0
      // ends processing.
      const KeyEvent& handler = msg == WM_KEYDOWN ? onKeyDown : onKeyUp;
      if (handler) handler(this, key, KeyboardShiftState());
      if (key == 0) return 0;
      if (msg == WM_KEYDOWN && OnKeyDown(key, lp)) return 0;
      return DefaultProc(msg, key, lp);
    }
    case WM_CHAR: {
      auto key = wchar_t(wp);
      if (onKeyPress) onKeyPress(this, key);
      // onKeyPress may rewrite or clear the character; a cleared or handled character never
      // reaches the default procedure.
      if (key == 0 || OnKeyPress(key)) return 0;
      return DefaultProc(msg, WPARAM(key), lp);
    }
    case WM_SETCURSOR:
      // Only over the client area. The screen-wide cursor, when set, wins over the control's own;
      // when both are crDefault the default procedure picks the cursor.
      if (LOWORD(lp) == HTCLIENT) {
        CursorId c = Screen().Cursor() != crDefault ? Screen().Cursor() : cursor_;
        if (c != crDefault) {
          ::SetCursor(Screen().CursorHandle(c));
          return TRUE;
        }
      }
      break;
  }
  return DefaultProc(msg, wp, lp);
}

void Control::OnPaint(Canvas& canvas, const RECT&) { canvas.FillRect(ClientRect(), GetColor()); }

void Control::OnDblClick() {
  if (onDblClick) onDblClick(this);
}

// Sets the DC's text and background colours and returns the brush Windows paints the background
// with.
HBRUSH Control::OnCtlColor(HDC dc, UINT) {
  ::SetTextColor(dc, ColorToRGB(GetFont().color));
  ::SetBkColor(dc, ColorToRGB(GetColor()));
  return ColorBrush();
}

HBRUSH Control::ColorBrush() {
  Color c = GetColor();
  // The brush is rebuilt only when the effective colour differs from the cached one, so a change
  // to an inherited colour is picked up on the next request.
  if (!brush_ || brushColor_ != c) {
    brush_.Reset(::CreateSolidBrush(ColorToRGB(c)));
    brushColor_ = c;
  }
  return brush_.Get();
}

// --- bounds -------------------------------------------------------------------

void Control::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // Without a window only the fields change; CreateHandle uses them later.
  if (hwnd_) ::SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Control::ClientRect() const {
  // Before the window exists, the client area is taken to be the full stored size.
  RECT r{0, 0, width_, height_};
  if (hwnd_) ::GetClientRect(hwnd_, &r);
  return r;
}
int Control::ClientWidth() const { return ClientRect().right; }
int Control::ClientHeight() const { return ClientRect().bottom; }

void Control::SetAlign(Align a) {
  align_ = a;
  if (parent_) parent_->AlignChildren();
}

// Lays out aligned, visible children in passes, in creation order within each pass. Top children
// stack downward, Bottom upward, Left rightward and Right leftward, each taking its slice off the
// remaining rectangle; Client children fill what is left. Example: a 300x200 client area with a
// Top child of height 30 and a Left child of width 50 puts Top at (0,0,300,30), Left at
// (0,30,50,170) and a Client child at (50,30,250,170).
void Control::AlignChildren() {
  if (!hwnd_) return;
  RECT r = ClientRect();
  AdjustClientRect(r);
  auto place = [](Control* c, int l, int t, int w, int h) {
    // Unchanged bounds are skipped, sparing the WM_SIZE and nested layout that SetBounds would
    // trigger.
    if (c->left_ != l || c->top_ != t || c->width_ != w || c->height_ != h) c->SetBounds(l, t, w, h);
  };
  for (Align pass : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
    for (Control* c : children_) {
      if (c->align_ != pass || !c->visible_) continue;
      switch (pass) {
        case Align::Top:
          place(c, r.left, r.top, r.right - r.left, c->height_);
          r.top += c->height_;
          break;
        case Align::Bottom:
          place(c, r.left, r.bottom - c->height_, r.right - r.left, c->height_);
          r.bottom -= c->height_;
          break;
        case Align::Left:
          place(c, r.left, r.top, c->width_, r.bottom - r.top);
          r.left += c->width_;
          break;
        case Align::Right:
          place(c, r.right - c->width_, r.top, c->width_, r.bottom - r.top);
          r.right -= c->width_;
          break;
        default:
          // Clamped at zero when the other slices use up more than the area.
          place(c, r.left, r.top, std::max(0L, r.right - r.left), std::max(0L, r.bottom - r.top));
          break;
      }
    }
  }
}

// --- state --------------------------------------------------------------------

void Control::SetVisible(bool v) {
  visible_ = v;
  if (hwnd_) ::ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
  // AlignChildren skips hidden children, so a change of visibility lays the siblings out again.
  if (parent_ && align_ != Align::None) parent_->AlignChildren();
}

bool Control::TabStop() const {
  // With a window, the style bit decides. Before it, an unset TabStop reads false even though
  // GetCreateParams may still add WS_TABSTOP.
  if (hwnd_) return (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_TABSTOP) != 0;
  return tabStop_.value_or(false);
}

void Control::SetTabStop(bool v) {
  tabStop_ = v;
  if (!hwnd_) return;
  LONG style = ::GetWindowLongW(hwnd_, GWL_STYLE);
  ::SetWindowLongW(hwnd_, GWL_STYLE, v ? (style | WS_TABSTOP) : (style & ~LONG(WS_TABSTOP)));
}

void Control::SetEnabled(bool v) {
  enabled_ = v;
  if (hwnd_) {
    ::EnableWindow(hwnd_, v);
    Invalidate();
  }
}

std::string Control::Caption() const {
  // Subclassed system controls may hold text the user typed, so it is read from the window;
  // own-class controls answer with caption_.
  if (hwnd_ && original_) {
    int n = ::GetWindowTextLengthW(hwnd_);
    // The buffer has room for the terminator and is then trimmed to the count actually copied.
    std::wstring w(n + 1, L'\0');
    n = ::GetWindowTextW(hwnd_, w.data(), n + 1);
    w.resize(n);
    return Narrow(w);
  }
  return caption_;
}

void Control::SetCaption(const std::string& text) {
  caption_ = text;
  if (hwnd_) {
    ::SetWindowTextW(hwnd_, Widen(text).c_str());
    Invalidate();
  }
}

void Control::SetHint(const std::string& hint) {
  hint_ = hint;
  UpdateTool();
}

bool Control::ShowHint() const {
  if (showHint_) return *showHint_;
  // Walks up the parents until one has ShowHint set; if none has, the answer is false.
  return parent_ ? parent_->ShowHint() : false;
}

void Control::SetShowHint(bool v) {
  showHint_ = v;
  UpdateTool();
  // Direct children that inherit ShowHint register their tool again, since their answer may have
  // changed.
  for (Control* c : children_)
    if (!c->showHint_) c->UpdateTool();
}

// Removes the control's tool first and adds it back only when there is a hint and ShowHint holds,
// so repeated calls never duplicate a tool. The tool is keyed by the control's window, and
// TTF_SUBCLASS lets the tooltip watch its mouse messages.
void Control::UpdateTool() {
  if (!hwnd_) return;
  // A form uses its own tooltip and any other control its form's; without a form or a tooltip
  // nothing happens.
  Form* form = dynamic_cast<Form*>(this);
  if (!form) form = OwnerForm();
  if (!form || !form->tooltip_) return;
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent_ && parent_->hwnd_ ? parent_->hwnd_ : hwnd_;
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  ::SendMessageW(form->tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  if (hint_.empty() || !ShowHint()) return;
  std::wstring text = Widen(hint_);
  ti.lpszText = text.data();
  ::SendMessageW(form->tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

Color Control::GetColor() const {
  // Inheritance is recursive, so a chain of ParentColor controls resolves to the nearest ancestor
  // with a colour of its own.
  if (parentColor_ && parent_) return parent_->GetColor();
  return color_;
}

void Control::SetColor(Color c) {
  color_ = c;
  parentColor_ = false;
  ColorChanged();
}

void Control::SetParentColor(bool v) {
  parentColor_ = v;
  ColorChanged();
}

void Control::ColorChanged() {
  Invalidate();
  // Only children that inherit the colour repaint, and recursively only their inheriting children.
  for (Control* c : children_)
    if (c->parentColor_) c->ColorChanged();
}

// Starts from the parent's effective font, or a default Font at the top, and overlays the fields
// marked in fontMask_. With the full mask and no parent, font_ is returned unchanged.
Font Control::GetFont() const {
  if (!parent_) {
    if (fontMask_ == Font::kAll) return font_;
    Font f;
    f.Merge(font_, fontMask_);
    return f;
  }
  Font f = parent_->GetFont();
  f.Merge(font_, fontMask_);
  return f;
}

void Control::SetFont(const gui::Font& f) {
  font_ = f;
  fontMask_ = Font::kAll;
  FontChanged();
}

void Control::SetParentFont(bool v) {
  if (v) fontMask_ = 0;
  FontChanged();
}

HFONT Control::FontHandle() const {
  // A fully inheriting control shares its parent's handle instead of making one.
  if (fontMask_ == 0 && parent_) return parent_->FontHandle();
  // Made on first request and cached until FontChanged resets it.
  if (!hfont_) hfont_ = GetFont().Make();
  return hfont_.Get();
}

void Control::FontChanged() {
  hfont_.Reset();
  if (hwnd_) ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
  Invalidate();
  // Every child is refreshed, since each child's font is built on its parent's.
  for (Control* c : children_) c->FontChanged();
}

void Control::Invalidate() {
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void Control::Repaint() {
  if (!hwnd_) return;
  ::InvalidateRect(hwnd_, nullptr, TRUE);
  ::UpdateWindow(hwnd_);
}

void Control::Update() {
  if (hwnd_) ::UpdateWindow(hwnd_);
}

bool Control::CanFocus() const {
  return hwnd_ && ::IsWindowVisible(hwnd_) && ::IsWindowEnabled(hwnd_);
}

void Control::SetFocus() {
  if (CanFocus()) ::SetFocus(hwnd_);
}

bool Control::Focused() const { return hwnd_ && ::GetFocus() == hwnd_; }

void Control::Click() {
  if (onClick) onClick(this);
}

// --- form file ----------------------------------------------------------------

bool Control::SetProperty(const std::string& name, const formfile::Value& v) {
  // Only fields are written here, because properties are applied before CreateHandle makes the
  // window.
  if (name == "Left") left_ = v.AsInt();
  else if (name == "Top") top_ = v.AsInt();
  else if (name == "Width") width_ = v.AsInt();
  else if (name == "Height") height_ = v.AsInt();
  else if (name == "Caption" || name == "Text") caption_ = v.AsString();
  else if (name == "Hint") hint_ = v.AsString();
  else if (name == "ShowHint") showHint_ = v.AsBool();
  else if (name == "ParentShowHint") {
    // True drops an own ShowHint so it is inherited again; false leaves it as it is.
    if (v.AsBool()) showHint_.reset();
  } else if (name == "Visible") visible_ = v.AsBool();
  else if (name == "Enabled") enabled_ = v.AsBool();
  else if (name == "Color") {
    color_ = v.AsColor();
    parentColor_ = false;
  } else if (name == "ParentColor") parentColor_ = v.AsBool();
  else if (name == "ParentFont") {
    if (v.AsBool()) fontMask_ = 0;
  } else if (name.compare(0, 5, "Font.") == 0) {
    // Returns the bit of the font field that was set, or 0 for an unknown name, which is reported
    // as not handled. The bit joins fontMask_, so only that field overrides the parent's font.
    unsigned field = font_.SetProperty(name.substr(5), v);
    if (!field) return false;
    fontMask_ |= field;
  } else if (name == "Cursor") {
    const std::string& id = v.AsIdent();
    auto it = std::find_if(std::begin(kCursorNames), std::end(kCursorNames),
                           [&](const CursorName& c) { return id == c.name; });
    // An unknown identifier raises EFormError carrying the value's line.
    if (it == std::end(kCursorNames)) throw EFormError("unknown cursor '" + id + "'", v.line);
    cursor_ = it->id;
  } else if (name == "Align") {
    const std::string& a = v.AsIdent();
    if (a == "alNone") align_ = Align::None;
    else if (a == "alTop") align_ = Align::Top;
    else if (a == "alBottom") align_ = Align::Bottom;
    else if (a == "alLeft") align_ = Align::Left;
    else if (a == "alRight") align_ = Align::Right;
    else if (a == "alClient") align_ = Align::Client;
    else throw EFormError("unknown alignment '" + a + "'", v.line);
  } else if (name == "TabOrder" || name == "HelpContext") {
    v.AsInt();  // accepted; the creation order is the tab order
  } else if (name == "TabStop") {
    tabStop_ = v.AsBool();
  } else if (name == "Ctl3D" || name == "ParentCtl3D") {
    // Accepted after the type check, with no effect.
    v.AsBool();
  } else {
    return Object::SetProperty(name, v);
  }
  return true;
}

bool Control::BindEvent(const std::string& event, const std::string& handler,
                        const HandlerTable& table, int line) {
  using Key = void(Object*, WORD&, ShiftState);
  using Mouse = void(Object*, MouseButton, ShiftState, int, int);
  // Each handler is looked up with the function type of its event field; other events go to
  // Object::BindEvent.
  if (event == "OnClick") onClick = table.Get<void(Object*)>(handler, event, line);
  else if (event == "OnDblClick") onDblClick = table.Get<void(Object*)>(handler, event, line);
  else if (event == "OnKeyDown") onKeyDown = table.Get<Key>(handler, event, line);
  else if (event == "OnKeyUp") onKeyUp = table.Get<Key>(handler, event, line);
  else if (event == "OnKeyPress") onKeyPress = table.Get<void(Object*, wchar_t&)>(handler, event, line);
  else if (event == "OnMouseDown") onMouseDown = table.Get<Mouse>(handler, event, line);
  else if (event == "OnMouseUp") onMouseUp = table.Get<Mouse>(handler, event, line);
  else if (event == "OnMouseMove") onMouseMove = table.Get<void(Object*, ShiftState, int, int)>(handler, event, line);
  else return Object::BindEvent(event, handler, table, line);
  return true;
}

}  // namespace gui
