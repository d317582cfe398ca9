// How the suite's waiting loops keep the GUI thread alive: they hand every
// waiting message to the application, and sleep until the next message (a
// socket notification, a timer tick, user input) instead of spinning.
#pragma once

#include <exception>

namespace inet {

// Handles every message waiting in the thread's queue.
void PumpMessages();

// Sleeps until a message is waiting (one already queued counts) or
// timeoutMs pass, then handles the waiting messages.
void WaitForMessage(unsigned timeoutMs);

// True once the application has been asked to end: running operations
// stop as if canceled.
bool ApplicationTerminating();

// An exception from a timer handler: the application's exception handler.
void HandleException(const std::exception& e);

}  // namespace inet
