/*
 * Wraps the system BUTTON class as an auto check box. checked_ holds the state until the window
 * exists, and HandleCreated pushes it into the window; after that the window's own check state is
 * read back. Every change ends in Click, so onClick fires. A change can come from code through
 * SetChecked, or from the user through a BN_CLICKED reflected by the parent.
 */
#include "gui/checkbox.h"

namespace gui {

CheckBox::CheckBox() {
  SetBounds(0, 0, 97, 17);
  SetParentColor(true);
}

void CheckBox::GetCreateParams(CreateParams& p) {
  Control::GetCreateParams(p);
  p.className = L"BUTTON";
  p.style |= WS_TABSTOP | BS_AUTOCHECKBOX;
}

void CheckBox::HandleCreated() { ::SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0); }

bool CheckBox::Checked() const {
  return Handle() ? ::SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED : checked_;
}

void CheckBox::SetChecked(bool c) {
  // Compares with the live state, so setting the value the box already has fires no click.
  if (c == Checked()) return;
  checked_ = c;
  if (Handle()) ::SendMessageW(Handle(), BM_SETCHECK, c ? BST_CHECKED : BST_UNCHECKED, 0);
  Click();
}

bool CheckBox::OnCommand(WORD code, LRESULT& result) {
  if (code != BN_CLICKED) return false;
  checked_ = Checked();
  Click();
  result = 0;
  return true;
}

bool CheckBox::SetProperty(const std::string& name, const formfile::Value& v) {
  if (name == "Checked") checked_ = v.AsBool();
  else if (name == "State") {
    // A greyed box shows unchecked: the control has no third state.
    static constexpr formfile::Named<bool> kNames[] = {
        {"cbUnchecked", false}, {"cbChecked", true}, {"cbGrayed", false}};
    checked_ = v.AsEnum(kNames, "check box state");
  } else if (name == "Alignment" || name == "AllowGrayed") {
    // The value is read only to check its kind and is then dropped.
    if (v.kind == formfile::ValueKind::Boolean) v.AsBool(); else v.AsIdent();
  } else return Control::SetProperty(name, v);
  return true;
}

}  // namespace gui
