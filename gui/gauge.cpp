/*
 * Keeps a progress value clamped between a minimum and a maximum and paints it as a filled bar
 * whose width is the percentage done. The public setters re-clamp progress whenever the range
 * moves, and they repaint only when the progress actually changes. Form-file properties are stored
 * directly and then clamped once per property. When ShowText is on, the percentage is drawn twice:
 * once over the whole client area and once clipped to the bar, so the text contrasts with whatever
 * lies behind it.
 */
#include "gui/gauge.h"

#include <string>

namespace gui {

Gauge::Gauge() { SetBounds(0, 0, 100, 100); }

void Gauge::SetMinValue(int v) {
  min_ = v;
  // A new minimum above the maximum drags the maximum up with it: min 150 with max 100 gives a
  // range of 150..150.
  if (max_ < min_) max_ = min_;
  // Re-applies the current progress so that it falls inside the new range.
  SetProgress(progress_);
}

void Gauge::SetMaxValue(int v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  SetProgress(progress_);
}

void Gauge::SetProgress(int v) {
  if (v < min_) v = min_;
  if (v > max_) v = max_;
  // A value that clamps to the current progress causes no repaint.
  if (v == progress_) return;
  progress_ = v;
  Invalidate();
}

int Gauge::PercentDone() const {
  if (max_ == min_) return 0;
  // 64-bit arithmetic keeps wide ranges from overflowing. For example, min 0, max 200 and progress
  // 50 gives 50*100/200 = 25.
  return int((int64_t(progress_) - min_) * 100 / (int64_t(max_) - min_));
}

void Gauge::OnPaint(Canvas& canvas, const RECT&) {
  RECT r = ClientRect();
  canvas.FillRect(r, backColor_);
  RECT bar = r;
  // For example, a client width of 200 at 25% gives a bar 50 pixels wide.
  bar.right = r.left + int(int64_t(r.right - r.left) * PercentDone() / 100);
  canvas.FillRect(bar, foreColor_);
  canvas.FrameRect(r, clBlack);
  if (!showText_) return;
  std::string text = std::to_string(PercentDone()) + "%";
  canvas.SetBrushColor(clNone);
  // The text shows in the back colour over the bar and the fore colour beside it.
  ::SetTextColor(canvas.Handle(), ColorToRGB(foreColor_));
  canvas.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The second pass is clipped to the bar rectangle. The clip is cleared and the region deleted
  // right after.
  HRGN clip = ::CreateRectRgnIndirect(&bar);
  ::SelectClipRgn(canvas.Handle(), clip);
  ::SetTextColor(canvas.Handle(), ColorToRGB(backColor_));
  canvas.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SelectClipRgn(canvas.Handle(), nullptr);
  ::DeleteObject(clip);
}

bool Gauge::SetProperty(const std::string& name, const formfile::Value& v) {
  // Values are stored without a repaint. Because clamping runs after every single property, order
  // matters: Progress 150 read before MaxValue 200 is clamped to the default maximum of 100 and
  // stays 100.
  if (name == "MinValue") min_ = v.AsInt();
  else if (name == "MaxValue") max_ = v.AsInt();
  else if (name == "Progress") progress_ = v.AsInt();
  else if (name == "ShowText") showText_ = v.AsBool();
  else if (name == "ForeColor") foreColor_ = v.AsColor();
  else if (name == "BackColor") backColor_ = v.AsColor();
  else if (name == "Kind" || name == "BorderStyle") v.AsIdent();
  else return Control::SetProperty(name, v);
  if (max_ < min_) max_ = min_;
  progress_ = progress_ < min_ ? min_ : progress_ > max_ ? max_ : progress_;
  return true;
}

}  // namespace gui
