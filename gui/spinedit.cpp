/*
 * Builds a composite control: a child EDIT box and an up/down arrow control inside the SpinEdit's
 * own window. Once the window exists, the edit's text is the value; value_ holds it only before
 * that, and Value reparses the text on every call. Keys typed in the box pass through EditProc and
 * arrow clicks arrive as UDN_DELTAPOS in OnMessage. Both step through Step and SetValue, which
 * clamps and rewrites the text.
 */
#include "gui/spinedit.h"

#include <commctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "gui/text.h"

namespace gui {

SpinEdit::SpinEdit() {
  SetBounds(0, 0, 121, 22);
  SetColor(clWindow);
}

SpinEdit::~SpinEdit() {
  if (edit_ && ::IsWindow(edit_)) ::RemoveWindowSubclass(edit_, EditProc, 1);
}

int SpinEdit::Clamp(int v) const {
  // With MinValue equal to MaxValue, as with the default 0 and 0, no clamping happens at all.
  if (max_ != min_) {
    if (v < min_) return min_;
    if (v > max_) return max_;
  }
  return v;
}

void SpinEdit::HandleCreated() {
  DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (readOnly_ ? ES_READONLY : 0);
  // The edit (id 1) and the arrows (id 2) start at a dummy size; the OnSize call below lays them
  // out from the client rect.
  edit_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", Widen(std::to_string(Clamp(value_))).c_str(), editStyle, 0, 0,
                            10, 10, Handle(), reinterpret_cast<HMENU>(1), ::GetModuleHandleW(nullptr), nullptr);
  updown_ = ::CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, Handle(),
                              reinterpret_cast<HMENU>(2), ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowSubclass(edit_, EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  if (maxLength_ > 0) ::SendMessageW(edit_, EM_LIMITTEXT, maxLength_, 0);
  RECT r = ClientRect();
  OnSize(r.right, r.bottom);
}

void SpinEdit::OnSize(int width, int height) {
  // The arrows take half the height, held to 12..15 pixels: height 22 gives 12, height 40 gives
  // 15.
  int arrows = height / 2 > 15 ? 15 : height / 2;
  if (arrows < 12) arrows = 12;
  if (edit_) ::MoveWindow(edit_, 0, 0, width - arrows, height, TRUE);
  if (updown_) ::MoveWindow(updown_, width - arrows, 0, arrows, height, TRUE);
}

void SpinEdit::FontChanged() {
  Control::FontChanged();
  if (edit_) ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
}

void SpinEdit::ColorChanged() {
  Control::ColorChanged();
  if (edit_) ::InvalidateRect(edit_, nullptr, TRUE);
}

int SpinEdit::Value() const {
  if (!edit_) return Clamp(value_);
  wchar_t buf[64] = {};
  ::GetWindowTextW(edit_, buf, 64);
  std::string text = Narrow(buf);
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // Empty text, trailing characters, overflow or a value outside int32 all read as the fallback.
  // "12a" does, while " 7" reads as 7 because strtoll skips leading spaces.
  if (text.empty() || errno || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return Clamp(FallbackValue());
  return Clamp(int(v));
}

void SpinEdit::SetValue(int v) {
  value_ = Clamp(v);
  // Setting the edit text makes it send EN_CHANGE, so onChange fires for values set from code too.
  if (edit_) ::SetWindowTextW(edit_, Widen(std::to_string(value_)).c_str());
}

void SpinEdit::SetMinValue(int v) {
  min_ = v;
  // Reclamps the current text's value into the new range.
  SetValue(Value());
}

void SpinEdit::SetMaxValue(int v) {
  max_ = v;
  SetValue(Value());
}

void SpinEdit::SetMaxLength(int n) {
  maxLength_ = n;
  if (edit_) ::SendMessageW(edit_, EM_LIMITTEXT, n > 0 ? n : 0, 0);
}

void SpinEdit::SetReadOnly(bool r) {
  readOnly_ = r;
  if (edit_) ::SendMessageW(edit_, EM_SETREADONLY, r, 0);
}

bool SpinEdit::Takes(wchar_t key) const {
  if (key < L' ' || (key >= L'0' && key <= L'9')) return true;
  // A minus is taken only when negatives are possible or there is no range at all.
  return key == L'-' && (min_ < 0 || min_ == max_);
}

// The box's own keys: Up and Down step, characters other than the number's
// are dropped.
LRESULT CALLBACK SpinEdit::EditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  auto* spin = reinterpret_cast<SpinEdit*>(self);
  switch (msg) {
    case WM_KEYDOWN:
      if (wp == VK_UP || wp == VK_DOWN) {
        // Eating the key keeps the edit from moving its caret.
        spin->Step(wp == VK_UP ? spin->increment_ : -spin->increment_);
        return 0;
      }
      break;
    case WM_CHAR:
      if (!spin->Takes(wchar_t(wp))) return 0;
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(edit, EditProc, 1);
      break;
  }
  return ::DefSubclassProc(edit, msg, wp, lp);
}

void SpinEdit::Step(int delta) {
  if (readOnly_) return;
  // The sum is done in long long, so stepping past INT32_MAX clamps instead of wrapping.
  const long long next = static_cast<long long>(Value()) + delta;
  SetValue(static_cast<int>(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));
}

bool SpinEdit::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lp) == edit_ && edit_) {
        if (HIWORD(wp) == EN_CHANGE) {
          if (onChange) onChange(this);
        } else if (HIWORD(wp) == EN_KILLFOCUS) {
          SetValue(Value());  // leaving the box shows the value its text reads as
        }
        result = 0;
        return true;
      }
      return false;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->hwndFrom == updown_ && hdr->code == UDN_DELTAPOS) {
        auto* ud = reinterpret_cast<NMUPDOWN*>(lp);
        // Result 1 cancels the arrow control's own change; it has no buddy, so the value lives
        // only in the text.
        Step(ud->iDelta < 0 ? increment_ : -increment_);  // the arrow up gives a negative delta
        result = 1;  // we moved the value ourselves
        return true;
      }
      return false;
    }
    case WM_VSCROLL:
      // Scroll messages from the arrows are swallowed; stepping is done on UDN_DELTAPOS.
      if (reinterpret_cast<HWND>(lp) == updown_) {
        result = 0;
        return true;
      }
      return false;
    case WM_CTLCOLOREDIT:
    // A read-only edit asks for its colours with WM_CTLCOLORSTATIC, so both messages route to
    // OnCtlColor.
    case WM_CTLCOLORSTATIC:
      result = reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<HDC>(wp), msg));
      return true;
  }
  return false;
}

bool SpinEdit::SetProperty(const std::string& name, const formfile::Value& v) {
  // Form properties are stored unclamped; the text gets the clamped value when the window is
  // created.
  if (name == "MinValue") min_ = v.AsInt();
  else if (name == "MaxValue") max_ = v.AsInt();
  else if (name == "Value") value_ = v.AsInt();
  else if (name == "MaxLength") maxLength_ = v.AsInt();
  else if (name == "Increment") increment_ = v.AsInt();
  else if (name == "ReadOnly") readOnly_ = v.AsBool();
  else if (name == "EditorEnabled") v.AsBool();
  else return Control::SetProperty(name, v);
  return true;
}

bool SpinEdit::BindEvent(const std::string& event, const std::string& handler, const HandlerTable& table, int line) {
  if (event != "OnChange") return Control::BindEvent(event, handler, table, line);
  onChange = table.Get<void(Object*)>(handler, event, line);
  return true;
}

}  // namespace gui
