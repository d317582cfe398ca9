// TLabel: static text. AutoSize fits the width (and height) to the text;
// WordWrap breaks lines at the control's width.
#pragma once
#include "gui/control.h"

namespace gui {

class Label : public Control {
 public:
  Label();
  const char* ClassName() const override { return "TLabel"; }
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment a);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; Invalidate(); }
  void SetCaption(const std::string& text) override;
  bool SetProperty(const std::string& name, const formfile::Value& value) override;

 protected:
  void OnPaint(Canvas& canvas, const RECT& dirty) override;
  void HandleCreated() override;
  void FontChanged() override;

 private:
  void AdjustSize();
  Alignment alignment_ = Alignment::LeftJustify;
  bool autoSize_ = true, wordWrap_ = false, transparent_ = false;
};

}  // namespace gui
