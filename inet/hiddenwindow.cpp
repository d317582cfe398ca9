#include "inet/hiddenwindow.h"

#include "inet/errors.h"

namespace inet {

namespace {

const char kClassName[] = "TrevalexInetHiddenWindow";

void RegisterClassOnce() {
  static bool registered = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)registered;
}

}  // namespace

HiddenWindow::HiddenWindow(Handler handler) : handler_(std::move(handler)) {
  RegisterClassOnce();
  hwnd_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
  if (!hwnd_) throw EmsError("Cannot create a hidden window");
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WndProc));
}

HiddenWindow::~HiddenWindow() {
  if (hwnd_) {
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

LRESULT CALLBACK HiddenWindow::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<HiddenWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self && self->handler_) return self->handler_(hwnd, msg, wp, lp);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace inet
