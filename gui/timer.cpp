#include "gui/timer.h"

#include "gui/application.h"

namespace gui {

namespace {
const wchar_t kTimerClass[] = L"TrevalexTimer";
}

Timer::Timer() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kTimerClass;
    ::RegisterClassExW(&wc);
    registered = true;
  }
  hwnd_ = ::CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            ::GetModuleHandleW(nullptr), nullptr);
  if (hwnd_) ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Timer::~Timer() {
  if (hwnd_) {
    ::KillTimer(hwnd_, 1);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

LRESULT CALLBACK Timer::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    if (auto* t = reinterpret_cast<Timer*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      try {
        t->Tick();
      } catch (const std::exception& e) {
        App().HandleException(e);
      } catch (...) {
        App().HandleException(Exception("unexpected error"));
      }
    }
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void Timer::Update() {
  if (!hwnd_) return;
  ::KillTimer(hwnd_, 1);
  if (enabled_ && interval_ > 0 && onTimer) ::SetTimer(hwnd_, 1, interval_, nullptr);
}

void Timer::SetEnabled(bool e) {
  enabled_ = e;
  Update();
}

void Timer::SetInterval(unsigned ms) {
  interval_ = ms;
  Update();
}

void Timer::Tick() {
  if (enabled_ && onTimer) onTimer(this);
}

bool Timer::SetProperty(const std::string& name, const formfile::Value& value) {
  if (name == "Enabled") SetEnabled(value.AsBool());
  else if (name == "Interval") {
    int ms = value.AsInt();
    if (ms < 0) throw EFormError("Interval cannot be negative", value.line);
    SetInterval(unsigned(ms));
  } else return Object::SetProperty(name, value);
  return true;
}

bool Timer::BindEvent(const std::string& event, const std::string& handler, const HandlerTable& table, int line) {
  if (event != "OnTimer") return Object::BindEvent(event, handler, table, line);
  onTimer = table.Get<void(Object*)>(handler, event, line);
  Update();
  return true;
}

}  // namespace gui
