/*
 * Shows a message in a modal box titled Error with one OK button.
 */
#include "image/errorbox.h"

#include "gui/dialogs.h"

namespace image {

void ShowErrorBox(const std::string& text) {
  gui::MessageBox(text, "Error", MB_OK | MB_ICONERROR);
}

}  // namespace image
