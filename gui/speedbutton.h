// TSpeedButton: a flat button that can stay down. Buttons of one parent
// with the same GroupIndex (not 0) work as a group: at most one is down;
// with AllowAllUp false one always stays down once one was.
#pragma once
#include "gui/control.h"

namespace gui {

class SpeedButton : public Control {
 public:
  SpeedButton();
  const char* ClassName() const override { return "TSpeedButton"; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int g) { groupIndex_ = g; }
  bool Down() const { return down_; }
  // Putting one down raises the others of its group. Ignored with GroupIndex 0.
  void SetDown(bool d);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  bool Flat() const { return flat_; }
  gui::Bitmap& Glyph() { return glyph_; }
  // A click: puts the button down (or up, in an AllowAllUp group), fires onClick.
  void Click() override;
  bool SetProperty(const std::string& name, const formfile::Value& value) override;

 protected:
  void OnPaint(Canvas& canvas, const RECT& dirty) override;
  void OnMouseDown(MouseButton b, WPARAM keys, int x, int y) override;
  void OnMouseUp(MouseButton b, WPARAM keys, int x, int y) override;

 private:
  int groupIndex_ = 0;
  bool down_ = false, allowAllUp_ = false, flat_ = false, pressed_ = false;
  gui::Bitmap glyph_;
};

}  // namespace gui
