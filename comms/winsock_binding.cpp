/*
 * Binds the suite's Winsock entry record by name. A table pairs each export name with the offset
 * of its field, BindWinsockEntries loads the library and writes each looked-up address into place,
 * and the unit hooks zero the record at start-up and free the library at shutdown.
 */
#include "comms/winsock_binding.h"

#include <cstddef>
#include <cstring>

namespace comms {

TWinsockEntries WinsockEntries;
HMODULE WinsockLibrary = nullptr;

namespace {

struct Binding {
  const char* name;
  size_t offset;
};

// Stringizing the member name makes the export name and the field it fills the same word, so the
// two cannot drift apart.
#define ENTRY(n) {#n, offsetof(TWinsockEntries, n)}
// Binding order: the record's order, with ioctlsocket after inet_ntoa.
const Binding kBindings[] = {
    ENTRY(accept), ENTRY(bind), ENTRY(closesocket), ENTRY(connect), ENTRY(getpeername),
    ENTRY(getsockname), ENTRY(getsockopt), ENTRY(htonl), ENTRY(htons), ENTRY(inet_addr),
    ENTRY(inet_ntoa), ENTRY(ioctlsocket), ENTRY(listen), ENTRY(ntohl), ENTRY(ntohs),
    ENTRY(recv), ENTRY(recvfrom), ENTRY(select), ENTRY(send), ENTRY(sendto),
    ENTRY(setsockopt), ENTRY(shutdown), ENTRY(socket), ENTRY(gethostbyaddr), ENTRY(gethostbyname),
    ENTRY(gethostname), ENTRY(getservbyport), ENTRY(getservbyname), ENTRY(getprotobynumber),
    ENTRY(getprotobyname), ENTRY(WSAStartup), ENTRY(WSACleanup), ENTRY(WSASetLastError),
    ENTRY(WSAGetLastError), ENTRY(WSAIsBlocking), ENTRY(WSAUnhookBlockingHook),
    ENTRY(WSASetBlockingHook), ENTRY(WSACancelBlockingCall), ENTRY(WSAAsyncGetServByName),
    ENTRY(WSAAsyncGetServByPort), ENTRY(WSAAsyncGetProtoByName), ENTRY(WSAAsyncGetProtoByNumber),
    ENTRY(WSAAsyncGetHostByName), ENTRY(WSAAsyncGetHostByAddr), ENTRY(WSACancelAsyncRequest),
    ENTRY(WSAAsyncSelect),
};
#undef ENTRY
// Ties the table's length to the 46 bound fields of the record.
static_assert(sizeof kBindings / sizeof kBindings[0] == 46, "46 bound entries");

}  // namespace

bool BindWinsockEntries() {
  // The library is loaded only on the first call; later calls reuse the handle.
  if (WinsockLibrary == nullptr) WinsockLibrary = LoadLibraryA("WSOCK32");
  if (WinsockLibrary == nullptr) return false;
  for (const Binding& b : kBindings) {
    FARPROC address = GetProcAddress(WinsockLibrary, b.name);
    // Stops at the first missing export; the entries bound so far stay in the record and the
    // library stays loaded.
    if (address == nullptr) return false;
    // Copied byte for byte because the fields have different function types, each the size of a
    // FARPROC.
    std::memcpy(reinterpret_cast<char*>(&WinsockEntries) + b.offset, &address, sizeof address);
  }
  return true;
}

void ReleaseWinsockLibrary() {
  if (WinsockLibrary != nullptr) FreeLibrary(WinsockLibrary);
  WinsockLibrary = nullptr;
}

void StartWinsockBindingUnit() {
  std::memset(&WinsockEntries, 0, sizeof WinsockEntries);
  WinsockLibrary = nullptr;
}

void StopWinsockBindingUnit() { ReleaseWinsockLibrary(); }

}  // namespace comms
