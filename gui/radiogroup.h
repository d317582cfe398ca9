// TRadioGroup: a captioned group of radio buttons made from Items.
// onClick fires whenever ItemIndex changes, by the user or in code.
#pragma once
#include <string>
#include <vector>

#include "gui/groupbox.h"

namespace gui {

class RadioGroup : public GroupBox {
 public:
  RadioGroup();
  ~RadioGroup() override;
  const char* ClassName() const override { return "TRadioGroup"; }
  const std::vector<std::string>& Items() const { return items_; }
  // ItemIndex stays, or moves to the last item when past the end (no click).
  void SetItems(std::vector<std::string> items);
  void AddItem(const std::string& item);
  void ClearItems() { SetItems({}); }
  // -1: none selected.
  int ItemIndex() const { return itemIndex_; }
  // Out of range selects none (-1).
  void SetItemIndex(int index);
  int Columns() const { return columns_; }
  void SetColumns(int c);
  HWND ButtonHandle(int index) const;
  bool SetProperty(const std::string& name, const formfile::Value& value) override;

 protected:
  void HandleCreated() override;
  void OnSize(int width, int height) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  bool ClicksOnMouseUp() const override { return false; }
  void FontChanged() override;

 private:
  void RebuildButtons();
  void ArrangeButtons();
  std::vector<std::string> items_;
  std::vector<HWND> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
};

}  // namespace gui
