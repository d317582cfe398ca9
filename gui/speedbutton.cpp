/*
 * An owner-drawn button whose down state is coordinated among siblings: SetDown, Click and
 * SetAllowAllUp scan the parent's children for SpeedButtons with the same nonzero GroupIndex.
 * pressed_ tracks a held left button and down_ the latched state, and OnPaint draws the button
 * sunk for either.
 */
#include "gui/speedbutton.h"

namespace gui {

SpeedButton::SpeedButton() { SetBounds(0, 0, 23, 22); }

void SpeedButton::SetDown(bool d) {
  if (groupIndex_ == 0) d = false;
  if (d == down_) return;
  // Refusing here keeps one button down: a lone down button in a group without AllowAllUp stays
  // down.
  if (!d && !allowAllUp_) {
    // In a group that must keep one down, a button only goes up when
    // another one goes down.
    bool otherDown = false;
    if (Parent())
      for (Control* c : Parent()->Children())
        if (auto* b = dynamic_cast<SpeedButton*>(c); b && b != this && b->groupIndex_ == groupIndex_ && b->down_)
          otherDown = true;
    if (!otherDown) return;
  }
  down_ = d;
  if (d && Parent()) {
    for (Control* c : Parent()->Children())
      if (auto* b = dynamic_cast<SpeedButton*>(c); b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
        b->down_ = false;
        b->Invalidate();
      }
  }
  Invalidate();
}

void SpeedButton::SetAllowAllUp(bool v) {
  allowAllUp_ = v;
  if (Parent())
    for (Control* c : Parent()->Children())
      if (auto* b = dynamic_cast<SpeedButton*>(c); b && b->groupIndex_ == groupIndex_ && groupIndex_ != 0)
        b->allowAllUp_ = v;
}

void SpeedButton::Click() {
  if (!Enabled()) return;
  if (groupIndex_ != 0) {
    if (!down_) {
      SetDown(true);
    } else if (allowAllUp_) {
      down_ = false;
      Invalidate();
    }
  }
  // onClick fires on every enabled click, including clicks on group 0 buttons and clicks that
  // change nothing.
  Control::Click();
}

void SpeedButton::OnMouseDown(MouseButton b, WPARAM, int, int) {
  if (b != MouseButton::Left || !Enabled()) return;
  pressed_ = true;
  Invalidate();
}

void SpeedButton::OnMouseUp(MouseButton b, WPARAM, int, int) {
  if (b != MouseButton::Left) return;
  pressed_ = false;
  Invalidate();
}

void SpeedButton::OnPaint(Canvas& canvas, const RECT&) {
  RECT r = ClientRect();
  const bool sunk = down_ || pressed_;
  // The highlight face shows only when the button is latched down; a button that is merely held
  // keeps the normal face.
  canvas.FillRect(r, sunk && down_ ? clBtnHighlight : clBtnFace);
  ::DrawEdge(canvas.Handle(), &r, sunk ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  int off = sunk ? 1 : 0;
  int gw = glyph_.Width(), gh = glyph_.Height();
  std::string caption = Caption();
  SIZE text = canvas.TextExtent(caption);
  // The layout is the glyph, a 2-pixel gap when both exist, then the caption, centred as one
  // block. A 16-pixel glyph with a 30-pixel caption is 48 wide, so in a width of 100, x is 26.
  int total = gw + (caption.empty() || !gw ? 0 : 2) + (caption.empty() ? 0 : text.cx);
  int x = (r.right - total) / 2 + off, y = r.bottom / 2 + off;
  canvas.Draw(x, y - gh / 2, glyph_.Handle());
  canvas.SetBrushColor(clNone);
  canvas.SetTextColor(Enabled() ? GetFont().color : clGrayText);
  canvas.TextOut(x + gw + (gw ? 2 : 0), y - text.cy / 2, caption);
}

bool SpeedButton::SetProperty(const std::string& name, const formfile::Value& v) {
  if (name == "GroupIndex") groupIndex_ = v.AsInt();
  else if (name == "Down") down_ = v.AsBool();
  else if (name == "AllowAllUp") allowAllUp_ = v.AsBool();
  else if (name == "Flat") flat_ = v.AsBool();
  else if (name == "Glyph.Data") glyph_.LoadFromResource(v.AsString());
  else if (name == "NumGlyphs" || name == "Spacing" || name == "Margin") v.AsInt();
  else if (name == "Layout") v.AsIdent();
  else return Control::SetProperty(name, v);
  return true;
}

}  // namespace gui
