/*
 * Wraps the system multi-line EDIT control, with the caption holding the whole text. The text is
 * split into lines on read and joined with CRLF on write. Read-only, wrapping and scroll-bar
 * choices become window styles in GetCreateParams, and EN_CHANGE notifications reach the bound
 * onChange handler.
 */
#include "gui/memo.h"

namespace gui {

Memo::Memo() {
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
}

void Memo::GetCreateParams(CreateParams& p) {
  Control::GetCreateParams(p);
  p.className = L"EDIT";
  p.style |= WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | (readOnly_ ? ES_READONLY : 0);
  // Without ES_AUTOHSCROLL the edit control wraps long lines at its width, which is how WordWrap
  // takes effect.
  if (!wordWrap_) p.style |= ES_AUTOHSCROLL;
  if (scrollBars_ == ScrollStyle::Vertical || scrollBars_ == ScrollStyle::Both) p.style |= WS_VSCROLL;
  if (scrollBars_ == ScrollStyle::Horizontal || scrollBars_ == ScrollStyle::Both) p.style |= WS_HSCROLL;
  p.exStyle |= WS_EX_CLIENTEDGE;
}

void Memo::HandleCreated() {}

std::vector<std::string> Memo::Lines() const {
  std::vector<std::string> lines;
  std::string text = Caption();
  size_t start = 0;
  // Splits on LF and drops one trailing CR per line, so "a\r\nb\r\n" gives {"a","b"}: a final line
  // break adds no empty line, and empty text gives no lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void Memo::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // CRLF goes only between lines, so {"a","b"} becomes "a\r\nb" and an empty vector clears the
    // text.
    if (i) text += "\r\n";
    text += lines[i];
  }
  SetCaption(text);
}

void Memo::AddLine(const std::string& line) {
  // Goes through Lines, so a line break at the end of the current text is lost before the new line
  // is joined on.
  auto lines = Lines();
  lines.push_back(line);
  SetLines(lines);
}

void Memo::SetReadOnly(bool r) {
  readOnly_ = r;
  if (Handle()) ::SendMessageW(Handle(), EM_SETREADONLY, r, 0);
}

bool Memo::OnCommand(WORD code, LRESULT& result) {
  if (code != EN_CHANGE) return false;
  if (onChange) onChange(this);
  result = 0;
  return true;
}

bool Memo::SetProperty(const std::string& name, const formfile::Value& v) {
  if (name == "Lines.Strings") {
    std::string text;
    const auto& lines = v.AsStrings();
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    // The lines are joined the way SetLines joins them and handed to the base class as a Text
    // value that keeps the source line for errors.
    return Control::SetProperty("Text", formfile::Value{formfile::ValueKind::String, 0, 0, text, {}, v.line});
  }
  if (name == "ReadOnly") readOnly_ = v.AsBool();
  else if (name == "WordWrap") wordWrap_ = v.AsBool();
  else if (name == "ScrollBars") {
    static constexpr formfile::Named<ScrollStyle> kNames[] = {
        {"ssNone", ScrollStyle::None}, {"ssHorizontal", ScrollStyle::Horizontal},
        {"ssVertical", ScrollStyle::Vertical}, {"ssBoth", ScrollStyle::Both}};
    scrollBars_ = v.AsEnum(kNames, "scroll bars");
  } else if (name == "Alignment" || name == "BorderStyle") v.AsIdent();
  else if (name == "MaxLength") v.AsInt();
  else return Control::SetProperty(name, v);
  return true;
}

bool Memo::BindEvent(const std::string& event, const std::string& handler, const HandlerTable& table, int line) {
  if (event != "OnChange") return Control::BindEvent(event, handler, table, line);
  onChange = table.Get<void(Object*)>(handler, event, line);
  return true;
}

}  // namespace gui
