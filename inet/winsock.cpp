/*
 * Binds Windows Sockets at run time. The constructor loads the library and calls WSAStartup. It
 * records a refusal in startupError_ instead of throwing, and a missing library leaves library_
 * null. Every wrapper goes through Entry and GetWinsockFunction, which look the entry up by name
 * on each call and throw while the binding is unusable. ResolveHost and HostAddress check names
 * first and turn failures into EWinsockError texts from the program's string table. The destructor
 * calls WSACleanup only after a successful start-up.
 */
#include <winsock2.h>

#include "inet/winsock.h"

#include <cstring>

#include "inet/errors.h"
#include "inet/url.h"

namespace inet {

TmsWinsock* Winsock = nullptr;

namespace {

// CheckHostName keeps names below this size, so a name plus its terminator fits 128 bytes.
constexpr size_t kNameBuffer = 128;  // names of at most 127 characters

void CheckHostName(const std::string& name) {
  if (name.empty()) throw EmsError("No host name given");
  if (name.size() >= kNameBuffer) {
    // Only the first 40 characters of an over-long name appear in the message.
    throw EmsError("Host name too long (at most 127 characters): " + name.substr(0, 40) + "...");
  }
  if (HasControlCharacters(name) || name.find(' ') != std::string::npos) {
    throw EmsError("Invalid character in host name");
  }
}

std::string CutText(const char* text, size_t max) {
  size_t n = strnlen(text, max);
  return std::string(text, n);
}

}  // namespace

std::string WinsockErrorText(int code) {
  // The code is cut to 16 bits: 10061 gives id 50061, and -1 becomes 65535, so its id is past
  // 0xFFFF and the fallback text is used.
  unsigned c = static_cast<uint16_t>(code);
  unsigned id = kInetErrorTextBase + c;
  char text[256] = {};
  // Identifiers are 16-bit: codes past 25535 have no text.
  if (id <= 0xFFFF && LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text) > 0) {
    return text;
  }
  return "Winsock error no " + std::to_string(c);
}

void RaiseWinsockError(int code) { throw EWinsockError(WinsockErrorText(code)); }

TmsWinsock::TmsWinsock(uint16_t requestedVersion, const char* libraryName) {
  WSADATA data;
  std::memset(&data, 0, sizeof data);
  // SEM_NOOPENFILEERRORBOX keeps Windows from showing a message box when the library cannot be
  // found. The previous mode is restored at once.
  UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  library_ = LoadLibraryA(libraryName);
  SetErrorMode(previous);
  // Without the library, startupError_ stays empty; later calls report "Winsock not loaded"
  // through the library_ check.
  if (!library_) return;
  int rc;
  try {
    // The WSAStartup wrapper looks its entry up directly, skipping the startupError_ check in
    // GetWinsockFunction.
    rc = WSAStartup(requestedVersion, &data);
  } catch (const gui::Exception& e) {
    startupError_ = e.what();
    return;
  }
  if (rc != 0) {
    // Any nonzero result gives the same text, and the version and limit fields keep their zero
    // defaults.
    startupError_ = "Invalid winsock version";
    return;
  }
  WinsockVersion = data.wVersion;
  HighVersion = data.wHighVersion;
  // CutText reads at most 255 bytes, so a field without a terminator is not read past that bound.
  Description = CutText(data.szDescription, 255);
  SystemStatus = CutText(data.szSystemStatus, 255);
  MaxSockets = data.iMaxSockets;
  MaxUdpDg = data.iMaxUdpDg;
}

TmsWinsock::~TmsWinsock() {
  if (!library_) return;
  // WSACleanup only pairs with a successful WSAStartup; with startupError_ set, Entry would throw
  // anyway.
  if (startupError_.empty()) {
    try {
      WSACleanup();
    } catch (const gui::Exception&) {
      // An entry missing at shutdown: nothing left to clean.
    }
  }
  FreeLibrary(library_);
  // Nulling library_ makes WinsockLoaded report false afterwards.
  library_ = nullptr;
}

FARPROC TmsWinsock::GetWinsockFunction(const char* name) const {
  if (!library_) throw EWinsockError("Winsock not loaded");
  // WSAStartup itself is looked up while the refusal is being recorded.
  if (!startupError_.empty()) throw EWinsockError(startupError_);
  // Entries are not cached: every wrapper call repeats this lookup.
  FARPROC entry = GetProcAddress(library_, name);
  if (!entry) throw EWinsockError(std::string("Function ") + name + " not found");
  return entry;
}

