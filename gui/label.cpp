/*
 * Draws a caption with DrawText flags derived from its alignment and word-wrap settings. AutoSize
 * measures the caption with DT_CALCRECT and resizes the control to fit. Setters that change the
 * text, font or wrapping call AdjustSize. Because measuring needs a window handle, HandleCreated
 * runs it again once the window exists.
 */
#include "gui/label.h"

#include "gui/text.h"

namespace gui {

Label::Label() {
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
}

void Label::SetAlignment(Alignment a) {
  alignment_ = a;
  Invalidate();
}

void Label::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustSize();
}

void Label::SetWordWrap(bool v) {
  wordWrap_ = v;
  AdjustSize();
  Invalidate();
}

void Label::SetCaption(const std::string& text) {
  Control::SetCaption(text);
  AdjustSize();
}

void Label::HandleCreated() { AdjustSize(); }

void Label::FontChanged() {
  Control::FontChanged();
  AdjustSize();
}

namespace {
UINT TextFlags(Alignment a, bool wrap) {
  UINT f = DT_NOPREFIX | DT_EXPANDTABS;
  f |= a == Alignment::Center ? DT_CENTER : a == Alignment::RightJustify ? DT_RIGHT : DT_LEFT;
  f |= wrap ? DT_WORDBREAK : DT_SINGLELINE;
  return f;
}
}  // namespace

// AutoSize: the label fits its text (keeping its width when it wraps).
void Label::AdjustSize() {
  // Nothing is resized without AutoSize, before the window exists, or while the label is aligned
  // to its parent.
  if (!autoSize_ || !Handle() || GetAlign() != Align::None) return;
  WindowDc dc(Handle());
  SelectGuard font(dc.Get(), FontHandle());
  std::string caption = Caption();
  // An empty caption is measured as a space, so the label keeps one line's height.
  std::wstring text = Widen(caption.empty() ? std::string(" ") : caption);
  // With wrapping, the width stays fixed and the calculation extends the bottom. Without it, a
  // width of 0 grows to fit the text.
  RECT r{0, 0, wordWrap_ ? Width() : 0, 0};
  ::DrawTextW(dc.Get(), text.c_str(), int(text.size()), &r, TextFlags(alignment_, wordWrap_) | DT_CALCRECT);
  int width = wordWrap_ ? Width() : r.right, height = r.bottom;
  int left = Left();
  // Right-justified labels keep their right edge. For example, left 100, width 65 and a new width
  // of 40 give left 125.
  if (!wordWrap_ && alignment_ == Alignment::RightJustify) left = Left() + Width() - width;
  if (width != Width() || height != Height() || left != Left()) SetBounds(left, Top(), width, height);
}

void Label::OnPaint(Canvas& canvas, const RECT&) {
  RECT r = ClientRect();
  // A transparent label leaves whatever is behind it unpainted.
  if (!transparent_) canvas.FillRect(r, GetColor());
  canvas.SetBrushColor(clNone);
  canvas.SetTextColor(Enabled() ? GetFont().color : clGrayText);
  canvas.DrawText(Caption(), r, TextFlags(alignment_, wordWrap_));
}

bool Label::SetProperty(const std::string& name, const formfile::Value& v) {
  // Form values are stored without resizing; HandleCreated does the sizing later. Layout and
  // FocusControl are read and dropped.
  if (name == "Alignment") alignment_ = v.AsEnum(kAlignmentNames, "alignment");
  else if (name == "AutoSize") autoSize_ = v.AsBool();
  else if (name == "WordWrap") wordWrap_ = v.AsBool();
  else if (name == "Transparent") transparent_ = v.AsBool();
  else if (name == "Layout" || name == "FocusControl") v.AsIdent();
  else return Control::SetProperty(name, v);
  return true;
}

}  // namespace gui
