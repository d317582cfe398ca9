// TPMultiImage's scroll bars: two bars and the square between them, child
// windows of the control, placed and ranged by the view arithmetic
// (viewlayout) and moving the view when the user scrolls.
#include "image/multiimage.h"
#include "image/viewlayout.h"

namespace image {
namespace {

// Windows keeps a size of -1 as 0: both mean out of sight.
void Place(gui::Control& c, const view::Rect& r) {
  // Sizes count as equal when both are 0 or below, so a part hidden at -1, which Windows reports
  // as 0, is not moved again on every layout.
  auto same = [](int a, int b) { return a == b || (a <= 0 && b <= 0); };
  if (c.Left() != r.left || c.Top() != r.top || !same(c.Width(), r.width) || !same(c.Height(), r.height))
    c.SetBounds(r.left, r.top, r.width, r.height);
}

void Range(gui::ScrollBar& bar, int position, int max) {
  // SetParams is called only when the range or position differs, so an unchanged layout leaves the
  // bar untouched.
  if (bar.Min() != 0 || bar.Max() != max || bar.Position() != position) bar.SetParams(position, 0, max);
}

}  // namespace

void TPMultiImage::CreateScrollParts() {
  vertBar_ = std::make_unique<gui::ScrollBar>();
  horzBar_ = std::make_unique<gui::ScrollBar>();
  cornerPanel_ = std::make_unique<gui::Panel>();
  vertBar_->SetKind(gui::ScrollBarKind::Vertical);
  horzBar_->SetKind(gui::ScrollBarKind::Horizontal);
  // pos is the bar's new position in screen pixels; VertScroll and HorzScroll turn it into a
  // picture pixel.
  vertBar_->onScroll = [this](gui::Object* s, gui::ScrollCode code, int& pos) { VertScroll(s, code, pos); };
  horzBar_->onScroll = [this](gui::Object* s, gui::ScrollCode code, int& pos) { HorzScroll(s, code, pos); };
  for (gui::Control* part : {static_cast<gui::Control*>(vertBar_.get()), static_cast<gui::Control*>(horzBar_.get()),
                             static_cast<gui::Control*>(cornerPanel_.get())}) {
    part->SetTabStop(false);
    part->SetBounds(0, 0, 0, 0);  // out of sight until laid out
  }
}

void TPMultiImage::LayoutScrollBars() {
  view::ScrollBarInput in;
  // Without a picture the size stays 0 by 0, and hasGraphic is false, so the bars stay hidden.
  if (!picture_.Empty()) in.picture = {picture_.Width(), picture_.Height()};
  in.control = {Width(), Height()};
  in.zoom = ZoomFactor;
  in.scrollX = ScrollX;
  in.scrollY = ScrollY;
  in.barWidth = scrollbarWidth_;
  in.hasGraphic = !picture_.Empty();
  in.stretched = stretch_ || stretchRatio_;
  in.scrolling = scrolling_;
  in.showScrollbars = showScrollbars_;
  const view::ScrollBarLayout l = view::LayoutScrollBars(in);
  Place(*vertBar_, l.vert);
  Place(*horzBar_, l.horz);
  Place(*cornerPanel_, l.corner);
  // The bars take part in Tab order only while shown and only when the control itself is a tab
  // stop.
  const bool tab = l.needed && TabStop();
  if (vertBar_->TabStop() != tab) vertBar_->SetTabStop(tab);
  if (horzBar_->TabStop() != tab) horzBar_->SetTabStop(tab);
  // Hidden bars keep their old range; it is set again when they show.
  if (!l.needed) return;
  Range(*horzBar_, l.horzPos, l.horzMax);
  Range(*vertBar_, l.vertPos, l.vertMax);
}

void TPMultiImage::InvalidateScrollParts() {
  for (gui::Control* part : {static_cast<gui::Control*>(vertBar_.get()), static_cast<gui::Control*>(horzBar_.get()),
                             static_cast<gui::Control*>(cornerPanel_.get())})
    if (part->Width() > 1) part->Invalidate();
}

void TPMultiImage::VertScroll(gui::Object*, gui::ScrollCode, int& position) {
  // Dividing the bar position by the zoom gives the picture pixel: position 300 at zoom 1.5
  // scrolls to pixel 200.
  ScrollY = view::ScrollFromBarPosition(position, ZoomFactor);
  Repaint();
}

void TPMultiImage::HorzScroll(gui::Object*, gui::ScrollCode, int& position) {
  ScrollX = view::ScrollFromBarPosition(position, ZoomFactor);
  Repaint();
}

void TPMultiImage::SetScrollbarWidth(int v) {
  if (v == scrollbarWidth_) return;
  scrollbarWidth_ = v;
  Repaint();
}

}  // namespace image
