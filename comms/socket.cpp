/*
 * Wraps Winsock 1.1 behind TApdSocket. The constructor binds the Winsock entry points, starts
 * Winsock and creates a hidden popup window whose messages reach SocketWindowMessage. Every socket
 * call first runs CheckStartup, which throws while StartupError is nonzero. A -1 result then
 * passes through Checked to HandleError, which calls onError or, with none set, throws an
 * EApdSocketException built from ErrorText. SelectEvents asks Winsock to post SocketNotifyMessage
 * to that window, and SocketNotify splits the message into event and error and calls the matching
 * handler. Exceptions that escape message handling go to the hook set by SetExceptionHook or, with
 * none set, to the debugger output.
 */
#include "comms/socket.h"

#include <windows.h>

#include "comms/error_text.h"

namespace comms {

namespace {
// A function-local static, so the hook is built on first use whatever the order of static
// initialisation.
ExceptionHook& Hook() {
  static ExceptionHook hook;
  return hook;
}
}  // namespace

void SetExceptionHook(ExceptionHook hook) { Hook() = std::move(hook); }

void ReportWindowException(const std::exception& e) {
  if (Hook()) {
    Hook()(e);
    return;
  }
  OutputDebugStringA(e.what());
}

void ReportUnknownWindowException() { ReportWindowException(std::runtime_error("unexpected error")); }

// Puts the code's text in place of the first "%s" of the ecWinsockNotStarted text, or appends it
// when there is no "%s". With no table text, the built-in format gives "Winsock not initialized -
// X" for a code whose text is "X".
EApdSocketException EApdSocketException::CreateNotStarted(int32_t code) {
  std::string format = ErrorText(ecWinsockNotStarted);
  if (format.empty()) format = "Winsock not initialized - %s";
  const auto at = format.find("%s");
  const std::string text = ErrorText(code);
  if (at != std::string::npos)
    format.replace(at, 2, text);
  else
    format += text;
  return EApdSocketException(format, code);
}

EApdSocketException EApdSocketException::CreateForCode(int32_t code) {
  return EApdSocketException(ErrorText(code), code);
}

TApdSocket::TApdSocket() {
  WinsockLoaded = BindWinsockEntries();
  if (!WinsockLoaded) {
    NotifyStartupError(ecLoadingWinsock);
    StartupError = ecLoadingWinsock;
    return;
  }
  // 0x0101 asks for version 1.1, with the major version in the low byte and the minor in the high
  // byte.
  StartupError = WinsockEntries.WSAStartup(0x0101, &WsaData);
  if (StartupError != 0) {
    NotifyStartupError(StartupError);
    return;
  }
  winsockStarted_ = true;
  // A version other than 1.1 keeps winsockStarted_ set, so the destructor still cleans up, but the
  // nonzero StartupError makes every later call throw.
  if (LOBYTE(WsaData.wVersion) != 1 || HIBYTE(WsaData.wVersion) != 1) {
    StartupError = ecWinsockVersion;
    NotifyStartupError(ecWinsockVersion);
  }
  window_.emplace(
      L"TApdSocketWindow",
      [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) { return SocketWindowMessage(message, wParam, lParam); },
      win::MessageWindowOptions::Hidden(WS_POPUP));
}

TApdSocket::~TApdSocket() {
  // Cleanup only balances a start-up that succeeded.
  if (WinsockLoaded && winsockStarted_) {
    WinsockEntries.WSACancelBlockingCall();
    WinsockEntries.WSACleanup();
  }
  window_.reset();
}

void TApdSocket::CheckStartup() const {
  if (StartupError != 0) throw EApdSocketException::CreateNotStarted(StartupError);
}

// Only -1 counts as a failure. Calls that pass quietWhenBlocking leave a wsaWouldBlock failure
// unreported, and the caller still gets -1 to deal with it.
int32_t TApdSocket::Checked(int32_t socket, int32_t result, bool quietWhenBlocking) {
  if (result == -1) {
    const int32_t code = WinsockEntries.WSAGetLastError();
    if (!(quietWhenBlocking && code == wsaWouldBlock)) HandleError(socket, code);
  }
  return result;
}

int32_t TApdSocket::NewStreamSocket() {
  CheckStartup();
  const int32_t s = static_cast<int32_t>(WinsockEntries.socket(AF_INET, SOCK_STREAM, 0));
  // Throws directly instead of going through HandleError, so onError is not called for this
  // failure.
  if (s == -1) throw EApdSocketException::CreateForCode(WinsockEntries.WSAGetLastError());
  return s;
}

int32_t TApdSocket::BindAddress(int32_t socket, sockaddr_in address) {
  CheckStartup();
  // 16 is the size of sockaddr_in.
  return Checked(socket, WinsockEntries.bind(socket, reinterpret_cast<sockaddr*>(&address), 16), false);
}

int32_t TApdSocket::ConnectAddress(int32_t socket, sockaddr_in address) {
  CheckStartup();
  return Checked(socket, WinsockEntries.connect(socket, reinterpret_cast<sockaddr*>(&address), 16), true);
}

int32_t TApdSocket::ListenOn(int32_t socket, int32_t backlog) {
  CheckStartup();
  return Checked(socket, WinsockEntries.listen(socket, backlog), true);
}

int32_t TApdSocket::AcceptPeer(int32_t socket, sockaddr_in& address) {
  CheckStartup();
  // accept reads this length of the address buffer and rewrites it.
  int length = 16;
  return Checked(socket,
                 static_cast<int32_t>(WinsockEntries.accept(socket, reinterpret_cast<sockaddr*>(&address), &length)),
                 false);
}

int32_t TApdSocket::CloseSock(int32_t socket) {
  CheckStartup();
  return Checked(socket, WinsockEntries.closesocket(socket), false);
}

int32_t TApdSocket::ReceiveData(int32_t socket, void* buffer, int32_t length, int32_t flags) {
  CheckStartup();
  return Checked(socket, WinsockEntries.recv(socket, static_cast<char*>(buffer), length, flags), true);
}

int32_t TApdSocket::SendData(int32_t socket, const void* buffer, int32_t length, int32_t flags) {
  CheckStartup();
  return Checked(socket, WinsockEntries.send(socket, static_cast<const char*>(buffer), length, flags), true);
}

int32_t TApdSocket::SelectEvents(int32_t socket, int32_t eventMask) {
  CheckStartup();
  return Checked(socket, WinsockEntries.WSAAsyncSelect(socket, WindowHandle(), SocketNotifyMessage, eventMask), false);
}

int32_t TApdSocket::SetOption(int32_t socket, int32_t level, int32_t optionName, const void* optionValue,
                              int32_t optionLength) {
  CheckStartup();
  return Checked(socket,
                 WinsockEntries.setsockopt(socket, level, optionName, static_cast<const char*>(optionValue),
                                           optionLength),
                 false);
}

int32_t TApdSocket::GetLastSocketError() {
  CheckStartup();
  return WinsockEntries.WSAGetLastError();
}

void TApdSocket::SocketNotify(WPARAM wParam, LPARAM lParam) {
  const auto socket = static_cast<int32_t>(wParam);
  // The low word of lParam holds the event and the high word holds its error code.
  const int32_t event = LOWORD(lParam);
  const int32_t error = HIWORD(lParam);
  if (error != 0) {
    HandleError(socket, error);
    // A connection that ends in an error (a reset) has ended all the same.
    if (event == FD_CLOSE) HandleClose(socket);
    return;
  }
  switch (event) {
    case FD_ACCEPT: HandleAccept(socket); break;
    case FD_CONNECT: HandleConnect(socket); break;
    case FD_CLOSE: HandleClose(socket); break;
    case FD_READ: HandleRead(socket); break;
    case FD_WRITE: HandleWrite(socket); break;
    default: break;
  }
}

LRESULT TApdSocket::SocketWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  try {
    if (message == SocketNotifyMessage) SocketNotify(wParam, lParam);
  } catch (const std::exception& e) {
    ReportWindowException(e);
  } catch (...) {
    ReportUnknownWindowException();
  }
  // Answering 1 to WM_QUERYENDSESSION lets the session end.
  if (message == WM_QUERYENDSESSION) result = 1;
  return result;  // everything else is answered with 0, without default processing
}

void TApdSocket::HandleAccept(int32_t socket) {
  if (onAccept) onAccept(this, socket);
}
void TApdSocket::HandleConnect(int32_t socket) {
  if (onConnect) onConnect(this, socket);
}
void TApdSocket::HandleClose(int32_t socket) {
  if (onClose) onClose(this, socket);
}
void TApdSocket::HandleRead(int32_t socket) {
  if (onRead) onRead(this, socket);
}
void TApdSocket::HandleWrite(int32_t socket) {
  if (onWrite) onWrite(this, socket);
}
// With no onError handler the failing call throws. During SocketNotify, that exception is caught
// in SocketWindowMessage and reported through the hook.
void TApdSocket::HandleError(int32_t socket, int32_t errorCode) {
  if (onError)
    onError(this, socket, errorCode);
  else
    throw EApdSocketException::CreateForCode(errorCode);
}

}  // namespace comms
