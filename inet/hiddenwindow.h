// A hidden message-only window whose messages go to one handler: the
// notification window of a socket and the window of a TmsTimer.
#pragma once

#include <windows.h>

#include "win/message_window.h"

namespace inet {

class HiddenWindow : public win::MessageWindow {
 public:
  using Handler = Procedure;
  // Throws EmsError when the window cannot be made.
  explicit HiddenWindow(Handler handler);
};

}  // namespace inet
