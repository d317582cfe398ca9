/*
 * Implements a push button that is either a standard BUTTON control or, when it has a glyph, an
 * owner-drawn one that centres the glyph and caption together. Its Default and Cancel flags
 * register it with its owner form, both when they change and again once the window handle exists,
 * because form-file properties set only the flags. Click passes its modal result to the form
 * before the base click runs. SetProperty maps form-file properties, including Kind, onto these
 * fields.
 */
#include "gui/bitbtn.h"

#include "gui/form.h"

namespace gui {

BitBtn::BitBtn() { SetBounds(0, 0, 75, 25); }

void BitBtn::GetCreateParams(CreateParams& p) {
  Control::GetCreateParams(p);
  p.className = L"BUTTON";
  // A glyph switches to owner drawing, so OnDrawItem paints it; otherwise the default flag picks
  // the default push style.
  p.style |= WS_TABSTOP | (glyph_.Empty() ? (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) : BS_OWNERDRAW);
}

// Registration is repeated here because SetProperty changes default_ and cancel_ without telling
// the form.
void BitBtn::HandleCreated() {
  if (Form* f = OwnerForm()) {
    if (default_) f->SetDefaultButton(this);
    if (cancel_) f->SetCancelButton(this);
  }
}

void BitBtn::SetDefault(bool v) {
  default_ = v;
  if (Form* f = OwnerForm()) {
    if (v) f->SetDefaultButton(this);
    else if (f->DefaultButton() == this) f->SetDefaultButton(nullptr);
  }
  // Only standard buttons get the style change; owner-drawn ones must keep BS_OWNERDRAW.
  if (Handle() && glyph_.Empty())
    ::SendMessageW(Handle(), BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void BitBtn::SetCancel(bool v) {
  cancel_ = v;
  if (Form* f = OwnerForm()) {
    if (v) f->SetCancelButton(this);
    else if (f->CancelButton() == this) f->SetCancelButton(nullptr);
  }
}

void BitBtn::Click() {
  // A disabled button neither sets a modal result nor clicks.
  if (!Enabled()) return;
  Form* f = OwnerForm();
  if (f && modalResult_ != mrNone) f->SetModalResult(modalResult_);
  Control::Click();
}

bool BitBtn::OnCommand(WORD code, LRESULT& result) {
  // Other notifications return false so they go on to default handling.
  if (code != BN_CLICKED) return false;
  Click();
  result = 0;
  return true;
}

bool BitBtn::OnDrawItem(DRAWITEMSTRUCT* item) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  const bool pushed = item->itemState & ODS_SELECTED;
  ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  Canvas canvas(dc);
  ::SelectObject(dc, FontHandle());
  int gw = glyph_.Width(), gh = glyph_.Height();
  std::string caption = Caption();
  SIZE text = canvas.TextExtent(caption);
  // Glyph, a 4-pixel gap and the text are centred as one block: a 16-pixel glyph and 40-pixel text
  // give 60, so in a 75-wide button x = (75 - 60) / 2 = 7; pressed, everything shifts one pixel
  // right and down.
  int total = gw + (caption.empty() ? 0 : 4 + text.cx);
  int x = (r.right - r.left - total) / 2 + (pushed ? 1 : 0);
  int y = (r.bottom - r.top) / 2 + (pushed ? 1 : 0);
  // The glyph and the text are each centred on y.
  canvas.Draw(x, y - gh / 2, glyph_.Handle());
  canvas.SetBrushColor(clNone);
  canvas.SetTextColor(Enabled() ? GetFont().color : clGrayText);
  canvas.TextOut(x + gw + 4, y - text.cy / 2, caption);
  if (item->itemState & ODS_FOCUS) {
    RECT f = r;
    ::InflateRect(&f, -4, -4);
    ::DrawFocusRect(dc, &f);
  }
  return true;
}

bool BitBtn::SetProperty(const std::string& name, const formfile::Value& v) {
  // Only the flags change here; the form hears of them in HandleCreated.
  if (name == "Default") default_ = v.AsBool();
  else if (name == "Cancel") cancel_ = v.AsBool();
  else if (name == "ModalResult") {
    static constexpr formfile::Named<ModalResult> kResults[] = {
        {"mrNone", mrNone},   {"mrOk", mrOk},         {"mrCancel", mrCancel},
        {"mrAbort", mrAbort}, {"mrRetry", mrRetry},   {"mrIgnore", mrIgnore},
        {"mrYes", mrYes},     {"mrNo", mrNo},         {"mrAll", mrAll}};
    // ModalResult is read from either an integer or a name.
    modalResult_ = v.kind == formfile::ValueKind::Integer ? v.AsInt() : v.AsEnum(kResults, "modal result");
  } else if (name == "Kind") {
    // What a kind sets: its modal result (kKeep: none) and whether the
    // button answers Enter or Escape.
    struct KindEffect {
      ModalResult modalResult;
      bool isDefault, isCancel;
    };
    constexpr ModalResult kKeep = -1;
    static constexpr formfile::Named<KindEffect> kKinds[] = {
        {"bkOK", {mrOk, true, false}},        {"bkCancel", {mrCancel, false, true}},
        {"bkYes", {mrYes, true, false}},      {"bkNo", {mrNo, false, false}},
        {"bkAbort", {mrAbort, false, false}}, {"bkRetry", {mrRetry, false, false}},
        {"bkIgnore", {mrIgnore, false, false}}, {"bkAll", {mrAll, false, false}},
        {"bkCustom", {kKeep, false, false}},  {"bkClose", {kKeep, false, false}},
        {"bkHelp", {kKeep, false, false}}};
    const KindEffect kind = v.AsEnum(kKinds, "button kind");
    // Kind only adds settings: it never clears a default or cancel flag set earlier, and the kKeep
    // kinds leave the modal result as it was; bkCancel, for one, sets mrCancel and the cancel flag
    // but leaves default_ alone.
    if (kind.modalResult != kKeep) modalResult_ = kind.modalResult;
    if (kind.isDefault) default_ = true;
    if (kind.isCancel) cancel_ = true;
  } else if (name == "Glyph.Data") glyph_.LoadFromResource(v.AsString());
  else if (name == "NumGlyphs" || name == "Spacing" || name == "Margin") v.AsInt();
  else if (name == "Layout") v.AsIdent();
  else return Control::SetProperty(name, v);
  return true;
}

}  // namespace gui
