// The suite's own binding of Windows Sockets 1.1: entry addresses looked up
// by name in wsock32.dll at run time, independent of any other binding.
#pragma once
#include <windows.h>  // brings the Winsock 1.1 types

#include <cstdint>

namespace comms {

// Function pointers with the Winsock 1.1 signatures, filled by BindWinsockEntries at the offsets
// named in its table, so the field order need not match the binding order. A field stays null
// until it is bound.
struct TWinsockEntries {
  SOCKET(WINAPI* accept)(SOCKET, sockaddr*, int*);
  int(WINAPI* bind)(SOCKET, const sockaddr*, int);
  int(WINAPI* closesocket)(SOCKET);
  int(WINAPI* connect)(SOCKET, const sockaddr*, int);
  // This field comes after connect here but is bound after inet_ntoa; because binding goes by
  // offset, the difference has no effect.
  int(WINAPI* ioctlsocket)(SOCKET, long, u_long*);
  int(WINAPI* getpeername)(SOCKET, sockaddr*, int*);
  int(WINAPI* getsockname)(SOCKET, sockaddr*, int*);
  int(WINAPI* getsockopt)(SOCKET, int, int, char*, int*);
  u_long(WINAPI* htonl)(u_long);
  u_short(WINAPI* htons)(u_short);
  unsigned long(WINAPI* inet_addr)(const char*);
  char*(WINAPI* inet_ntoa)(in_addr);
  int(WINAPI* listen)(SOCKET, int);
  u_long(WINAPI* ntohl)(u_long);
  u_short(WINAPI* ntohs)(u_short);
  int(WINAPI* recv)(SOCKET, char*, int, int);
  int(WINAPI* recvfrom)(SOCKET, char*, int, int, sockaddr*, int*);
  int(WINAPI* select)(int, fd_set*, fd_set*, fd_set*, const timeval*);
  int(WINAPI* send)(SOCKET, const char*, int, int);
  int(WINAPI* sendto)(SOCKET, const char*, int, int, const sockaddr*, int);
  int(WINAPI* setsockopt)(SOCKET, int, int, const char*, int);
  int(WINAPI* shutdown)(SOCKET, int);
  SOCKET(WINAPI* socket)(int, int, int);
  hostent*(WINAPI* gethostbyaddr)(const char*, int, int);
  hostent*(WINAPI* gethostbyname)(const char*);
  int(WINAPI* gethostname)(char*, int);
  servent*(WINAPI* getservbyport)(int, const char*);
  servent*(WINAPI* getservbyname)(const char*, const char*);
  protoent*(WINAPI* getprotobynumber)(int);
  protoent*(WINAPI* getprotobyname)(const char*);
  int(WINAPI* WSAStartup)(WORD, WSADATA*);
  int(WINAPI* WSACleanup)();
  void(WINAPI* WSASetLastError)(int);
  int(WINAPI* WSAGetLastError)();
  BOOL(WINAPI* WSAIsBlocking)();
  int(WINAPI* WSAUnhookBlockingHook)();
  FARPROC(WINAPI* WSASetBlockingHook)(FARPROC);
  int(WINAPI* WSACancelBlockingCall)();
  HANDLE(WINAPI* WSAAsyncGetServByName)(HWND, u_int, const char*, const char*, char*, int);
  HANDLE(WINAPI* WSAAsyncGetServByPort)(HWND, u_int, int, const char*, char*, int);
  HANDLE(WINAPI* WSAAsyncGetProtoByName)(HWND, u_int, const char*, char*, int);
  HANDLE(WINAPI* WSAAsyncGetProtoByNumber)(HWND, u_int, int, char*, int);
  HANDLE(WINAPI* WSAAsyncGetHostByName)(HWND, u_int, const char*, char*, int);
  HANDLE(WINAPI* WSAAsyncGetHostByAddr)(HWND, u_int, const char*, int, int, char*, int);
  int(WINAPI* WSACancelAsyncRequest)(HANDLE);
  int(WINAPI* WSAAsyncSelect)(SOCKET, HWND, u_int, long);
  void* Unbound1;  // never bound
  // Also absent from the binding table, so it keeps the zero that StartWinsockBindingUnit wrote.
  void* Unbound2;
};
// 48 fields of 4 bytes each, so the record compiles only where pointers are 32 bits wide.
static_assert(sizeof(TWinsockEntries) == 48 * 4, "48 entry addresses of 32 bits");
// Pins the size of the start-up record that WSAStartup fills through the bound entry.
static_assert(sizeof(WSADATA) == 400, "the Winsock 1.1 start-up record");
static_assert(sizeof(sockaddr_in) == 16, "IPv4 socket address");

extern TWinsockEntries WinsockEntries;
// Null until BindWinsockEntries loads the library; ReleaseWinsockLibrary frees it and sets it back
// to null.
extern HMODULE WinsockLibrary;

// Loads wsock32.dll once and binds the 46 entries; false when the library
// or an entry is missing.
bool BindWinsockEntries();
// Does nothing when no library is loaded, so a second call has no effect.
void ReleaseWinsockLibrary();

// Zeroes the entry record and forgets the library handle without freeing it; UnitStartup runs it
// fifth.
void StartWinsockBindingUnit();
// Frees the library. UnitShutdown walks the units in reverse, so this runs after the device socket
// unit has stopped.
void StopWinsockBindingUnit();

}  // namespace comms
