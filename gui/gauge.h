// TGauge: a bar showing Progress between MinValue and MaxValue, with the
// percentage as text.
#pragma once
#include "gui/control.h"

namespace gui {

class Gauge : public Control {
 public:
  Gauge();
  const char* ClassName() const override { return "TGauge"; }
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Progress() const { return progress_; }
  void SetMinValue(int v);
  void SetMaxValue(int v);
  // Clamped to MinValue..MaxValue.
  void SetProgress(int v);
  // 0..100 (0 when MaxValue equals MinValue).
  int PercentDone() const;
  bool ShowText() const { return showText_; }
  void SetShowText(bool v) { showText_ = v; Invalidate(); }
  Color ForeColor() const { return foreColor_; }
  void SetForeColor(Color c) { foreColor_ = c; Invalidate(); }
  Color BackColor() const { return backColor_; }
  void SetBackColor(Color c) { backColor_ = c; Invalidate(); }
  bool SetProperty(const std::string& name, const formfile::Value& value) override;

 protected:
  void OnPaint(Canvas& canvas, const RECT& dirty) override;

 private:
  int min_ = 0, max_ = 100, progress_ = 0;
  bool showText_ = true;
  Color foreColor_ = clBlack, backColor_ = clWhite;
};

}  // namespace gui
