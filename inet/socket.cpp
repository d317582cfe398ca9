/*
 * Implements the Winsock client sockets. Every transfer runs through RunTransfer, which repeats a
 * pass under the time counter and raises on a time-out or a stop. In non-blocking mode,
 * RunTransfer sleeps on the message queue until a notification posted to the hidden window reaches
 * SocketWindowProc. ReadLine receives large blocks into the LineBuffer, and ReceiveSome hands out
 * those read-ahead bytes before calling recv again, so ReceiveStream and ReceiveChunked get the
 * bytes that follow a line. Connect creates the socket, applies the blocking mode and
 * notifications, connects, and in non-blocking mode waits for the connect notification.
 */
#include <winsock2.h>

#include "inet/socket.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "inet/chunked.h"
#include "inet/errors.h"
#include "inet/messagepump.h"
#include "inet/url.h"

namespace inet {

namespace {

// Size of each piece SendStream reads from its stream and sends.
constexpr size_t kBlock = 32768;
// Bodies are received straight into their stream in larger pieces: under
// Wine each receive call costs far more than copying its bytes.
constexpr size_t kReceiveBlock = 1u << 20;
// These are the notifications EnableAsyncEvents asks for; SocketWindowProc turns each one into its
// event.
constexpr long kAsyncEvents = FD_READ | FD_WRITE | FD_OOB | FD_CONNECT | FD_CLOSE;  // 55
// Longest sleep between two looks at a waiting operation; a notification
// or a tick wakes it sooner.
constexpr unsigned kWaitSlice = 1000;

// Rounds to the nearest percent: 1 of 3 gives 33 and 2 of 3 gives 67. A total of 0 or less counts
// as done, giving 100.
int Percent(long long position, long long total) {
  if (total <= 0) return 100;
  return static_cast<int>(std::llround(static_cast<double>(position) * 100.0 / total));
}

}  // namespace

// ---------------------------------------------------------------- base

TmsSocketBase::TmsSocketBase()
    : window_([this](HWND h, UINT m, WPARAM w, LPARAM l) {
        // Only the socket message reaches the object; every other message gets default window
        // handling.
        return m == kSocketMessage ? SocketWindowProc(m, w, l) : DefWindowProcA(h, m, w, l);
      }),
      timeCounter_(std::make_unique<TmsTimeCounter>()) {}

TmsSocketBase::~TmsSocketBase() = default;

void TmsSocketBase::SetTimeOut(int seconds) {
  timeOut_ = seconds;
  // timeOut_ is kept even when there is no counter, so SetBlockingMode can give it to a counter
  // created later.
  if (timeCounter_) timeCounter_->TimeOut = seconds;
}

bool TmsSocketBase::SetProperty(const std::string& name, const gui::formfile::Value& value) {
  if (name == "Version") {
    value.AsString();  // read only: the stored text is ignored
    return true;
  }
  if (name == "TimeOut") {
    SetTimeOut(value.AsInt());
    return true;
  }
  if (name == "Blocking") {
    SetBlocking(value.AsBool());
    return true;
  }
  // Unknown names go to the base class, whose answer is returned.
  return gui::Object::SetProperty(name, value);
}

void TmsSocketBase::SetBlockingMode(bool blocking) {
  TmsWinsock& ws = WinsockBinding();
  // FIONBIO takes a nonzero argument for non-blocking, so blocking passes 0.
  unsigned long argument = blocking ? 0 : 1;
  if (blocking) {
    // Notifications are turned off first: WSAAsyncSelect keeps a socket non-blocking, and FIONBIO
    // cannot switch it back to blocking while a selection is active.
    if (ws.WSAAsyncSelect(SocketHandle, window_.Handle(), kSocketMessage, 0) == kSocketError) {
      RaiseLastError();
    }
    if (ws.ioctlsocket(SocketHandle, FIONBIO, &argument) == kSocketError) RaiseLastError();
    // Without a counter, StartTimeOut, ResetTimeOut and EndTimeOut do nothing and TimedOut stays
    // false.
    timeCounter_.reset();
    return;
  }
  if (ws.ioctlsocket(SocketHandle, FIONBIO, &argument) == kSocketError) RaiseLastError();
  // A counter created here takes the stored time-out, since SetTimeOut may have run while no
  // counter existed.
  if (!timeCounter_) {
    timeCounter_ = std::make_unique<TmsTimeCounter>();
    timeCounter_->TimeOut = timeOut_;
  }
}

void TmsSocketBase::StartTimeOut() {
  if (timeCounter_) timeCounter_->Start();
}
void TmsSocketBase::ResetTimeOut() {
  if (timeCounter_) timeCounter_->Reset();
}
void TmsSocketBase::EndTimeOut() {
  if (!timeCounter_) return;
  timeCounter_->Stop();
  timeCounter_->Clear();
}
bool TmsSocketBase::TimedOut() const { return timeCounter_ && timeCounter_->TimedOut(); }

void TmsSocketBase::RaiseSocketError(int code) const { RaiseWinsockError(code); }

void TmsSocketBase::RaiseLastError() const { RaiseWinsockError(WinsockBinding().WSAGetLastError()); }

// ---------------------------------------------------------------- socket

TmsSocket::TmsSocket() = default;

TmsSocket::~TmsSocket() {
  // A socket still open at destruction is closed without events.
  CloseQuietly();
}

LRESULT TmsSocket::SocketWindowProc(UINT, WPARAM wp, LPARAM lp) {
  // Notifications of a socket closed earlier may still be queued.
  if (static_cast<TSocket>(wp) != SocketHandle) return 0;
  // An error that comes with a notification is stored and the event is dropped; Connect's wait
  // ends on a nonzero SocketError and raises it.
  SocketError = static_cast<uint16_t>(TmsWinsock::WSAGetSelectError(lp));
  if (SocketError != 0) return 0;
  switch (TmsWinsock::WSAGetSelectEvent(lp)) {
    case FD_READ:
      if (onReadReady) onReadReady(this, 0);
      break;
    case FD_WRITE:
      if (onWriteReady) onWriteReady(this, 0);
      break;
    case FD_OOB:
      if (onOutOfBand) onOutOfBand(this, 0);
      break;
    case FD_CONNECT:
      // Setting Connected here is what ends the wait loop in Connect.
      Connected = true;
      if (onConnected) onConnected(this);
      break;
    case FD_CLOSE:
      Closed = true;
      if (onDisconnected) onDisconnected(this);
      break;
    default:
      break;
  }
  return 0;
}

void TmsSocket::ResetState() {
  Connected = false;
  Closed = false;
  Canceled = false;
  SocketError = 0;
  ResetTimeOut();
}

void TmsSocket::EnableAsyncEvents() {
  // A blocking socket asks for no window notifications.
  if (Blocking()) return;
  if (WinsockBinding().WSAAsyncSelect(SocketHandle, WindowHandle(), kSocketMessage,
                                      kAsyncEvents) == kSocketError) {
    RaiseLastError();
  }
}

// RunTransfer checks this on every pass; it also keeps CheckResult from raising a socket error
// while a stop is pending.
bool TmsSocket::StopRequested() const { return Canceled || ApplicationTerminating(); }

void TmsSocket::WaitForProgress() {
  if (!Blocking()) WaitForMessage(kWaitSlice);
}

void TmsSocket::Pause() const {
  // SleepTime is in milliseconds, the unit Sleep takes.
  if (SleepTime >= 0) Sleep(static_cast<DWORD>(SleepTime));
}

void TmsSocket::EndOfPass(bool pump) {
  if (pump && !Blocking()) PumpMessages();
  Pause();
}

void TmsSocket::RunTransfer(const std::function<bool()>& finished, const std::function<Pass()>& pass) {
  // A tick handled in the last pump, or after an error raised inside a
  // pass, belongs to this transfer: the next one starts clean.
  const TimeOutScope timeOut(*this);
  // The counter starts once for the whole loop, and each pass that moves bytes starts it again, so
  // the time-out measures a silence rather than the total time.
  StartTimeOut();
  while (!finished()) {
    // Time-out, then stop, then the pass: a loop whose finished test already holds raises neither.
    if (TimedOut()) throw EmsTimedOutError();
    if (StopRequested()) throw EmsCanceledError();
    const Pass done = pass();
    if (done == Pass::Moved || done == Pass::MovedOn) ResetTimeOut();
    // Only a waiting pass sleeps; in blocking mode the socket call itself waited, so
    // WaitForProgress does nothing.
    if (done == Pass::Waiting) WaitForProgress();
    // Bytes already at hand go on without the pump, not without SleepTime.
    EndOfPass(done != Pass::MovedOn);
  }
}

void TmsSocket::CheckResult(int result) {
  if (result != kSocketError) return;
  int code = WinsockBinding().WSAGetLastError();
  // In blocking mode every failure is raised; RaiseSocketError does not return.
  if (Blocking()) RaiseSocketError(code);
  // A would-block, or a failure while a stop or time-out is pending, returns here, so that the
  // loop's own checks raise the cancel or the time-out instead.
  if (code == WSAEWOULDBLOCK_ || StopRequested() || TimedOut()) return;
  RaiseSocketError(code);
}

void TmsSocket::SendBuffer(const void* buffer, size_t count) {
  TmsWinsock& ws = WinsockBinding();
  const char* bytes = static_cast<const char*>(buffer);
  size_t sent = 0;
  bool done = false;  // a count of 0 is done after one send of 0 bytes
  RunTransfer([&] { return done; }, [&] {
    // Each send is capped at 2^30 bytes, so the length always fits in an int.
    size_t piece = count - sent < (1u << 30) ? count - sent : (1u << 30);
    LastResult = ws.send(SocketHandle, bytes + sent, static_cast<int>(piece),
                         static_cast<int>(Flags));
    CheckResult(LastResult);
    // A negative result that CheckResult let through waits for a write notification before the
    // next try.
    if (LastResult < 0) return Pass::Waiting;
    sent += static_cast<size_t>(LastResult);
    // A partial send leaves the rest for later passes: 100 bytes sent as 60 and then 40 end after
    // two passes.
    done = sent >= count;
    return Pass::Moved;
  });
}

void TmsSocket::SendLine(const std::string& text) {
  // CRLF is added only on the wire; the log and the event get the text without it.
  std::string line = text + "\r\n";
  SendBuffer(line.data(), line.size());
  if (LogLines) LineLog.push_back(text);
  if (onLineSent) onLineSent(this, text);
}

int TmsSocket::ReceiveSome(char* buffer, int length) {
  // Bytes that ReadLine read ahead are handed out first, and recv is called only once they are
  // gone, so the byte order on the connection is kept.
  if (readAhead_.Available()) {
    LastResult = static_cast<int>(readAhead_.Take(buffer, static_cast<size_t>(length)));
    return LastResult;
  }
  LastResult = WinsockBinding().recv(SocketHandle, buffer, length, static_cast<int>(Flags));
  return LastResult;
}

int TmsSocket::Receive(void* buffer, int length) {
  return ReceiveSome(static_cast<char*>(buffer), length);
}

std::string TmsSocket::ReadLine() {
  std::string line;
  bool done = false;
  RunTransfer([&] { return done; }, [&] {
    // A line already buffered is returned without any socket call.
    const LineBuffer::Status status = readAhead_.TakeLine(line);
    if (status == LineBuffer::Status::Line) {
      lastLineComplete_ = true;
      done = true;
      // MovedOn skips the pump, so a line already at hand is returned without handling messages
      // first.
      return Pass::MovedOn;
    }
    if (status == LineBuffer::Status::TooLong) {
      throw EmsError("Line too long (more than 2046 bytes) received from the server");
    }
    // Receives up to kReceiveBlock bytes straight into the end of the buffer; CommitAppend keeps
    // only what arrived.
    char* room = readAhead_.PrepareAppend(kReceiveBlock);
    LastResult = WinsockBinding().recv(SocketHandle, room, static_cast<int>(kReceiveBlock),
                                       static_cast<int>(Flags));
    if (LastResult > 0) readAhead_.CommitAppend(static_cast<size_t>(LastResult));
    CheckResult(LastResult);
    if (LastResult > 0) return Pass::MovedOn;  // cut the line before waiting again
    if (LastResult < 0) return Pass::Waiting;
    // A zero result means the peer closed: the bytes left become the last line (possibly empty),
    // and LastLineComplete turns false.
    Closed = true;
    line.clear();
    readAhead_.TakeRest(line);
    lastLineComplete_ = false;
    done = true;
    return Pass::Ended;
  });
  Pause();
  // The line is logged and announced without its LF and with its first CR removed.
  if (LogLines) LineLog.push_back(line);
  if (onLineReceived) onLineReceived(this, line);
  return line;
}

void TmsSocket::SendStream(MemoryStream& stream, size_t offset) {
  // Seek clamps the offset. From offset 0, a 70000-byte stream goes out as 32768, 32768 and 4464
  // bytes. One of exactly 65536 bytes ends with a send of 0 bytes, and an offset past the end
  // sends only that empty piece.
  stream.Seek(offset);
  std::vector<char> buffer(kBlock);
  size_t got;
  do {
    got = stream.Read(buffer.data(), buffer.size());
    SendBuffer(buffer.data(), got);
    if (onTransferProgress) {
      // Reports the percent of the whole stream and the position as the byte count; the line count
      // is passed as -1.
      onTransferProgress(this, Percent(static_cast<long long>(stream.Position()),
                                       static_cast<long long>(stream.Size())),
                         static_cast<int>(stream.Position()), -1);
    }
  } while (got == buffer.size());
}

void TmsSocket::ReceiveStream(MemoryStream& stream, long long length, size_t offset) {
  stream.Seek(offset);
  // Zero and negative lengths both mean reading until the peer closes.
  if (length <= 0) length = -1;
  if (length > 0 && static_cast<unsigned long long>(length) > MaxReceiveSize) {
    throw EmsError("Response body too large (" + std::to_string(length) + " bytes)");
  }
  // The limit is kept before the stream grows: the room never grows past
  // what may arrive. An open length fills the stream up to the limit; the
  // byte that shows the body going on past it is received beside the
  // stream, which never grows for it.
  const size_t expected = length > 0 ? static_cast<size_t>(length) : MaxReceiveSize;
  // most is the position plus expected, clamped so that the sum never passes SIZE_MAX: from
  // position 100 with expected 1000, most is 1100.
  const size_t most = stream.Position() + std::min(expected, SIZE_MAX - stream.Position());
  // A known length reserves all its room at once, with the doubling capped by most.
  if (length > 0) stream.Reserve(stream.Position() + expected, most);
  size_t received = 0;
  bool complete = false;
  RunTransfer([&] { return complete; }, [&] {
    // want reaches 0 only for an open length once MaxReceiveSize bytes have arrived; the read then
    // goes into over, a single byte beside the stream.
    const size_t want = std::min(kReceiveBlock, expected - received);
    char over;
    char* target = &over;
    if (want > 0) {
      stream.Reserve(stream.Position() + want, most);
      target = reinterpret_cast<char*>(stream.Prepare(want));
    }
    // Bytes already read ahead (the rest of a chunked body's block) cost no
    // socket call, and a pass over them pumps no messages.
    const bool fromSocket = !readAhead_.Available();
    int result = ReceiveSome(target, want > 0 ? static_cast<int>(want) : 1);
    // Commit(0) after a failed or empty read gives back the prepared room, so the stream size
    // returns to what it was.
    if (want > 0) stream.Commit(result > 0 ? static_cast<size_t>(result) : 0);
    CheckResult(result);
    if (result < 0) return Pass::Waiting;
    if (result == 0) {
      Closed = true;
      complete = true;
      return Pass::Ended;
    }
    // Only the single probe byte gets here with want 0: data beyond the limit raises, while a
    // close at exactly the limit ends the body normally.
    if (want == 0) RaiseBodyTooLarge();
    received += static_cast<size_t>(result);
    if (onTransferProgress) {
      // The share of this transfer (a chunk of a chunked body is one).
      onTransferProgress(this, length > 0 ? Percent(static_cast<long long>(received), length) : -1,
                         static_cast<int>(stream.Position()), -1);
    }
    // A non-stream socket ends after its first read; an open length on a stream socket ends only
    // at the close.
    complete = (length > 0 && received == static_cast<size_t>(length)) || !IsStreamSocket();
    return fromSocket ? Pass::Moved : Pass::MovedOn;
  });
  // A close ends the loop without an exception, so a short body is caught here: 600 of 1000 bytes
  // raises.
  if (length > 0 && received < static_cast<size_t>(length)) {
    throw EmsError("Connection closed after " + std::to_string(received) + " of " +
                   std::to_string(length) + " bytes");
  }
}

void TmsSocket::RaiseBodyTooLarge() const {
  throw EmsError("Response body too large (more than " + std::to_string(MaxReceiveSize) + " bytes)");
}

void TmsSocket::ReceiveChunked(MemoryStream& stream) {
  // The body always starts at offset 0, and each chunk is appended where the previous one ended.
  stream.Seek(0);
  unsigned long long total = 0;
  for (;;) {
    std::string line = ReadLine();
    uint64_t size = 0;
    // A size line cut off by the close, or one that ParseChunkSizeLine refuses, aborts the body.
    if (!LastLineComplete() || !ParseChunkSizeLine(line, size)) {
      throw EmsError("Error receiving the stream");
    }
    // A size of zero marks the last chunk; trailer fields follow.
    if (size == 0) break;
    // Written as a subtraction, so total + size cannot overflow. With the default limit of 256 MiB
    // and 200 MiB already received, a 100 MiB chunk raises.
    if (size > MaxReceiveSize - total) RaiseBodyTooLarge();
    total += size;
    // Room for the body so far doubles, but never past the limit.
    stream.Reserve(stream.Position() + static_cast<size_t>(size), MaxReceiveSize);
    // ReceiveStream also raises when the peer closes inside the chunk.
    ReceiveStream(stream, static_cast<long long>(size), stream.Position());
    std::string end = ReadLine();
    // Each chunk's data must be followed by an empty line that ends with an LF.
    if (!end.empty() || !LastLineComplete()) throw EmsError("Error receiving the stream");
  }
  // Trailer fields, up to the empty line that ends the body (or the close).
  for (int fields = 0;; ++fields) {
    std::string trailer = ReadLine();
    // An empty line ends the trailers, and so does the close, where ReadLine gives an empty line
    // once nothing is left.
    if (trailer.empty()) break;
    // The check runs before the count grows, so 101 non-empty trailer lines pass and the 102nd
    // raises.
    if (fields > 100) throw EmsError("Error receiving the stream");
  }
}

void TmsSocket::CloseQuietly() {
  if (SocketHandle == kInvalidSocket) return;
  // closesocket is called only while Winsock is loaded, and a gui::Exception from it is dropped,
  // so the destructor and a failed Connect do not throw it.
  if (Winsock && Winsock->WinsockLoaded()) {
    try {
      LastResult = Winsock->closesocket(SocketHandle);
    } catch (const gui::Exception&) {
    }
  }
  // The handle is forgotten even when closing failed, and the read-ahead bytes are dropped, so a
  // new connection starts empty.
  SocketHandle = kInvalidSocket;
  readAhead_.Clear();
}

// Unlike CloseQuietly, this goes through WinsockBinding and fires onDisconnected; a failed close
// shows only in LastResult.
void TmsSocket::Disconnect() {
  if (SocketHandle == kInvalidSocket) return;
  try {
    LastResult = WinsockBinding().closesocket(SocketHandle);
  } catch (const gui::Exception&) {
    LastResult = kSocketError;
  }
  readAhead_.Clear();
  // SocketHandle still holds the old handle while onDisconnected runs.
  if (onDisconnected) onDisconnected(this);
  SocketHandle = kInvalidSocket;
}

bool TmsSocket::BindEvent(const std::string& event, const std::string& handler,
                          const gui::HandlerTable& table, int line) {
  if (event == "OnConnected") {
    // Only the two connection events are bound here; any other name goes to the base class.
    onConnected = table.Get<void(gui::Object*)>(handler, event, line);
  } else if (event == "OnDisconnected") {
    onDisconnected = table.Get<void(gui::Object*)>(handler, event, line);
  } else {
    return TmsSocketBase::BindEvent(event, handler, table, line);
  }
  return true;
}

// ---------------------------------------------------------------- client

TmsClientSocket::TmsClientSocket() = default;

void TmsClientSocket::SetHost(const std::string& text) {
  const std::string copy = text;  // text may be host_ itself
  // Whether a proxy is set decides whether a port in the text may change Port.
  ApplyHostText(copy, !proxy_.empty(), DefaultPort, host_, Port);
}

void TmsClientSocket::SetProxy(const std::string& text) {
  const std::string copy = text;
  ApplyProxyText(copy, proxy_, ProxyPort);
  // Removing the proxy reads the host text again, so a port written in it now sets Port.
  if (proxy_.empty()) SetHost(host_);
}

void TmsClientSocket::Connect() {
  ResetState();
  // The reset set the counter going; a connection made without a transfer
  // loop (blocking, datagram) or one that fails ends it all the same.
  const TimeOutScope timeOut(*this);
  if (onConnecting) onConnecting(this);
  // With a proxy set, both the name and the port come from the proxy.
  const std::string& name = proxy_.empty() ? host_ : proxy_;
  int port = proxy_.empty() ? Port : ProxyPort;
  // The port is checked before the old socket is closed, so a bad port leaves an earlier
  // connection as it was.
  if (port < 1 || port > 65535) {
    throw EmsError("Invalid port " + std::to_string(port) + " for " + name +
                   " (ports run from 1 to 65535)");
  }
  TmsWinsock& ws = WinsockBinding();
  // A socket left open by an earlier request is closed, not leaked.
  CloseQuietly();
  // SocketType and Protocol default to a stream socket with protocol 0.
  SocketHandle = ws.socket(AF_INET, SocketType, Protocol);
  if (SocketHandle == kInvalidSocket) RaiseLastError();
  try {
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = ws.htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = ws.HostAddress(ws.ResolveHost(name));
    // The mode and the notifications are set before connect, so a non-blocking connect returns
    // would-block and a notification completes it.
    SetBlockingMode(Blocking());
    EnableAsyncEvents();
    LastResult = ws.connect(SocketHandle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (LastResult == kSocketError) {
      int code = ws.WSAGetLastError();
      // In non-blocking mode a would-block is the normal start, and the wait below completes it.
      if (Blocking() || code != WSAEWOULDBLOCK_) RaiseSocketError(code);
    } else {
      Connected = true;  // connected at once: no notification to wait for
    }
    if (IsStreamSocket() && !Blocking()) {
      // Every pass waits. The loop ends when FD_CONNECT sets Connected or when a notification
      // brings an error; a time-out or a stop raises from RunTransfer.
      RunTransfer([&] { return Connected || SocketError != 0; }, [] { return Pass::Waiting; });
      if (SocketError != 0) RaiseSocketError(SocketError);
    }
  } catch (...) {
    // Any failure after the socket exists closes it before rethrowing, so a failed Connect leaves
    // no handle.
    CloseQuietly();
    throw;
  }
  // Reached once connected, or at once for a non-blocking datagram socket, which has no connect
  // wait.
  if (onConnected) onConnected(this);
}

bool TmsClientSocket::SetProperty(const std::string& name, const gui::formfile::Value& value) {
  if (name == "Host") {
    SetHost(value.AsString());
  } else if (name == "Port") {
    // Port is stored as given; Connect checks its range.
    Port = value.AsInt();
  } else if (name == "Proxy") {
    SetProxy(value.AsString());
  } else if (name == "ProxyPort") {
    ProxyPort = value.AsInt();
  } else {
    return TmsSocket::SetProperty(name, value);
  }
  return true;
}

bool TmsClientSocket::BindEvent(const std::string& event, const std::string& handler,
                                const gui::HandlerTable& table, int line) {
  if (event == "OnConnecting") {
    onConnecting = table.Get<void(gui::Object*)>(handler, event, line);
  } else if (event == "OnTransferProgress") {
    onTransferProgress = table.Get<void(gui::Object*, int, int, int)>(handler, event, line);
  } else {
    return TmsSocket::BindEvent(event, handler, table, line);
  }
  return true;
}

}  // namespace inet
