// TProgressBar: the common progress bar.
#pragma once
#include "gui/control.h"

namespace gui {

// Holds the range and position itself, so they can be set before the window exists.
class ProgressBar : public Control {
 public:
  ProgressBar();
  const char* ClassName() const override { return "TProgressBar"; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int v);
  void SetMax(int v);
  // Clamped to Min..Max.
  void SetPosition(int v);
  // A negative delta moves backwards; the result is clamped like any SetPosition.
  void StepBy(int delta) { SetPosition(position_ + delta); }
  bool SetProperty(const std::string& name, const formfile::Value& value) override;

 protected:
  void GetCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  bool ClicksOnMouseUp() const override { return false; }

 private:
  // The defaults give the range 0..100, starting at 0.
  int min_ = 0, max_ = 100, position_ = 0;
};

}  // namespace gui
