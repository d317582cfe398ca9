/*
 * Shows a picture and sizes itself to it when AutoSize is on. Painting fills the client area with
 * the parent's colour, then draws the bitmap stretched to fit, centred or at the top-left corner.
 */
#include "gui/image.h"

namespace gui {

Image::Image() { SetBounds(0, 0, 105, 105); }

void Image::PictureChanged() {
  // Only a non-empty picture resizes the control. The position is kept.
  if (autoSize_ && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  Invalidate();
}

void Image::OnPaint(Canvas& canvas, const RECT&) {
  RECT r = ClientRect();
  if (Parent()) canvas.FillRect(r, Parent()->GetColor());
  if (picture_.Empty()) return;
  if (stretch_) {
    canvas.StretchDraw(r, picture_.Bitmap().Handle());
    return;
  }
  // For example, a client width of 105 and a picture 65 wide give x = 20. A picture larger than
  // the client gives a negative offset.
  int x = center_ ? (r.right - picture_.Width()) / 2 : 0;
  int y = center_ ? (r.bottom - picture_.Height()) / 2 : 0;
  canvas.Draw(x, y, picture_.Bitmap().Handle());
}

bool Image::SetProperty(const std::string& name, const formfile::Value& v) {
  // The value is a resource name, and loading it can throw EInvalidGraphic.
  if (name == "Picture.Data") picture_.Bitmap().LoadFromResource(v.AsString());
  else if (name == "Stretch") stretch_ = v.AsBool();
  else if (name == "Center") center_ = v.AsBool();
  else if (name == "AutoSize") autoSize_ = v.AsBool();
  else if (name == "Transparent") transparent_ = v.AsBool();
  else return Control::SetProperty(name, v);
  return true;
}

}  // namespace gui
