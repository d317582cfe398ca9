// TCP client sockets: TmsSocketBase (handle, notification window, blocking
// switch, time counter), TmsSocket (events, sending and receiving lines,
// streams and chunked bodies) and TmsClientSocket (host, port, proxy and
// the connect sequence). Every failure is raised as an exception of
// inet/errors.h; an operation that raises leaves the connection open for
// Disconnect, except a failed Connect, which closes its own socket.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/object.h"
#include "inet/hiddenwindow.h"
#include "inet/linebuffer.h"
#include "inet/memorystream.h"
#include "inet/timer.h"
#include "inet/winsock.h"

namespace inet {

// The notification message of the socket window (WM_USER + 1122).
constexpr UINT kSocketMessage = WM_USER + 1122;

using TmsProgressEvent = std::function<void(gui::Object* sender, int Perc, int ByteCount, int LineCount)>;
using TmsLineTransferEvent = std::function<void(gui::Object* sender, const std::string& TheLine)>;
using TmsSocketEvent = std::function<void(gui::Object* sender, int error)>;

class TmsSocketBase : public gui::Object {
 public:
  TmsSocketBase();
  ~TmsSocketBase() override;

  static constexpr const char* kVersion = "2.02";
  std::string Version() const { return kVersion; }

  int TimeOut() const { return timeOut_; }
  // Also sets the running counter's time-out.
  void SetTimeOut(int seconds);
  // The mode the next Connect uses.
  bool Blocking() const { return blocking_; }
  void SetBlocking(bool blocking) { blocking_ = blocking; }
  HWND WindowHandle() const { return window_.Handle(); }
  bool HasTimeCounter() const { return timeCounter_ != nullptr; }

  int SleepTime = -1;  // pause after each pass of a transfer loop, none when < 0
  TSocket SocketHandle = kInvalidSocket;
  int LastResult = 0;
  uint16_t SocketError = 0;

  bool SetProperty(const std::string& name, const gui::formfile::Value& value) override;

 protected:
  virtual LRESULT SocketWindowProc(UINT msg, WPARAM wp, LPARAM lp) = 0;
  // Switches the open socket between blocking and non-blocking calls; only
  // a non-blocking socket has a time counter.
  void SetBlockingMode(bool blocking);
  void StartTimeOut();
  void ResetTimeOut();
  // Stops the counter and forgets a time-out it reached: what one
  // operation counted never falls on the next.
  void EndTimeOut();
  // Ends the counter when an operation is left, however it is left.
  class TimeOutScope {
   public:
    explicit TimeOutScope(TmsSocketBase& socket) : socket_(socket) {}
    TimeOutScope(const TimeOutScope&) = delete;
    TimeOutScope& operator=(const TimeOutScope&) = delete;
    ~TimeOutScope() { socket_.EndTimeOut(); }

   private:
    TmsSocketBase& socket_;
  };
  bool TimedOut() const;
  [[noreturn]] void RaiseSocketError(int code) const;
  [[noreturn]] void RaiseLastError() const;

 private:
  HiddenWindow window_;
  int timeOut_ = 60;
  bool blocking_ = false;
  std::unique_ptr<TmsTimeCounter> timeCounter_;
};

class TmsSocket : public TmsSocketBase {
 public:
  TmsSocket();
  ~TmsSocket() override;
  const char* ClassName() const override { return "TmsSocket"; }

