/*
 * Paints a panel as a filled client area with an outer bevel, then a gap of BorderWidth pixels,
 * then an inner bevel. The caption goes on one line inside what remains. Bevel names from form
 * files map through kBevelNames.
 */
#include "gui/panel.h"

namespace gui {

namespace {
constexpr formfile::Named<Bevel> kBevelNames[] = {
    {"bvNone", Bevel::None}, {"bvLowered", Bevel::Lowered}, {"bvRaised", Bevel::Raised}, {"bvSpace", Bevel::Raised}};

// Draws width one-pixel rings, lighter on the top and left for Raised, and shrinks r by a pixel
// per ring so the caller gets the rect inside; width 2 on a 100 by 40 rect leaves r inset by 2 on
// every side. It stops once r is a pixel or less across.
void DrawBevel(HDC dc, RECT& r, Bevel bevel, int width) {
  if (bevel == Bevel::None) return;
  COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
  COLORREF topLeft = bevel == Bevel::Raised ? light : dark;
  COLORREF bottomRight = bevel == Bevel::Raised ? dark : light;
  for (int i = 0; i < width && r.right - r.left > 1 && r.bottom - r.top > 1; ++i) {
    BrushHandle tl(::CreateSolidBrush(topLeft)), br(::CreateSolidBrush(bottomRight));
    RECT top{r.left, r.top, r.right, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom};
    RECT bottom{r.left, r.bottom - 1, r.right, r.bottom}, right{r.right - 1, r.top, r.right, r.bottom};
    ::FillRect(dc, &top, tl.Get());
    ::FillRect(dc, &left, tl.Get());
    ::FillRect(dc, &bottom, br.Get());
    ::FillRect(dc, &right, br.Get());
    ::InflateRect(&r, -1, -1);
  }
}
}  // namespace

Panel::Panel() {
  SetBounds(0, 0, 185, 41);
}

void Panel::OnPaint(Canvas& canvas, const RECT&) {
  // The whole client area is repainted, whatever the dirty rect.
  RECT r = ClientRect();
  canvas.FillRect(r, GetColor());
  DrawBevel(canvas.Handle(), r, bevelOuter_, bevelWidth_);
  ::InflateRect(&r, -borderWidth_, -borderWidth_);
  DrawBevel(canvas.Handle(), r, bevelInner_, bevelWidth_);
  std::string caption = Caption();
  if (caption.empty()) return;
  canvas.SetTextColor(GetFont().color);
  canvas.SetBrushColor(clNone);
  // Alignment picks only the horizontal placement; the text is always vertically centred within r.
  UINT align = alignment_ == Alignment::LeftJustify ? DT_LEFT : alignment_ == Alignment::RightJustify ? DT_RIGHT : DT_CENTER;
  canvas.DrawText(caption, r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

bool Panel::SetProperty(const std::string& name, const formfile::Value& v) {
  if (name == "BevelOuter") bevelOuter_ = v.AsEnum(kBevelNames, "bevel");
  else if (name == "BevelInner") bevelInner_ = v.AsEnum(kBevelNames, "bevel");
  else if (name == "BevelWidth") bevelWidth_ = v.AsInt();
  else if (name == "BorderWidth") borderWidth_ = v.AsInt();
  else if (name == "BorderStyle") v.AsIdent();
  else if (name == "Alignment") alignment_ = v.AsEnum(kAlignmentNames, "alignment");
  else return Control::SetProperty(name, v);
  return true;
}

}  // namespace gui
