// Start-up and shutdown of the Internet client suite, run by the program in
// its ordered list of suites (after comms, before image).
#pragma once

namespace inet {

// Creates the process-wide Winsock binding. Never throws: when Windows
// Sockets is missing or refuses to start, the refusal is recorded and the
// first network call reports it.
void UnitStartup();

// Frees the binding (WSACleanup, then the library). Safe to call twice.
void UnitShutdown();

}  // namespace inet
