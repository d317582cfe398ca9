/*
 * Builds and runs a small modeless popup with Scan and Cancel buttons, and reports a click, a
 * close or a timed self-answer through one handler. Open registers the class, stores the handler
 * and points the window's user data at the object, so the static Proc can route messages to
 * OnMessage. Close clears that user data before destroying the window, so messages sent during
 * teardown go to DefWindowProcW, and then drops the handler. SetScanning turns Scan off, and
 * OnMessage checks that before passing a Scan click on.
 */
#include "outside/virtualscanner/scan_dialog.h"

#include "win/message_window.h"

namespace vscan {
namespace {

constexpr wchar_t kClassName[] = L"VirtualScannerDialog";
constexpr UINT_PTR kAnswerTimer = 1;

}  // namespace

bool ScanDialog::Open(HINSTANCE module, HWND parent, UIAnswer answer, int answerDelayMs, Handler handler) {
  // Reopening first tears down any earlier window and handler, so at most one dialog exists per
  // object.
  Close();
  if (!win::EnsureWindowClass(module, kClassName, &ScanDialog::Proc, LoadCursor(nullptr, IDC_ARROW),
                              reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) {
    return false;
  }
  handler_ = std::move(handler);
  answer_ = answer;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  // The client area is 300 by 110; AdjustWindowRectEx grows it to the outer size once the caption
  // and frame are added.
  RECT r = {0, 0, 300, 110};
  AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
  window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, L"Virtual Scanner", style, CW_USEDEFAULT,
                            CW_USEDEFAULT, r.right - r.left, r.bottom - r.top,
                            IsWindow(parent) ? parent : nullptr, nullptr, module, nullptr);
  if (window_ == nullptr) return false;
  // The user data is set only after creation, so messages sent during CreateWindowExW find null in
  // Proc and go to DefWindowProcW.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  auto child = [&](const char* cls, const char* text, DWORD st, int x, int y, int w, int h, int id) {
    HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | st, x, y, w, h, window_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module, nullptr);
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  };
  // The label takes id -1 because nothing looks it up.
  child("STATIC", "Place the page on the glass and press Scan.", SS_LEFT, 12, 12, 276, 36, -1);
  child("BUTTON", "Scan", BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 70, 84, 26, kScanId);
  child("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 204, 70, 84, 26, kCancelId);
  // The timer is started only for an automatic answer, with the profile's delay in milliseconds.
  if (answer_ != UIAnswer::None) SetTimer(window_, kAnswerTimer, static_cast<UINT>(answerDelayMs), nullptr);
  return true;
}

void ScanDialog::Close() {
  if (window_ != nullptr) {
    HWND w = window_;
    window_ = nullptr;
    SetWindowLongPtrW(w, GWLP_USERDATA, 0);
    DestroyWindow(w);
  }
  handler_ = nullptr;
}

void ScanDialog::SetScanning(bool scanning) {
  if (window_ != nullptr) EnableWindow(GetDlgItem(window_, kScanId), !scanning);
}

LRESULT CALLBACK ScanDialog::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<ScanDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->OnMessage(msg, wp, lp);
}

LRESULT ScanDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kAnswerTimer) {
        // The timer is killed at its first tick, so each Open answers at most once.
        KillTimer(window_, kAnswerTimer);
        const int id = answer_ == UIAnswer::Scan ? kScanId : kCancelId;
        // The click is posted rather than handled here, so it takes the same WM_COMMAND path as a
        // real click, including the check on a disabled Scan button.
        PostMessageA(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window_, id)));
      }
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if ((id == kScanId || id == kCancelId) && handler_) {
        if (id == kScanId && !IsWindowEnabled(GetDlgItem(window_, kScanId))) return 0;
        Handler h = handler_;  // the handler may close the dialog
        h(id == kScanId);
      }
      return 0;
    }
    case WM_CLOSE:
      // Closing is reported as Cancel and returns 0 without DefWindowProcW, so the window stays
      // until the handler's owner calls Close.
      if (handler_) {
        Handler h = handler_;
        h(false);
      }
      return 0;
    default:
      return DefWindowProcW(window_, msg, wp, lp);
  }
}

}  // namespace vscan
