// The error box of the image suite (the class library's message dialog
// with the error icon and one OK button), shown through gui's modal hook.
#pragma once
#include <string>

namespace image {

void ShowErrorBox(const std::string& text);

}  // namespace image
