// TApdSocket: starts Winsock through the suite's binding, owns a hidden
// window that receives the asynchronous socket notifications, turns each into
// an event operation, and wraps the socket calls it needs.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "comms/winsock_binding.h"
#include "win/message_window.h"

namespace comms {

constexpr UINT SocketNotifyMessage = 0x0B11;

// Winsock codes the suite reports itself.
enum : int32_t {
  ecWinsockError = 9001,
  ecLoadingWinsock = 9002,
  ecWinsockVersion = 9003,
  ecWinsockNotStarted = 9004,
  ecBadPort = 9005,
  ecConnected = 9006,
  ecCannotResolve = 9007,
  wsaWouldBlock = 10035,
};

class EApdSocketException : public std::runtime_error {
 public:
  // "Winsock not initialized - <text of code>".
  static EApdSocketException CreateNotStarted(int32_t code);
  // The text of code alone.
  static EApdSocketException CreateForCode(int32_t code);
  int32_t ErrorCode;

 private:
  EApdSocketException(const std::string& message, int32_t code) : std::runtime_error(message), ErrorCode(code) {}
};

// What becomes of an exception raised while one of the suite's windows
// handled a message (or while its timer ran): it never leaves the window
// procedure, and goes to the hook the application hands the suite at
// start-up (its exception handler). Without a hook it goes to the debugger's
// output.
using ExceptionHook = std::function<void(const std::exception&)>;
void SetExceptionHook(ExceptionHook hook);
void ReportWindowException(const std::exception& e);
void ReportUnknownWindowException();

class TApdSocket {
 public:
  using TSocketEvent = std::function<void(TApdSocket* sender, int32_t socket)>;
  using TSocketErrorEvent = std::function<void(TApdSocket* sender, int32_t socket, int32_t errorCode)>;

  TApdSocket();
  virtual ~TApdSocket();
  TApdSocket(const TApdSocket&) = delete;
  TApdSocket& operator=(const TApdSocket&) = delete;

  int32_t NewStreamSocket();
  int32_t BindAddress(int32_t socket, sockaddr_in address);
  int32_t ConnectAddress(int32_t socket, sockaddr_in address);
  int32_t ListenOn(int32_t socket, int32_t backlog);
  int32_t AcceptPeer(int32_t socket, sockaddr_in& address);
  int32_t CloseSock(int32_t socket);
  int32_t ReceiveData(int32_t socket, void* buffer, int32_t length, int32_t flags);
  int32_t SendData(int32_t socket, const void* buffer, int32_t length, int32_t flags);
  int32_t SelectEvents(int32_t socket, int32_t eventMask);
  int32_t SetOption(int32_t socket, int32_t level, int32_t optionName, const void* optionValue,
                    int32_t optionLength);
  int32_t GetLastSocketError();
  HWND WindowHandle() const { return window_ ? window_->Handle() : nullptr; }

  bool WinsockLoaded = false;
  int32_t StartupError = 0;
  WSADATA WsaData = {};

  TSocketEvent onAccept, onConnect, onClose, onRead, onWrite;
  TSocketErrorEvent onError;

  // Handles one notification (socket in wParam, event and error in lParam).
  void SocketNotify(WPARAM wParam, LPARAM lParam);

 protected:
  virtual void HandleAccept(int32_t socket);
  virtual void HandleConnect(int32_t socket);
  virtual void HandleClose(int32_t socket);
  virtual void HandleError(int32_t socket, int32_t errorCode);
  virtual void HandleRead(int32_t socket);
  virtual void HandleWrite(int32_t socket);
  virtual void NotifyStartupError(int32_t code) {}

 private:
  void CheckStartup() const;
  // Reports a failed call unless it only would have blocked.
  int32_t Checked(int32_t socket, int32_t result, bool quietWhenBlocking);
  LRESULT SocketWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // A hidden top-level window, so that it also hears WM_QUERYENDSESSION.
  std::optional<win::MessageWindow> window_;
  bool winsockStarted_ = false;  // WSAStartup succeeded: WSACleanup is owed
};

}  // namespace comms
