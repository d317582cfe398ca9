// The form library's dialogs size themselves to their main panel when they
// are shown: the panel with its left and top margins repeated on the far
// side, plus an allowance for the frame and the caption.
#pragma once

namespace gui {
class Control;
class Form;
}  // namespace gui

namespace formlib {

// What a form adds to its panel and the panel's margins.
struct FrameAllowance {
  int width;
  int height;
};
// The message and fatal error dialogs.
inline constexpr FrameAllowance kDialogFrame{10, 24};
// The download progress window and the credits box, 5 pixels taller.
inline constexpr FrameAllowance kTallDialogFrame{10, 29};
// The library form around its card.
inline constexpr FrameAllowance kCardFrame{8, 24};

struct FormSize {
  int width;
  int height;
};

// The size of a form around Panel.
FormSize SizeAroundPanel(const gui::Control& panel, FrameAllowance frame);
// Gives Form that size; its place stays.
void SizeToPanel(gui::Form& form, const gui::Control& panel, FrameAllowance frame);

}  // namespace formlib
