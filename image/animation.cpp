// The control's scrolling message and credit roll.
#include "image/multiimage.h"

namespace image {

void TPMultiImage::StopMessageAnimation(bool clearPicture) {
  scrollingMessage_ = creditMessage_ = false;
  if (clearPicture) picture_.Clear();
}

}  // namespace image
