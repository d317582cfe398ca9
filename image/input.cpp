// TPMultiImage and the user's keys and mouse: clipboard shortcuts, and
// the mouse in one of three ways: annotation editing (forwarded to the
// annotation library), a rubber band with the control's proportions, or
// grab-hand panning of a picture larger than the control.
#include <cmath>

#include "gui/screen.h"
#include "image/multiimage.h"
#include "image/viewlayout.h"

namespace image {

// --- keys ---------------------------------------------------------------------------

bool TPMultiImage::OnKeyDown(WPARAM vk, LPARAM) {
  const gui::ShiftState shift = gui::KeyboardShiftState();
  // Shift is checked before Ctrl, so Ctrl+Shift+Insert pastes. Returning false leaves other keys
  // to the default handling.
  if (vk == VK_INSERT && (shift & gui::ssShift)) {
    PasteFromClipboard();
  } else if (vk == VK_INSERT && (shift & gui::ssCtrl)) {
    CopyToClipboard();
  } else if (vk == VK_DELETE && (shift & gui::ssShift)) {
    CutToClipboard();
  } else {
    return false;
  }
  return true;
}

bool TPMultiImage::OnKeyPress(wchar_t key) {
  // These are the control characters that Ctrl+C, Ctrl+V and Ctrl+X produce as characters.
  switch (key) {
    case 3: CopyToClipboard(); return true;     // Ctrl+C
    case 22: PasteFromClipboard(); return true;  // Ctrl+V
    case 24: CutToClipboard(); return true;      // Ctrl+X
    default: return false;
  }
}

// --- mouse ----------------------------------------------------------------------------

namespace {
// Same values as the Windows messages WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN
// and WM_RBUTTONUP, which is how MouseMon receives them.
constexpr uint32_t kMouseMove = 512, kLeftDown = 513, kLeftUp = 514, kRightDown = 516, kRightUp = 517;
}  // namespace

bool TPMultiImage::PictureLargerThanControl() const {
  // Compares the zoomed and floored size, e.g. 300 pixels at zoom 1.5 is 450, larger than a
  // 400-wide control.
  return std::floor(picture_.Width() * ZoomFactor) > Width() || std::floor(picture_.Height() * ZoomFactor) > Height();
}

void TPMultiImage::SetGrabHandCursor(gui::CursorId v) {
  if (v == grabHandCursor_) return;
  grabHandCursor_ = v;
  // The new id is bound to the grab cursor only once that cursor exists.
  if (grabCursor_) gui::Screen().SetCursorHandle(v, grabCursor_);
}

void TPMultiImage::DrawRubberBand() {
  if (!HandleAllocated()) return;
  gui::WindowDc dc(Handle());
  // Because R2_NOT inverts, drawing the same outline twice restores the screen. OnMouseMove relies
  // on this to erase the old band.
  const int oldRop = ::SetROP2(dc.Get(), R2_NOT);  // each pixel under the pen inverted
  gui::SelectGuard pen(dc.Get(), ::GetStockObject(BLACK_PEN));
  // Five points close the rectangle back at its start corner.
  const POINT outline[5] = {{input_.x0, input_.y0}, {input_.x0, input_.y1}, {input_.x1, input_.y1},
                            {input_.x1, input_.y0}, {input_.x0, input_.y0}};
  ::Polyline(dc.Get(), outline, 5);
  ::SetROP2(dc.Get(), oldRop);
}

void TPMultiImage::EndPan() {
  if (!input_.panning) return;
  input_.panning = false;
  // Only what the pan's start saved goes back, and only once.
  SetCursor(input_.savedCursor);
  if (input_.savedSystemCursor) ::SetCursor(input_.savedSystemCursor);
  input_.savedCursor = gui::crDefault;
  input_.savedSystemCursor = nullptr;
}

void TPMultiImage::OnMouseDown(gui::MouseButton button, WPARAM keys, int x, int y) {
  // Metafile pictures take no mouse input at all.
  if (picture_.Kind() == GraphicKind::Metafile) return;
  if (editAnnotat_) {
    if (anno_.MouseMon)
      anno_.MouseMon(this, button == gui::MouseButton::Right ? kRightDown : kLeftDown, 0, view::PackPoint(x, y));
    return;
  }
  input_.rightBand = input_.leftBand = false;
  if (AllowRubberBand) {
    if (button == gui::MouseButton::Right && RubberBandBtn == gui::MouseButton::Right) input_.rightBand = true;
    else if (button == gui::MouseButton::Left && RubberBandBtn == gui::MouseButton::Left) input_.leftBand = true;
    else return;
    // Both corners start at the click, so the first move erases an empty outline.
    input_.x0 = input_.x1 = x;
    input_.y0 = input_.y1 = y;
    return;
  }
  if (button != gui::MouseButton::Left) return;
  // The press point is stored even when no pan starts, so a later move measures from here.
  input_.panX = x;
  input_.panY = y;
  if (picture_.Empty() || stretch_ || input_.panning || !PictureLargerThanControl()) return;
  input_.panning = true;
  input_.savedCursor = Cursor();
  SetCursor(grabHandCursor_);
  // ::SetCursor returns the previous system cursor, which EndPan puts back.
  input_.savedSystemCursor = grabCursor_ ? ::SetCursor(grabCursor_) : nullptr;
}

void TPMultiImage::OnMouseMove(WPARAM keys, int x, int y) {
  if (picture_.Kind() == GraphicKind::Metafile) return;
  if (editAnnotat_) {
    if (anno_.MouseMon) anno_.MouseMon(this, kMouseMove, 0, view::PackPoint(x, y));
    return;
  }
  const bool bars = !stretch_ && !stretchRatio_ && scrolling_ && showScrollbars_ && !picture_.Empty() &&
                    PictureLargerThanControl();
  // While scroll bars show, their width is passed to PanScroll as an allowance.
  const int allowance = bars ? scrollbarWidth_ : 0;
  if (AllowRubberBand) {
    if (!input_.rightBand && !input_.leftBand) return;
    DrawRubberBand();  // away with the old outline
    const view::Point corner = view::RubberBandCorner({input_.x0, input_.y0}, {x, y}, {Width(), Height()});
    input_.x1 = corner.x;
    input_.y1 = corner.y;
    DrawRubberBand();
    return;
  }
  if (!input_.panning) return;
  // The offsets are the previous position minus the new one, e.g. a drag from x 100 to x 90 gives
  // dx 10.
  const int dx = input_.panX - x, dy = input_.panY - y;
  input_.panX = x;
  input_.panY = y;
  const view::Point scroll = view::PanScroll({picture_.Width(), picture_.Height()}, {Width(), Height()}, ZoomFactor,
                                             allowance, {ScrollX, ScrollY}, dx, dy);
  ScrollX = scroll.x;
  ScrollY = scroll.y;
  Repaint();
}

void TPMultiImage::OnMouseUp(gui::MouseButton button, WPARAM keys, int x, int y) {
  // A pan ends with its button whatever the mode has become meanwhile.
  if (button == gui::MouseButton::Left && input_.panning) {
    input_.panX = x;
    input_.panY = y;
    EndPan();
  }
  if (editAnnotat_) {
    if (anno_.MouseMon)
      anno_.MouseMon(this, button == gui::MouseButton::Left ? kLeftUp : kRightUp, 0, view::PackPoint(x, y));
    return;
  }
  if (AllowRubberBand) {
    // The flag belongs to the released button. Any other button, or a button that started no band,
    // is ignored.
    bool* flag = button == gui::MouseButton::Right ? &input_.rightBand
                 : button == gui::MouseButton::Left ? &input_.leftBand : nullptr;
    if (!flag || !*flag) return;
    // The outline is erased and the flag cleared before onRubberband runs, so the handler sees no
    // band on screen.
    DrawRubberBand();
    *flag = false;
    if (onRubberband)
      onRubberband(this, button, gui::MouseShiftState(keys), input_.x0, input_.y0, input_.x1, input_.y1);
    return;
  }
  if (button == gui::MouseButton::Left) {
    input_.panX = x;
    input_.panY = y;
  }
}

}  // namespace image
