// TPanel: a coloured container with bevels and a centred caption.
#pragma once
#include "gui/control.h"

namespace gui {

enum class Bevel { None, Lowered, Raised };

// Stores its look itself and draws everything in OnPaint.
class Panel : public Control {
 public:
  Panel();
  const char* ClassName() const override { return "TPanel"; }
  Bevel BevelOuter() const { return bevelOuter_; }
  // Each setter invalidates so the new bevel, width or alignment shows on the next paint.
  void SetBevelOuter(Bevel b) { bevelOuter_ = b; Invalidate(); }
  Bevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(Bevel b) { bevelInner_ = b; Invalidate(); }
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int w) { bevelWidth_ = w; Invalidate(); }
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment a) { alignment_ = a; Invalidate(); }
  bool SetProperty(const std::string& name, const formfile::Value& value) override;

 protected:
  void OnPaint(Canvas& canvas, const RECT& dirty) override;

 private:
  // The defaults give a single raised outer bevel, 1 pixel wide, and no inner bevel.
  Bevel bevelOuter_ = Bevel::Raised, bevelInner_ = Bevel::None;
  // borderWidth_ is the gap between the outer and inner bevels; only a form file's BorderWidth
  // sets it.
  int bevelWidth_ = 1, borderWidth_ = 0;
  Alignment alignment_ = Alignment::Center;
};

}  // namespace gui
