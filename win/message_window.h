// A window no one sees that hands its messages to a callback: the target
// of timers, socket notifications and posted messages, or the owner of a
// dialog. Its class belongs to the module this code is linked into (the
// program, or a DLL such as the scanner library) and is registered on first
// use, once per name, and again after someone unregistered it.
#pragma once
#include <windows.h>

#include <functional>

namespace win {

// Registers a window class of `module` once: true when it exists after the
// call (registered now, earlier, or by another thread in between). Every
// window class outside the GUI library is registered through here.
bool EnsureWindowClass(HINSTANCE module, const wchar_t* className, WNDPROC procedure, HCURSOR cursor = nullptr,
                       HBRUSH background = nullptr);

struct MessageWindowOptions {
  // HWND_MESSAGE: a message-only window. nullptr: a hidden top-level window,
  // which also gets what is broadcast (WM_QUERYENDSESSION) and can own a
  // dialog.
  HWND parent = HWND_MESSAGE;
  DWORD style = 0;
  DWORD exStyle = 0;
  const wchar_t* title = L"";

  static MessageWindowOptions Hidden(DWORD style, DWORD exStyle = 0, const wchar_t* title = L"") {
    MessageWindowOptions o;
    o.parent = nullptr;
    o.style = style;
    o.exStyle = exStyle;
    o.title = title;
    return o;
  }
};

class MessageWindow {
 public:
  // Gets every message once the window exists and until it goes (those
  // of its creation and destruction get DefWindowProc); it answers them,
  // calling DefWindowProc itself for what it leaves alone. No procedure:
  // DefWindowProc answers all.
  using Procedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

  // Handle() is null when the window could not be made.
  MessageWindow(const wchar_t* className, Procedure procedure,
                const MessageWindowOptions& options = MessageWindowOptions());
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  explicit operator bool() const { return hwnd_ != nullptr; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  Procedure procedure_;
  HWND hwnd_ = nullptr;
};

}  // namespace win
