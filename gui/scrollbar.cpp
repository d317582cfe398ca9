/*
 * Wraps a native SCROLLBAR control whose range and position are mirrored in min_, max_ and
 * position_. Form properties write those fields unclamped, and HandleCreated clamps them and
 * pushes them to the window. After that, SetParams is the path that clamps, updates the window and
 * fires onChange. User scroll messages reach OnScroll, which computes the new position, lets
 * onScroll adjust it and hands it to SetPosition.
 */
#include "gui/scrollbar.h"

namespace gui {

ScrollBar::ScrollBar() { SetBounds(0, 0, 121, 16); }

void ScrollBar::GetCreateParams(CreateParams& p) {
  Control::GetCreateParams(p);
  p.className = L"SCROLLBAR";
  p.style |= WS_TABSTOP | (kind_ == ScrollBarKind::Horizontal ? SBS_HORZ : SBS_VERT);
}

void ScrollBar::HandleCreated() {
  // Fields set before the window existed are clamped here: Min 10, Max 5, Position 0 becomes Max
  // 10, Position 10.
  if (max_ < min_) max_ = min_;
  position_ = position_ < min_ ? min_ : position_ > max_ ? max_ : position_;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, min_, max_, 0, position_, 0};
  ::SetScrollInfo(Handle(), SB_CTL, &si, TRUE);
}

void ScrollBar::SetParams(int position, int min, int max) {
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  if (position < min) position = min;
  if (position > max) position = max;
  const bool changed = position != position_;
  position_ = position;
  if (Handle()) {
    // Drawn with the next paint, not at once: a bar set on every repaint
    // of its owner costs no drawing of its own then.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, min_, max_, 0, position_, 0};
    ::SetScrollInfo(Handle(), SB_CTL, &si, FALSE);
    ::InvalidateRect(Handle(), nullptr, FALSE);
  }
  // onChange fires only when the position itself moved; a new range that leaves it in place fires
  // nothing.
  if (changed && onChange) onChange(this);
}

void ScrollBar::SetPosition(int p) { SetParams(p, min_, max_); }

bool ScrollBar::OnScroll(int code, int pos) {
  int p = position_;
  switch (code) {
    case SB_LINEUP: p -= smallChange_; break;
    case SB_LINEDOWN: p += smallChange_; break;
    case SB_PAGEUP: p -= largeChange_; break;
    case SB_PAGEDOWN: p += largeChange_; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      // SIF_TRACKPOS gives the full 32-bit thumb position; pos from the message is the fallback
      // when the query fails.
      p = ::GetScrollInfo(Handle(), SB_CTL, &si) ? si.nTrackPos : pos;
      break;
    }
    case SB_TOP: p = min_; break;
    case SB_BOTTOM: p = max_; break;
    // SB_ENDSCROLL and unknown codes keep the current position.
    default: break;
  }
  // The handler gets p by reference, so whatever it leaves there is the position SetPosition
  // clamps and applies.
  if (onScroll && code >= SB_LINEUP && code <= SB_ENDSCROLL) onScroll(this, ScrollCode(code), p);
  SetPosition(p);
  return true;
}

bool ScrollBar::SetProperty(const std::string& name, const formfile::Value& v) {
  if (name == "Min") min_ = v.AsInt();
  else if (name == "Max") max_ = v.AsInt();
  else if (name == "Position") position_ = v.AsInt();
  else if (name == "SmallChange") smallChange_ = v.AsInt();
  else if (name == "LargeChange") largeChange_ = v.AsInt();
  else if (name == "PageSize") v.AsInt();
  else if (name == "Kind") {
    static constexpr formfile::Named<ScrollBarKind> kNames[] = {{"sbHorizontal", ScrollBarKind::Horizontal},
                                                                {"sbVertical", ScrollBarKind::Vertical}};
    kind_ = v.AsEnum(kNames, "scroll bar kind");
  } else return Control::SetProperty(name, v);
  return true;
}

bool ScrollBar::BindEvent(const std::string& event, const std::string& handler, const HandlerTable& table, int line) {
  if (event == "OnChange") onChange = table.Get<void(Object*)>(handler, event, line);
  else if (event == "OnScroll") onScroll = table.Get<void(Object*, ScrollCode, int&)>(handler, event, line);
  else return Control::BindEvent(event, handler, table, line);
  return true;
}

}  // namespace gui
