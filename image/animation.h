// Where a control's scrolling message or credit roll stands. The control
// owns one (TPMultiImage::MessageAnimation()); the settings and text stay
// from one file to the next, as the message files expect.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/colors.h"
#include "gui/handles.h"
#include "image/messagefile.h"

namespace image {

struct MessageAnimationState {
  MessageSettings settings;         // font, speed divider, back colour
  std::string text;                 // the message, or the current credit line with its blanks
  std::vector<std::string> lines;   // the credit lines
  int lineIndex = 0;
  int areaWidth = 0, areaHeight = 0;  // the control's size when the text started
  gui::BitmapHandle textBitmap;     // the text on the back colour
  int textWidth = 0, lineHeight = 0;
  int left = 0, right = 0, top = 0, bottom = 0;  // of the text bitmap, client coordinates
  gui::Color savedColor = 0;        // the control's colour before the animation
  int64_t stepCounter = 0;          // step messages since the last step
};

}  // namespace image
