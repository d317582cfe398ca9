/*
 * Builds one child radio button per item inside the group box, places them column by column, and
 * keeps their check marks in step with itemIndex_. The buttons are rebuilt whenever the items
 * change and once the window exists. Clicks arrive as BN_CLICKED commands and go through
 * SetItemIndex, which fires the click event.
 */
#include "gui/radiogroup.h"

#include "gui/text.h"

namespace gui {

RadioGroup::RadioGroup() { SetBounds(0, 0, 185, 105); }

RadioGroup::~RadioGroup() = default;

void RadioGroup::HandleCreated() {
  // Form files store ItemIndex unchecked, so an out-of-range value becomes none before any button
  // is checked.
  if (itemIndex_ < -1 || itemIndex_ >= int(items_.size())) itemIndex_ = -1;
  RebuildButtons();
}

void RadioGroup::RebuildButtons() {
  // Every button is destroyed and recreated, so a handle from ButtonHandle is stale once the items
  // change.
  for (HWND b : buttons_) ::DestroyWindow(b);
  buttons_.clear();
  if (!Handle()) return;
  for (size_t i = 0; i < items_.size(); ++i) {
    // BS_RADIOBUTTON does not check itself, so only this loop and SetItemIndex set the checks; the
    // first button starts the tab group, and child IDs count from 1.
    HWND b = ::CreateWindowExW(0, L"BUTTON", Widen(items_[i]).c_str(),
                               WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), 0, 0,
                               10, 10, Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 1)),
                               ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    ::SendMessageW(b, BM_SETCHECK, int(i) == itemIndex_ ? BST_CHECKED : BST_UNCHECKED, 0);
    buttons_.push_back(b);
  }
  ArrangeButtons();
}

void RadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  RECT r = ClientRect();
  const int top = 16, left = 8;
  int cols = columns_ < 1 ? 1 : columns_;
  // Fills column by column: 5 items in 2 columns give 3 rows, and item 3 goes to column 1, row 0.
  int rows = int((buttons_.size() + cols - 1) / cols);
  int colWidth = (r.right - left - 4) / cols;
  int rowHeight = rows ? (r.bottom - top - 4) / rows : 0;
  // Rows are never under 14 pixels, and each 16-pixel-high button is centred in its row.
  if (rowHeight < 14) rowHeight = 14;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    int col = int(i) / rows, row = int(i) % rows;
    ::MoveWindow(buttons_[i], left + col * colWidth, top + row * rowHeight + (rowHeight - 16) / 2, colWidth - 4, 16,
                 TRUE);
  }
}

void RadioGroup::OnSize(int, int) { ArrangeButtons(); }

void RadioGroup::FontChanged() {
  Control::FontChanged();
  for (HWND b : buttons_) ::SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
}

void RadioGroup::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // Emptying the items gives -1, the last index of no items.
  if (itemIndex_ >= int(items_.size())) itemIndex_ = int(items_.size()) - 1;  // kept where it can be
  RebuildButtons();
}

void RadioGroup::AddItem(const std::string& item) {
  items_.push_back(item);
  RebuildButtons();
}

void RadioGroup::SetColumns(int c) {
  columns_ = c < 1 ? 1 : c;
  ArrangeButtons();
}

HWND RadioGroup::ButtonHandle(int index) const {
  return index >= 0 && index < int(buttons_.size()) ? buttons_[index] : nullptr;
}

void RadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= int(items_.size())) index = -1;
  // Only a change reaches Click, so setting the current index again fires nothing.
  if (index == itemIndex_) return;
  itemIndex_ = index;
  for (size_t i = 0; i < buttons_.size(); ++i)
    ::SendMessageW(buttons_[i], BM_SETCHECK, int(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
  Click();
}

bool RadioGroup::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  // Child buttons send WM_COMMAND with their own handle in lParam.
  if (msg == WM_COMMAND && lp && (HIWORD(wp) == BN_CLICKED)) {
    HWND from = reinterpret_cast<HWND>(lp);
    for (size_t i = 0; i < buttons_.size(); ++i)
      if (buttons_[i] == from) {
        SetItemIndex(int(i));
        result = 0;
        return true;
      }
  }
  return GroupBox::OnMessage(msg, wp, lp, result);
}

bool RadioGroup::SetProperty(const std::string& name, const formfile::Value& v) {
  if (name == "Items.Strings") items_ = v.AsStrings();
  else if (name == "ItemIndex") itemIndex_ = v.AsInt();
  else if (name == "Columns") columns_ = v.AsInt() < 1 ? 1 : v.AsInt();
  else return GroupBox::SetProperty(name, v);
  return true;
}

}  // namespace gui
