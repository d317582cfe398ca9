// TImage: shows a picture, from a bitmap resource (form file:
// Picture.Data = 'RESOURCENAME') or a file, at its size, centred or
// stretched.
#pragma once
#include "gui/control.h"

namespace gui {

class Image : public Control {
 public:
  Image();
  const char* ClassName() const override { return "TImage"; }
  gui::Picture& Picture() { return picture_; }
  // Call after changing the picture.
  void PictureChanged();
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; Invalidate(); }
  bool Center() const { return center_; }
  void SetCenter(bool v) { center_ = v; Invalidate(); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; PictureChanged(); }
  bool SetProperty(const std::string& name, const formfile::Value& value) override;

 protected:
  void OnPaint(Canvas& canvas, const RECT& dirty) override;

 private:
  gui::Picture picture_;
  bool stretch_ = false, center_ = false, autoSize_ = false, transparent_ = false;
};

}  // namespace gui
