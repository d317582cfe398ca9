#include "gui/groupbox.h"

namespace gui {

GroupBox::GroupBox() { SetBounds(0, 0, 185, 105); }

void GroupBox::GetCreateParams(CreateParams& p) {
  Control::GetCreateParams(p);
  p.className = L"BUTTON";
  p.style |= BS_GROUPBOX;
  p.exStyle |= WS_EX_CONTROLPARENT;
}

bool GroupBox::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg == WM_ERASEBKGND) {  // the frame leaves its inside to us
    RECT r;
    ::GetClientRect(Handle(), &r);
    ::FillRect(reinterpret_cast<HDC>(wp), &r, ColorBrush());
    result = 1;
    return true;
  }
  if (msg == WM_NCHITTEST) {  // a group box is transparent to the mouse; we want its clicks
    result = HTCLIENT;
    return true;
  }
  return false;
}

}  // namespace gui