  // Clears Connected, Closed, Canceled and SocketError; restarts the counter.
  virtual void ResetState();
  // Asks for notifications (non-blocking mode only).
  void EnableAsyncEvents();
  void SendBuffer(const void* buffer, size_t count);
  // One recv with Flags (bytes read ahead by ReadLine come first).
  int Receive(void* buffer, int length);
  void SendLine(const std::string& text);
  // One line without its LF; the first CR in it is removed. A line longer
  // than 2046 bytes raises EmsError. At the peer's close the partial line.
  std::string ReadLine();
  // True when the last ReadLine ended at an LF, false when at the close.
  bool LastLineComplete() const { return lastLineComplete_; }
  void SendStream(MemoryStream& stream, size_t offset);
  // Length bytes (EmsError when the peer closes before), or, when Length is
  // 0 or less, everything until the peer closes; at most MaxReceiveSize.
  void ReceiveStream(MemoryStream& stream, long long length, size_t offset);
  // A chunked body: strict hexadecimal sizes, extensions allowed, an empty
  // line after each chunk, trailer fields skipped; at most MaxReceiveSize.
  void ReceiveChunked(MemoryStream& stream);
  bool IsStreamSocket() const { return SocketType == 1 && Protocol == 0; }
  // Closes the socket and fires onDisconnected; nothing without a socket.
  void Disconnect();

  gui::NotifyEvent onDisconnected;
  gui::NotifyEvent onConnected;
  TmsProgressEvent onTransferProgress;
  TmsLineTransferEvent onLineSent;
  TmsLineTransferEvent onLineReceived;
  TmsSocketEvent onReadReady, onWriteReady, onOutOfBand;
  uint32_t Flags = 0;
  bool LogLines = false;
  bool Canceled = false;
  std::vector<std::string> LineLog;
  int SocketType = 1;  // SOCK_STREAM
  int Protocol = 0;
  bool Connected = false;
  bool Closed = false;
  // Largest body ReceiveStream and ReceiveChunked accept.
  size_t MaxReceiveSize = 256u << 20;

  bool BindEvent(const std::string& event, const std::string& handler,
                 const gui::HandlerTable& table, int line) override;

 protected:
  LRESULT SocketWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  // Closes the handle without events (failed connects).
  void CloseQuietly();
  // Stops a loop: canceled by the caller or by the application's end.
  bool StopRequested() const;
  // What one pass of a transfer loop did.
  enum class Pass {
    Moved,    // bytes moved: the time-out starts again, then the pass ends
    MovedOn,  // bytes moved and more are at hand: the time-out starts again,
              // the next pass follows at once
    Waiting,  // nothing moved yet: wait for a notification, then the pass ends
    Ended,    // the pass ends (the peer closed)
  };
  // The loop of every transfer, under the time counter. Each pass, in this
  // order: the loop ends once `finished` holds; a time-out is raised; a
  // stop is raised as a cancel; then `pass` runs. However the loop is left,
  // an exception from `pass` included, the counter ends with it.
  void RunTransfer(const std::function<bool()>& finished, const std::function<Pass()>& pass);
  // A failed call of a transfer loop: raised unless the loop may go on.
  void CheckResult(int result);

 private:
  int ReceiveSome(char* buffer, int length);
  // After a pass that made no progress in non-blocking mode: sleeps until
  // the next notification or tick.
  void WaitForProgress();
  // After each pass: the message pump (non-blocking; skipped when pump is
  // false), then Pause.
  void EndOfPass(bool pump);
  // SleepTime, when it is 0 or more.
  void Pause() const;
  [[noreturn]] void RaiseBodyTooLarge() const;
  LineBuffer readAhead_;
  bool lastLineComplete_ = true;
};

class TmsClientSocket : public TmsSocket {
 public:
  TmsClientSocket();
  const char* ClassName() const override { return "TmsClientSocket"; }

  const std::string& Host() const { return host_; }
  // "name:port" sets the port too unless a proxy is set (see inet/url.h).
  void SetHost(const std::string& text);
  const std::string& Proxy() const { return proxy_; }
  void SetProxy(const std::string& text);

  int Port = 0;  // 1..65535; 0 is refused by Connect
  int ProxyPort = 0;
  int DefaultPort = 0;
  gui::NotifyEvent onConnecting;

  virtual int GetReplyCode(const std::string& line) { return 1; }
  // Opens the connection to Host:Port, or to Proxy:ProxyPort when a proxy
  // is set. On failure the socket is closed again.
  virtual void Connect();

  bool SetProperty(const std::string& name, const gui::formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const gui::HandlerTable& table, int line) override;

 private:
  std::string host_;
  std::string proxy_;
};

}  // namespace inet
