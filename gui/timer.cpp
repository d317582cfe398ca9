/*
 * Runs a Win32 timer with id 1 on a hidden message window of its own; WM_TIMER there calls Tick,
 * which fires onTimer. Every change of Enabled, Interval or the handler goes through Update, which
 * kills and re-creates the timer.
 */
#include "gui/timer.h"

#include "gui/application.h"

namespace gui {

Timer::Timer() : window_(L"TrevalexTimer", [this](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return WindowMessage(hwnd, msg, wp, lp);
  }) {}

Timer::~Timer() {
  if (window_) ::KillTimer(window_.Handle(), 1);
}

LRESULT Timer::WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_TIMER) return ::DefWindowProcW(hwnd, msg, wp, lp);
  // Handler exceptions go to the application's handler instead of unwinding through the window
  // procedure.
  try {
    Tick();
  } catch (const std::exception& e) {
    App().HandleException(e);
  } catch (...) {
    App().HandleException(Exception("unexpected error"));
  }
  return 0;
}

void Timer::Update() {
  if (!window_) return;
  ::KillTimer(window_.Handle(), 1);
  // Re-creating the timer restarts the countdown; no timer runs with Interval 0 or with no onTimer
  // bound.
  if (enabled_ && interval_ > 0 && onTimer) ::SetTimer(window_.Handle(), 1, interval_, nullptr);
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
  // Checks Enabled again, so ticks sent directly while the timer is disabled do nothing.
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
