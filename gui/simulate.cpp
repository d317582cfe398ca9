/*
 * Sends the message sequences of user actions straight to a control's window, synchronously;
 * controls without a window are skipped.
 */
#include "gui/simulate.h"

#include "gui/bitbtn.h"
#include "gui/checkbox.h"
#include "gui/control.h"
#include "gui/text.h"
#include "gui/timer.h"

namespace gui {

void SimulateClick(Control& control) {
  HWND h = control.Handle();
  if (!h) return;
  // These two are native buttons, so BM_CLICK drives their own click handling.
  if (dynamic_cast<BitBtn*>(&control) || dynamic_cast<CheckBox*>(&control)) {
    ::SendMessageW(h, BM_CLICK, 0, 0);
    return;
  }
  RECT r;
  ::GetClientRect(h, &r);
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(h, WM_LBUTTONUP, 0, at);
}

void SimulateDblClick(Control& control) {
  HWND h = control.Handle();
  if (!h) return;
  RECT r;
  ::GetClientRect(h, &r);
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(h, WM_LBUTTONUP, 0, at);
  ::SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::SendMessageW(h, WM_LBUTTONUP, 0, at);
}

void SimulateTyping(HWND edit, const std::string& text) {
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Widen(text).c_str()));
}

void SimulateTick(Timer& timer) {
  // Id 1 is the timer id that Timer sets.
  if (timer.Handle()) ::SendMessageW(timer.Handle(), WM_TIMER, 1, 0);
}

}  // namespace gui
