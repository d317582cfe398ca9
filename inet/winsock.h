// The process-wide binding of Windows Sockets 1.1: "wsock32.dll" loaded by
// name, every entry looked up by name at each call.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct sockaddr;
struct hostent;
struct WSAData;

namespace inet {

using TSocket = uintptr_t;
constexpr TSocket kInvalidSocket = ~static_cast<TSocket>(0);
constexpr int kSocketError = -1;
constexpr int WSAEWOULDBLOCK_ = 10035;
constexpr unsigned kInetErrorTextBase = 40000;  // string table: 40000 + code

// The text of a Windows Sockets error code: the program's string 40000 +
// code, else "Winsock error no " + code.
std::string WinsockErrorText(int code);
[[noreturn]] void RaiseWinsockError(int code);

class TmsWinsock {
 public:
  // Loads the library and starts Windows Sockets with the requested version
  // (257 = 1.1). Never throws: a missing library or a refusal is recorded
  // and raised by the first call that needs Windows Sockets.
  explicit TmsWinsock(uint16_t requestedVersion = 257, const char* libraryName = "wsock32.dll");
  ~TmsWinsock();
  TmsWinsock(const TmsWinsock&) = delete;
  TmsWinsock& operator=(const TmsWinsock&) = delete;

  bool WinsockLoaded() const { return library_ != nullptr; }
  // Empty unless WSAStartup refused ("Invalid winsock version").
  const std::string& StartupError() const { return startupError_; }

  // The entry called name; EWinsockError "Winsock not loaded", the recorded
  // start-up refusal, or "Function <name> not found".
  FARPROC GetWinsockFunction(const char* name) const;

  TSocket socket(int af, int type, int protocol) const;
  int connect(TSocket s, const sockaddr* address, int length) const;
  int send(TSocket s, const char* buffer, int length, int flags) const;
  int recv(TSocket s, char* buffer, int length, int flags) const;
  int closesocket(TSocket s) const;
  int ioctlsocket(TSocket s, long command, unsigned long* argument) const;
  uint16_t htons(uint16_t port) const;
  unsigned long inet_addr(const char* text) const;
  char* inet_ntoa(uint32_t address) const;
  hostent* gethostbyname(const char* name) const;
  int WSAStartup(uint16_t version, WSAData* data) const;
  int WSACleanup() const;
  int WSAGetLastError() const;
  int WSAAsyncSelect(TSocket s, HWND window, unsigned message, long events) const;

  static int WSAGetSelectError(LPARAM lParam) { return HIWORD(lParam); }
  static int WSAGetSelectEvent(LPARAM lParam) { return LOWORD(lParam); }

  // A dotted address text for a host name (unchanged when it already is
  // one). Names of more than 127 characters, empty names and names with
  // control characters are refused (EmsError).
  std::string ResolveHost(const std::string& name) const;
  // The network-order address of a dotted text.
  uint32_t HostAddress(const std::string& dottedText) const;

  uint16_t WinsockVersion = 0;
  uint16_t HighVersion = 0;
  std::string Description;
  std::string SystemStatus;
  uint16_t MaxSockets = 0;
  uint16_t MaxUdpDg = 0;

 private:
  template <class F>
  F Entry(const char* name) const { return reinterpret_cast<F>(GetWinsockFunction(name)); }

  HMODULE library_ = nullptr;
  std::string startupError_;
};

// The binding of the process; made by UnitStartup, nullptr before it.
extern TmsWinsock* Winsock;

// Winsock, or EWinsockError "Winsock not loaded" when there is none.
TmsWinsock& WinsockBinding();

}  // namespace inet
