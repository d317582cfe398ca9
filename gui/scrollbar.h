// TScrollBar: onChange fires whenever Position changes (user or code);
// onScroll on every scroll action of the user, with what the user did and
// the position the bar is about to take (the handler may change it).
#pragma once
#include "gui/control.h"

namespace gui {

enum class ScrollBarKind { Horizontal, Vertical };
// What the user did, in the order of the SB_ codes.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Position, Track, Top, Bottom, EndScroll };
using ScrollEvent = std::function<void(Object* sender, ScrollCode code, int& position)>;

class ScrollBar : public Control {
 public:
  ScrollBar();
  const char* ClassName() const override { return "TScrollBar"; }
  ScrollBarKind Kind() const { return kind_; }
  void SetKind(ScrollBarKind k) { kind_ = k; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  // Clamped to Min..Max.
  void SetPosition(int p);
  void SetParams(int position, int min, int max);
  int SmallChange() const { return smallChange_; }
  int LargeChange() const { return largeChange_; }
  void SetSmallChange(int v) { smallChange_ = v; }
  void SetLargeChange(int v) { largeChange_ = v; }
  NotifyEvent onChange;
  ScrollEvent onScroll;
  bool SetProperty(const std::string& name, const formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const HandlerTable& table, int line) override;

 protected:
  void GetCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  bool OnScroll(int code, int pos) override;
  bool ClicksOnMouseUp() const override { return false; }

 private:
  ScrollBarKind kind_ = ScrollBarKind::Horizontal;
  int min_ = 0, max_ = 100, position_ = 0, smallChange_ = 1, largeChange_ = 1;
};

}  // namespace gui
