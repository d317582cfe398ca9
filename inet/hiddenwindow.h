// A hidden message-only window whose messages go to one handler: the
// notification window of a socket and the window of a TmsTimer.
#pragma once

#include <windows.h>

#include <functional>

namespace inet {

class HiddenWindow {
 public:
  using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
  explicit HiddenWindow(Handler handler);
  ~HiddenWindow();
  HiddenWindow(const HiddenWindow&) = delete;
  HiddenWindow& operator=(const HiddenWindow&) = delete;
  HWND Handle() const { return hwnd_; }

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  Handler handler_;
  HWND hwnd_ = nullptr;
};

}  // namespace inet
