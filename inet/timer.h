// TmsTimer, a timer on a hidden window of its own, and TmsTimeCounter, a
// countdown of seconds on top of it that the sockets use for time-outs.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "inet/hiddenwindow.h"

namespace inet {

class TmsTimer {
 public:
  TmsTimer();
  virtual ~TmsTimer();
  TmsTimer(const TmsTimer&) = delete;
  TmsTimer& operator=(const TmsTimer&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);  // nothing happens when unchanged
  void SetOnTimer(std::function<void(TmsTimer*)> handler);  // always updates
  // Kills the system timer and starts it again when Interval is not 0,
  // the timer is enabled and a handler is set.
  void UpdateTimer();
  // Runs on each WM_TIMER; calls the handler.
  virtual void Timer();
  HWND Handle() const { return window_.Handle(); }

  unsigned Interval = 1000;

 private:
  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  std::function<void(TmsTimer*)> onTimer_;
  bool enabled_ = true;
  HiddenWindow window_;
};

// Stop only marks the counter idle; its window timer is switched off at
// the next tick, so operations that start and stop the counter many times
// a second do not pay for a system timer each time.
class TmsTimeCounter {
 public:
  TmsTimeCounter();
  // SecondsLeft := TimeOut and the countdown runs; TimedOut is left alone.
  void Start();
  void Stop();
  // SecondsLeft := TimeOut, TimedOut cleared, the countdown runs.
  void Reset();
  // Forgets a time-out (TimedOut false); the countdown is left as it is.
  void Clear() { timedOut_ = false; }
  // One second passed (ignored while the counter is stopped).
  void Tick();
  bool Running() const { return running_; }

  int TimeOut = 60;
  int SecondsLeft = 0;
  bool TimedOut() const { return timedOut_; }
  TmsTimer& Timer() { return timer_; }

 private:
  TmsTimer timer_;
  bool timedOut_ = false;
  bool running_ = false;
};

}  // namespace inet
