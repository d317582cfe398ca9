// TMemo: a multi-line edit box whose text is a list of lines.
#pragma once
#include <string>
#include <vector>

#include "gui/control.h"

namespace gui {

// Chooses which scroll bars the window gets; Both sets both WS_VSCROLL and WS_HSCROLL.
enum class ScrollStyle { None, Horizontal, Vertical, Both };

class Memo : public Control {
 public:
  Memo();
  const char* ClassName() const override { return "TMemo"; }
  // One string per line of the caption, without CR or LF; empty text gives an empty vector.
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  void AddLine(const std::string& line);
  // An empty list, so the caption becomes the empty string.
  void Clear() { SetLines({}); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool r);
  ScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(ScrollStyle s) { scrollBars_ = s; }  // before the window exists
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool w) { wordWrap_ = w; }  // before the window exists
  // Called with this memo as sender on each EN_CHANGE notification; may be empty.
  NotifyEvent onChange;
  bool SetProperty(const std::string& name, const formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const HandlerTable& table, int line) override;

 protected:
  void GetCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  bool OnCommand(WORD code, LRESULT& result) override;
  bool ClicksOnMouseUp() const override { return false; }

 private:
  // wordWrap_ defaults to true, so a new memo wraps unless a form file or SetWordWrap turns it off
  // before the window is made.
  bool readOnly_ = false, wordWrap_ = true;
  ScrollStyle scrollBars_ = ScrollStyle::None;
};

}  // namespace gui
