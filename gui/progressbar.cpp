/*
 * Keeps Min, Max and Position consistent, with Min at most Max and Position inside them. It
 * mirrors them to the common progress bar window when one exists, and HandleCreated pushes the
 * stored values to a new window.
 */
#include "gui/progressbar.h"

#include <commctrl.h>

namespace gui {

ProgressBar::ProgressBar() { SetBounds(0, 0, 150, 16); }

void ProgressBar::GetCreateParams(CreateParams& p) {
  Control::GetCreateParams(p);
  p.className = PROGRESS_CLASSW;
}

void ProgressBar::HandleCreated() {
  ::SendMessageW(Handle(), PBM_SETRANGE32, min_, max_);
  ::SendMessageW(Handle(), PBM_SETPOS, position_, 0);
}

void ProgressBar::SetMin(int v) {
  min_ = v;
  // Raising Min past Max drags Max along, and SetPosition re-clamps: with 0..100 at 50, SetMin(80)
  // gives 80..100 at 80.
  if (max_ < min_) max_ = min_;
  if (Handle()) ::SendMessageW(Handle(), PBM_SETRANGE32, min_, max_);
  SetPosition(position_);
}

void ProgressBar::SetMax(int v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  if (Handle()) ::SendMessageW(Handle(), PBM_SETRANGE32, min_, max_);
  SetPosition(position_);
}

void ProgressBar::SetPosition(int v) {
  position_ = v < min_ ? min_ : v > max_ ? max_ : v;
  if (Handle()) ::SendMessageW(Handle(), PBM_SETPOS, position_, 0);
}

bool ProgressBar::SetProperty(const std::string& name, const formfile::Value& v) {
  if (name == "Min") min_ = v.AsInt();
  else if (name == "Max") max_ = v.AsInt();
  else if (name == "Position") position_ = v.AsInt();
  else if (name == "Step") v.AsInt();
  else if (name == "Smooth") v.AsBool();
  else if (name == "Orientation") v.AsIdent();
  else return Control::SetProperty(name, v);
  // Clamping after each property makes order matter: Position = 150 read before Max = 200 is cut
  // to 100 and stays there.
  if (max_ < min_) max_ = min_;
  position_ = position_ < min_ ? min_ : position_ > max_ ? max_ : position_;
  return true;
}

}  // namespace gui