TSocket TmsWinsock::socket(int af, int type, int protocol) const {
  return Entry<SOCKET(WINAPI*)(int, int, int)>("socket")(af, type, protocol);
}
int TmsWinsock::connect(TSocket s, const sockaddr* address, int length) const {
  return Entry<int(WINAPI*)(SOCKET, const sockaddr*, int)>("connect")(s, address, length);
}
int TmsWinsock::send(TSocket s, const char* buffer, int length, int flags) const {
  return Entry<int(WINAPI*)(SOCKET, const char*, int, int)>("send")(s, buffer, length, flags);
}
int TmsWinsock::recv(TSocket s, char* buffer, int length, int flags) const {
  return Entry<int(WINAPI*)(SOCKET, char*, int, int)>("recv")(s, buffer, length, flags);
}
int TmsWinsock::closesocket(TSocket s) const {
  return Entry<int(WINAPI*)(SOCKET)>("closesocket")(s);
}
int TmsWinsock::ioctlsocket(TSocket s, long command, unsigned long* argument) const {
  return Entry<int(WINAPI*)(SOCKET, long, u_long*)>("ioctlsocket")(s, command, argument);
}
uint16_t TmsWinsock::htons(uint16_t port) const {
  return Entry<u_short(WINAPI*)(u_short)>("htons")(port);
}
unsigned long TmsWinsock::inet_addr(const char* text) const {
  return Entry<unsigned long(WINAPI*)(const char*)>("inet_addr")(text);
}
char* TmsWinsock::inet_ntoa(uint32_t address) const {
  in_addr a;
  a.s_addr = address;
  return Entry<char*(WINAPI*)(in_addr)>("inet_ntoa")(a);
}
hostent* TmsWinsock::gethostbyname(const char* name) const {
  return Entry<hostent*(WINAPI*)(const char*)>("gethostbyname")(name);
}
int TmsWinsock::WSAStartup(uint16_t version, WSAData* data) const {
  if (!library_) throw EWinsockError("Winsock not loaded");
  FARPROC entry = GetProcAddress(library_, "WSAStartup");
  if (!entry) throw EWinsockError("Function WSAStartup not found");
  return reinterpret_cast<int(WINAPI*)(WORD, WSAData*)>(entry)(version, data);
}
int TmsWinsock::WSACleanup() const { return Entry<int(WINAPI*)()>("WSACleanup")(); }
int TmsWinsock::WSAGetLastError() const { return Entry<int(WINAPI*)()>("WSAGetLastError")(); }
int TmsWinsock::WSAAsyncSelect(TSocket s, HWND window, unsigned message, long events) const {
  return Entry<int(WINAPI*)(SOCKET, HWND, u_int, long)>("WSAAsyncSelect")(s, window, message,
                                                                          events);
}

std::string TmsWinsock::ResolveHost(const std::string& name) const {
  CheckHostName(name);
  if (inet_addr(name.c_str()) != INADDR_NONE) return name;
  hostent* host = gethostbyname(name.c_str());
  if (!host) RaiseWinsockError(WSAGetLastError());
  // Only 4-byte (IPv4) results are used, and of them only the first address.
  if (host->h_length != 4 || !host->h_addr_list || !host->h_addr_list[0]) {
    RaiseWinsockError(WSANO_DATA);
  }
  uint32_t address;
  std::memcpy(&address, host->h_addr_list[0], 4);
  const char* text = inet_ntoa(address);
  if (!text) RaiseWinsockError(WSAGetLastError());
  // The text is copied into the returned string here, before any other call could reuse the buffer
  // inet_ntoa returns.
  return text;
}

uint32_t TmsWinsock::HostAddress(const std::string& dottedText) const {
  CheckHostName(dottedText);
  unsigned long address = inet_addr(dottedText.c_str());
  if (address == INADDR_NONE) RaiseWinsockError(WSAGetLastError());
  // The value is inet_addr's result as it stands, in network byte order.
  return static_cast<uint32_t>(address);
}

TmsWinsock& WinsockBinding() {
  if (!Winsock) throw EWinsockError("Winsock not loaded");
  return *Winsock;
}

}  // namespace inet
