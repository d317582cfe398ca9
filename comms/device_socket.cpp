#include "comms/device_socket.h"

#include <algorithm>

#include "comms/dispatch_log.h"
#include "comms/timing.h"
#include "comms/winsock_dispatcher.h"

namespace comms {

TApdDeviceSocket* DeviceSocket = nullptr;

// ------------------------------------------------------------ a connection

TWsConnection::TWsConnection(TApdDeviceSocket* owner, uint32_t inSize, uint32_t outSize)
    : Input(inSize), Output(outSize + 4096), Owner(owner) {
  OwnSocket = Owner->NewStreamSocket();
  Telnet.terminalType = Owner->TerminalType;
  SetConnected(0);
}

TWsConnection::~TWsConnection() = default;

void TWsConnection::SetConnected(uint8_t value) {
  if (value == Connected) return;
  if (Connected == 1 && Dispatcher) ClearFlag(Dispatcher->ModemStatusBits, kModemCarrier);
  Connected = value;
  if (Connected == 1 && Dispatcher) SetFlag(Dispatcher->ModemStatusBits, kModemCarrier);
}

uint32_t TWsConnection::ReceiveOnce(bool& filledStretch) {
  filledStretch = false;
  uint32_t room = 0;
  uint8_t* at = Input.FreeStretch(room);
  if (room == 0 || PeerSocket == -1) return 0;
  const int32_t got = Owner->ReceiveData(PeerSocket, at, static_cast<int32_t>(room), 0);
  const uint32_t n = got > 0 ? static_cast<uint32_t>(got) : 0;  // a failure counts as nothing
  Input.Received(n);
  filledStretch = n == room;
  return n;
}

namespace {
// Held input that already answers any reader: with this much in the ring a
// receive call (a round trip to the system) is put off until it runs low;
// the bytes wait in the socket and come in the same order.
constexpr uint32_t kHeldEnough = 8192;
}  // namespace

uint32_t TWsConnection::ReadInput(void* buffer, uint32_t size) {
  if (Connected == 1 && Input.Held() < std::max(size, kHeldEnough)) {
    bool filled = false;
    ReceiveOnce(filled);
    if (size == 0) return 0;
    // A stretch filled up to the ring's end: the rest of the room is at the start.
    if (filled && !Input.Full()) ReceiveOnce(filled);
  }
  if (size == 0) return 0;
  return Input.Deliver(static_cast<uint8_t*>(buffer), size, Telnet, this);
}

void TWsConnection::DrainSocket() {
  for (int rounds = 0; rounds < 64 && !Input.Full(); ++rounds) {
    bool filled = false;
    if (ReceiveOnce(filled) == 0) break;
  }
}

uint32_t TWsConnection::WriteOutput(const void* data, uint32_t length) {
  uint32_t accepted = 0;
  if (length > 0 && data != nullptr)
    accepted = Output.Queue(static_cast<const uint8_t*>(data), length, Telnet.telnetMode, Telnet.binaryMode);
  // Only what the ring took counts as written.
  BytesWritten += accepted;
  if (PeerSocket == -1) return accepted;  // not connected yet: stays queued
  for (int sends = 0; sends < 2; ++sends) {
    uint32_t n = 0;
    const uint8_t* p = Output.PendingStretch(n);
    if (n == 0) break;
    const int32_t sent = Owner->SendData(PeerSocket, p, static_cast<int32_t>(n), 0);
    if (sent > 0) Output.Sent(static_cast<uint32_t>(sent));
    if (sent != static_cast<int32_t>(n)) break;
  }
  return accepted;
}

uint32_t TWsConnection::InputCount() {
  if (Input.Full()) return Input.Size();
  if (Connected == 1 && Input.Held() < kHeldEnough) ReadInput(nullptr, 0);
  return Input.Held();
}

uint32_t TWsConnection::OutputCount() {
  if (Connected != 1) return BytesWritten;
  if (!Output.Empty()) {
    WriteOutput(nullptr, 0);
    return BytesWritten;
  }
  BytesWritten = 0;
  return 0;
}

void TWsConnection::ResetInput() { Input.Reset(); }
void TWsConnection::ResetOutput() { Output.Reset(); }

int32_t TWsConnection::CloseSockets() {
  if (!ClientMode && PeerSocket != -1) Owner->CloseSock(PeerSocket);
  Owner->CloseSock(OwnSocket);
  return 0;
}

void TWsConnection::SendTelnet(const uint8_t* bytes, uint32_t count) {
  if (PeerSocket != -1) Owner->SendData(PeerSocket, bytes, static_cast<int32_t>(count), 0);
}

void TWsConnection::LogTelnet(uint8_t subKind, uint32_t value, const void* data, uint32_t length) {
  if (Dispatcher && Dispatcher->LogEnabled) Dispatcher->AddLogEntry(lkTelnet, subKind, value, data, length);
}

// ------------------------------------------------------------ the device socket

TApdDeviceSocket::TApdDeviceSocket() : TerminalType("vt100") {}

TApdDeviceSocket::~TApdDeviceSocket() {
  // The base cancels blocking calls, cleans Winsock up and releases the
  // window; the remaining connections go with the members, their sockets
  // not closed one by one.
}

TWsConnection* TApdDeviceSocket::AddConnection(uint32_t inSize, uint32_t outSize) {
  Locked lock(ConnectionLock);
  Connections.push_back(std::make_unique<TWsConnection>(this, inSize, outSize));
  return Connections.back().get();
}

void TApdDeviceSocket::FreeConnection(TWsConnection* connection) {
  Locked lock(ConnectionLock);
  for (size_t i = 0; i < Connections.size(); ++i)
    if (Connections[i].get() == connection) {
      Connections.erase(Connections.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  CachedSocket = -1;
  CachedConnection = nullptr;
}

size_t TApdDeviceSocket::ConnectionCount() {
  Locked lock(ConnectionLock);
  return Connections.size();
}

TWsConnection* TApdDeviceSocket::FindConnection(int32_t socket) {
  Locked lock(ConnectionLock);
  // The cache answers only while the connection still uses that socket.
  if (CachedConnection != nullptr && socket == CachedSocket &&
      (CachedConnection->PeerSocket == socket || CachedConnection->OwnSocket == socket))
    return CachedConnection;
  for (auto& c : Connections) {
    if (c->PeerSocket == socket || c->OwnSocket == socket) {
      CachedSocket = socket;
      CachedConnection = c.get();
      return c.get();
    }
  }
  return nullptr;
}

int32_t TApdDeviceSocket::ConnectionIdOf(int32_t socket) {
  TWsConnection* c = FindConnection(socket);
  return c ? c->OwnSocket : -1;
}

LRESULT TApdDeviceSocket::NotifyDispatcher(int32_t deviceId, LPARAM lParam) {
  auto* d = FindDispatcherOf<TApdWinsockDispatcher>(deviceId);
  if (d == nullptr || d->DispatchWindow == nullptr) return 0;
  return SendMessageA(d->DispatchWindow, SocketNotifyMessage, static_cast<WPARAM>(deviceId), lParam);
}

LRESULT TApdDeviceSocket::NotifyOwner(int32_t deviceId, WPARAM wParam, LPARAM lParam) {
  auto* d = FindDispatcherOf<TApdWinsockDispatcher>(deviceId);
  if (d == nullptr) return 0;
  d->Dispatching = true;
  LRESULT result = 0;
  if (d->OwnerWindow != nullptr) result = SendMessageA(d->OwnerWindow, SocketNotifyMessage, wParam, lParam);
  d->Dispatching = false;
  return result;
}

void TApdDeviceSocket::HandleAccept(int32_t socket) {
  TWsConnection* c = FindConnection(socket);
  TApdWinsockDispatcher* d = c ? c->Dispatcher : nullptr;
  if (c == nullptr || d == nullptr) {
    TApdSocket::HandleAccept(socket);
    return;
  }
  if (c->PeerSocket != -1) {
    // One peer at a time: a second is accepted and closed at once, and the
    // current peer's address stays.
    sockaddr_in refused = {};
    const int32_t extra = AcceptPeer(socket, refused);
    if (extra != -1) CloseSock(extra);
    return;
  }
  c->PeerSocket = AcceptPeer(socket, d->RemoteAddress);
  if (c->PeerSocket == -1) {
    d->RemoteAddress = sockaddr_in{};
    return;
  }
  const LRESULT answer = NotifyOwner(socket, wnAccepted, static_cast<LPARAM>(d->RemoteAddress.sin_addr.s_addr));
  if (answer == 1) {
    c->SetConnected(1);
  } else {
    CloseSock(c->PeerSocket);
    d->RemoteAddress = sockaddr_in{};
    c->PeerSocket = -1;
  }
  TApdSocket::HandleAccept(socket);
}

void TApdDeviceSocket::HandleConnect(int32_t socket) {
  TWsConnection* c = FindConnection(socket);
  if (c == nullptr) return;
  c->SetConnected(1);
  if (c->ClientMode) c->PeerSocket = socket;
  NotifyOwner(socket, wnConnected, 0);
  TApdSocket::HandleConnect(socket);
}

void TApdDeviceSocket::HandleClose(int32_t socket) {
  TWsConnection* c = FindConnection(socket);
  if (c != nullptr) {
    const int32_t own = c->OwnSocket;
    // Bytes the peer sent before it closed are still delivered.
    c->DrainSocket();
    if (auto* d = FindDispatcherOf<TApdWinsockDispatcher>(own)) {
      d->RemoteAddress = sockaddr_in{};
      c->PeerSocket = -1;
      c->SetConnected(0);
    }
    if (socket == own) {
      NotifyOwner(own, wnOwnClosed, 0);
    } else {
      NotifyOwner(own, wnPeerClosed, 0);
      CloseSock(socket);
    }
  }
  TApdSocket::HandleClose(socket);
}

void TApdDeviceSocket::HandleError(int32_t socket, int32_t errorCode) {
  const int32_t id = ConnectionIdOf(socket);
  if (id != -1) NotifyOwner(id, static_cast<WPARAM>(errorCode), 0);
  if (OnError) OnError(this, socket, errorCode);
}

void TApdDeviceSocket::HandleRead(int32_t socket) {
  const int32_t id = ConnectionIdOf(socket);
  if (id != -1) NotifyDispatcher(id, 0);
  TApdSocket::HandleRead(socket);
}

void TApdDeviceSocket::HandleWrite(int32_t socket) { TApdSocket::HandleWrite(socket); }

}  // namespace comms
