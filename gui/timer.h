// TTimer: fires onTimer every Interval milliseconds while Enabled, on the
// GUI thread (a window-message timer of a hidden window of its own).
#pragma once
#include <windows.h>

#include "gui/object.h"
#include "win/message_window.h"

namespace gui {

class Timer : public Object {
 public:
  Timer();
  ~Timer() override;
  const char* ClassName() const override { return "TTimer"; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  // The hidden window that receives WM_TIMER (tests send ticks to it).
  HWND Handle() const { return window_.Handle(); }
  // One tick: fires onTimer.
  void Tick();
  NotifyEvent onTimer;
  bool SetProperty(const std::string& name, const formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const HandlerTable& table, int line) override;

 private:
  LRESULT WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void Update();
  win::MessageWindow window_;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};

}  // namespace gui
