// TSpinEdit: an integer edit box with up/down arrows. While MaxValue differs
// from MinValue, Value is kept within them. The box takes digits only, and
// a minus sign while the range holds negatives; the Up and Down keys step
// the value as the arrows do. A text that is no integer reads as the
// fallback value (MinValue until set), and leaving the box shows the value
// the text reads as. onChange fires when the text changes.
#pragma once
#include <optional>

#include "gui/control.h"

namespace gui {

class SpinEdit : public Control {
 public:
  SpinEdit();
  ~SpinEdit() override;
  const char* ClassName() const override { return "TSpinEdit"; }
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  void SetMinValue(int v);
  void SetMaxValue(int v);
  int Value() const;
  void SetValue(int v);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n);
  // What a text that is no integer reads as (kept within the range).
  int FallbackValue() const { return fallback_.value_or(min_); }
  void SetFallbackValue(int v) { fallback_ = v; }
  int Increment() const { return increment_; }
  void SetIncrement(int n) { increment_ = n; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool r);
  HWND EditHandle() const { return edit_; }
  NotifyEvent onChange;
  bool SetProperty(const std::string& name, const formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const HandlerTable& table, int line) override;

 protected:
  void HandleCreated() override;
  void OnSize(int width, int height) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  void FontChanged() override;
  void ColorChanged() override;
  void OnPaint(Canvas& canvas, const RECT& dirty) override {}

 private:
  static LRESULT CALLBACK EditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
  int Clamp(int v) const;
  // A typed character the box takes (control characters always).
  bool Takes(wchar_t key) const;
  void Step(int delta);
  HWND edit_ = nullptr, updown_ = nullptr;
  int min_ = 0, max_ = 0, value_ = 0, maxLength_ = 0, increment_ = 1;
  std::optional<int> fallback_;
  bool readOnly_ = false;
};

}  // namespace gui
