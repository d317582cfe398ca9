#include "comms/socket.h"

#include <windows.h>

#include "comms/error_text.h"
#include "gui/application.h"
#include "gui/exception.h"

namespace comms {

void ReportWindowException(const std::exception& e) { gui::App().HandleException(e); }
void ReportUnknownWindowException() { gui::App().HandleException(gui::Exception("unexpected error")); }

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

namespace {

const char kWindowClass[] = "TApdSocketWindow";

bool RegisterSocketWindowClass(WNDPROC proc) {
  WNDCLASSA existing;
  if (GetClassInfoA(GetModuleHandleA(nullptr), kWindowClass, &existing)) return true;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kWindowClass;
  return RegisterClassA(&wc) != 0;
}

}  // namespace

TApdSocket::TApdSocket() {
  WinsockLoaded = BindWinsockEntries();
  if (!WinsockLoaded) {
    NotifyStartupError(ecLoadingWinsock);
    StartupError = ecLoadingWinsock;
    return;
  }
  StartupError = WinsockEntries.WSAStartup(0x0101, &WsaData);
  if (StartupError != 0) {
    NotifyStartupError(StartupError);
    return;
  }
  WinsockStarted = true;
  if (LOBYTE(WsaData.wVersion) != 1 || HIBYTE(WsaData.wVersion) != 1) {
    StartupError = ecWinsockVersion;
    NotifyStartupError(ecWinsockVersion);
  }
  if (RegisterSocketWindowClass(&SocketWndProc)) {
    Window = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    if (Window) SetWindowLongPtrA(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

TApdSocket::~TApdSocket() {
  // Cleanup only balances a start-up that succeeded.
  if (WinsockLoaded && WinsockStarted) {
    WinsockEntries.WSACancelBlockingCall();
    WinsockEntries.WSACleanup();
  }
  if (Window) {
    SetWindowLongPtrA(Window, GWLP_USERDATA, 0);
    DestroyWindow(Window);
    Window = nullptr;
  }
}

void TApdSocket::CheckStartup() const {
  if (StartupError != 0) throw EApdSocketException::CreateNotStarted(StartupError);
}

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
  if (s == -1) throw EApdSocketException::CreateForCode(WinsockEntries.WSAGetLastError());
  return s;
}

int32_t TApdSocket::BindAddress(int32_t socket, sockaddr_in address) {
  CheckStartup();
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
  return Checked(socket, WinsockEntries.WSAAsyncSelect(socket, Window, SocketNotifyMessage, eventMask), false);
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

LRESULT CALLBACK TApdSocket::SocketWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TApdSocket*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Until the component is attached (creation) and after it has let go
  // (destruction), the window behaves as any window.
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT result = 0;
  try {
    if (message == SocketNotifyMessage) self->SocketNotify(wParam, lParam);
  } catch (const std::exception& e) {
    ReportWindowException(e);
  } catch (...) {
    ReportUnknownWindowException();
  }
  if (message == WM_QUERYENDSESSION) result = 1;
  return result;  // everything else is answered with 0, without default processing
}

void TApdSocket::HandleAccept(int32_t socket) {
  if (OnAccept) OnAccept(this, socket);
}
void TApdSocket::HandleConnect(int32_t socket) {
  if (OnConnect) OnConnect(this, socket);
}
void TApdSocket::HandleClose(int32_t socket) {
  if (OnClose) OnClose(this, socket);
}
void TApdSocket::HandleRead(int32_t socket) {
  if (OnRead) OnRead(this, socket);
}
void TApdSocket::HandleWrite(int32_t socket) {
  if (OnWrite) OnWrite(this, socket);
}
void TApdSocket::HandleError(int32_t socket, int32_t errorCode) {
  if (OnError)
    OnError(this, socket, errorCode);
  else
    throw EApdSocketException::CreateForCode(errorCode);
}

}  // namespace comms
