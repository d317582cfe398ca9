/*
 * Makes a hidden or message-only window whose class is registered on demand in the module holding
 * this code, and sends each message to a stored callback. The constructor puts the object pointer
 * in the window's user data only after CreateWindowExW returns, and the destructor clears it
 * before DestroyWindow, so creation and destruction messages reach DefWindowProc.
 */
#include "win/message_window.h"

#include <utility>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace win {

bool EnsureWindowClass(HINSTANCE module, const wchar_t* className, WNDPROC procedure, HCURSOR cursor,
                       HBRUSH background) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (::GetClassInfoExW(module, className, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = module;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.lpszClassName = className;
  // A thread registering the same name between lookup and this call makes registration fail with
  // this error, which still means the class exists.
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

MessageWindow::MessageWindow(const wchar_t* className, Procedure procedure, const MessageWindowOptions& options)
    : procedure_(std::move(procedure)) {
  // __ImageBase sits at the base of the module linking this code, so its address is that module's
  // handle, even inside a DLL.
  const HINSTANCE module = reinterpret_cast<HINSTANCE>(&__ImageBase);
  if (!EnsureWindowClass(module, className, &WindowProc)) return;
  hwnd_ = ::CreateWindowExW(options.exStyle, className, options.title, options.style, 0, 0, 0, 0, options.parent,
                            nullptr, module, nullptr);
  if (hwnd_) ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageWindow::~MessageWindow() {
  if (!hwnd_) return;
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  ::DestroyWindow(hwnd_);
}

LRESULT CALLBACK MessageWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // This is zero before the constructor stores the pointer and after the destructor clears it.
  auto* self = reinterpret_cast<MessageWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && self->procedure_) return self->procedure_(hwnd, msg, wp, lp);
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace win
