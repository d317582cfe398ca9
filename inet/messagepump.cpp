/*
 * Binds the suite's waiting hooks to the GUI application object: pumping, termination and
 * exception handling all go through gui::App().
 */
#include "inet/messagepump.h"

#include <windows.h>

#include "gui/application.h"

namespace inet {

void PumpMessages() { gui::App().ProcessMessages(); }

void WaitForMessage(unsigned timeoutMs) {
  // MWMO_INPUTAVAILABLE makes input already queued end the wait at once.
  MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  PumpMessages();
}

bool ApplicationTerminating() { return gui::App().Terminated(); }

void HandleException(const std::exception& e) { gui::App().HandleException(e); }

}  // namespace inet
