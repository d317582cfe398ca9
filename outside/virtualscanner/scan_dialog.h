// The data source's own small dialog: "Virtual Scanner" with Scan and
// Cancel. Modeless, on the application's thread and message loop. When the
// profile says so it answers itself after a delay, so that tests can run
// the user interface path without a user.
#pragma once

#include <windows.h>

#include <functional>

#include "outside/virtualscanner/profile.h"

namespace vscan {

class ScanDialog {
 public:
  static constexpr int kScanId = IDOK;
  static constexpr int kCancelId = IDCANCEL;

  // scan is true for Scan, false for Cancel or closing the window.
  using Handler = std::function<void(bool scan)>;

  ScanDialog() = default;
  ScanDialog(const ScanDialog&) = delete;
  ScanDialog& operator=(const ScanDialog&) = delete;
  ~ScanDialog() { Close(); }

  bool Open(HINSTANCE module, HWND parent, UIAnswer answer, int answerDelayMs, Handler handler);
  void Close();
  HWND Window() const { return window_; }
  // While pages are being handed over the Scan button is off.
  void SetScanning(bool scanning);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  Handler handler_;
  UIAnswer answer_ = UIAnswer::None;
};

}  // namespace vscan
