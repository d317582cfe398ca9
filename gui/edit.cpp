/*
 * Implements TEdit on the Win32 EDIT class. ReadOnly and MaxLength are stored in fields. Values
 * set before the window exists go into the create style or are sent once the window is created;
 * setters called afterwards also message the live window. EN_CHANGE notifications reach onChange
 * through OnCommand. Form-file properties the control does not support are parsed for type and
 * then dropped, so loading a form that sets them does not fail.
 */
#include "gui/edit.h"

namespace gui {

Edit::Edit() {
  // Default size of a new edit box: 121 by 21 pixels.
  SetBounds(0, 0, 121, 21);
  SetColor(clWindow);
}

void Edit::GetCreateParams(CreateParams& p) {
  Control::GetCreateParams(p);
  p.className = L"EDIT";
  // ReadOnly becomes a create style here; later changes go through EM_SETREADONLY.
  p.style |= WS_TABSTOP | ES_AUTOHSCROLL | (readOnly_ ? ES_READONLY : 0);
  p.exStyle |= WS_EX_CLIENTEDGE;
}

void Edit::HandleCreated() {
  // A MaxLength of zero or less sends nothing, so the window keeps its own default limit.
  if (maxLength_ > 0) ::SendMessageW(Handle(), EM_LIMITTEXT, maxLength_, 0);
}

void Edit::SetReadOnly(bool r) {
  readOnly_ = r;
  if (Handle()) ::SendMessageW(Handle(), EM_SETREADONLY, r, 0);
}

void Edit::SetMaxLength(int n) {
  maxLength_ = n;
  // A negative length is sent as 0, while maxLength_ keeps the value as given.
  if (Handle()) ::SendMessageW(Handle(), EM_LIMITTEXT, n > 0 ? n : 0, 0);
}

bool Edit::OnCommand(WORD code, LRESULT& result) {
  // Other notifications stay unhandled so the caller can process them.
  if (code != EN_CHANGE) return false;
  if (onChange) onChange(this);
  result = 0;
  return true;
}

bool Edit::SetProperty(const std::string& name, const formfile::Value& v) {
  // BorderStyle, CharCase, AutoSelect and AutoSize are read only to check their value type, then
  // ignored.
  if (name == "ReadOnly") readOnly_ = v.AsBool();
  else if (name == "MaxLength") maxLength_ = v.AsInt();
  else if (name == "BorderStyle" || name == "CharCase") v.AsIdent();
  else if (name == "AutoSelect" || name == "AutoSize") v.AsBool();
  else return Control::SetProperty(name, v);
  return true;
}

bool Edit::BindEvent(const std::string& event, const std::string& handler, const HandlerTable& table, int line) {
  if (event != "OnChange") return Control::BindEvent(event, handler, table, line);
  onChange = table.Get<void(Object*)>(handler, event, line);
  return true;
}

}  // namespace gui
