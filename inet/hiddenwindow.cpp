/*
 * Creates a message window routed to one handler and throws EmsError when it gets no handle.
 */
#include "inet/hiddenwindow.h"

#include <utility>

#include "inet/errors.h"

namespace inet {

HiddenWindow::HiddenWindow(Handler handler) : MessageWindow(L"TrevalexInetHiddenWindow", std::move(handler)) {
  if (!Handle()) throw EmsError("Cannot create a hidden window");
}

}  // namespace inet
