/*
 * Sizes a form around its panel: width is panel width + 2 × left + frame width, e.g. 300 + 2×8 +
 * 10 = 326, and height likewise.
 */
#include "formlib/panelsize.h"

#include "gui/form.h"

namespace formlib {

FormSize SizeAroundPanel(const gui::Control& panel, FrameAllowance frame) {
  return {panel.Width() + 2 * panel.Left() + frame.width, panel.Height() + 2 * panel.Top() + frame.height};
}

void SizeToPanel(gui::Form& form, const gui::Control& panel, FrameAllowance frame) {
  const FormSize size = SizeAroundPanel(panel, frame);
  form.SetWidth(size.width);
  form.SetHeight(size.height);
}

}  // namespace formlib
