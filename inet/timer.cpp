/*
 * Fires a Windows timer on a hidden window of its own and counts seconds down on top of it. Each
 * WM_TIMER reaches WindowProc, then Timer, then the handler, and exceptions from the handler go to
 * HandleException. UpdateTimer runs on every change of the enabled flag or the handler.
 * TmsTimeCounter lowers SecondsLeft on each tick, and its Stop only clears running_; the tick
 * after that switches the timer off.
 */
#include "inet/timer.h"

#include "inet/errors.h"
#include "inet/messagepump.h"

namespace inet {

TmsTimer::TmsTimer()
    : window_([this](HWND h, UINT m, WPARAM w, LPARAM l) { return WindowProc(h, m, w, l); }) {}

TmsTimer::~TmsTimer() { KillTimer(window_.Handle(), 1); }

void TmsTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TmsTimer::SetOnTimer(std::function<void(TmsTimer*)> handler) {
  onTimer_ = std::move(handler);
  UpdateTimer();
}

void TmsTimer::UpdateTimer() {
  // Killing the timer first makes each call restart the count from zero, and covers the case where
  // the timer must now stay off.
  KillTimer(window_.Handle(), 1);
  if (Interval != 0 && enabled_ && onTimer_) {
    if (!SetTimer(window_.Handle(), 1, Interval, nullptr)) throw EmsError("Not enough timers");
  }
}

void TmsTimer::Timer() {
  if (onTimer_) onTimer_(this);
}

LRESULT TmsTimer::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_TIMER) return DefWindowProcA(hwnd, msg, wp, lp);
  try {
    Timer();
  } catch (const std::exception& e) {
    HandleException(e);
  }
  return 0;
}

TmsTimeCounter::TmsTimeCounter() {
  // Disabling comes first: enabled_ starts true, so SetOnTimer would otherwise start a system
  // timer in the constructor.
  timer_.SetEnabled(false);
  timer_.SetOnTimer([this](TmsTimer*) { Tick(); });
}

void TmsTimeCounter::Start() {
  SecondsLeft = TimeOut;
  running_ = true;
  timer_.SetEnabled(true);
}

void TmsTimeCounter::Stop() { running_ = false; }

void TmsTimeCounter::Reset() {
  SecondsLeft = TimeOut;
  timedOut_ = false;
  running_ = true;
  timer_.SetEnabled(true);
}

void TmsTimeCounter::Tick() {
  if (!running_) {
    timer_.SetEnabled(false);
    return;
  }
  // The counter keeps running past the time-out. With TimeOut 60, the 60th tick brings SecondsLeft
  // to 0 and sets timedOut_; later ticks go negative.
  if (--SecondsLeft <= 0) timedOut_ = true;
}

}  // namespace inet
