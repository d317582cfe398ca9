#include "comms/device_socket.h"

#include <algorithm>

#include "comms/dispatch_log.h"
#include "comms/timing.h"
#include "comms/winsock_dispatcher.h"

namespace comms {

TApdDeviceSocket* DeviceSocket = nullptr;

// ------------------------------------------------------------ a connection

TWsConnection::TWsConnection(TApdDeviceSocket* owner, uint32_t inSize, uint32_t outSize)
    : Connection(*owner, inSize, outSize), owner_(owner) {
  OwnSocket = owner_->NewStreamSocket();
  Telnet.terminalType = owner_->TerminalType;
  SetConnected(0);
}

void TWsConnection::SetConnected(uint8_t value) {
  if (value == Connected) return;
  if (Connected == 1 && Dispatcher) ClearFlag(Dispatcher->ModemStatusBits, kModemCarrier);
  Connected = value;
  if (Connected == 1 && Dispatcher) SetFlag(Dispatcher->ModemStatusBits, kModemCarrier);
}

int32_t TWsConnection::CloseSockets() {
  const int32_t peer = PeerSocket, own = OwnSocket;
  ForgetSockets();
  if (!ClientMode && peer != -1) owner_->CloseSock(peer);
  if (own != -1) owner_->CloseSock(own);
  return 0;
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
  connections_.push_back(std::make_shared<TWsConnection>(this, inSize, outSize));
  return connections_.back().get();
}

void TApdDeviceSocket::FreeConnection(TWsConnection* connection) {
  Locked lock(ConnectionLock);
  for (size_t i = 0; i < connections_.size(); ++i)
    if (connections_[i].get() == connection) {
      connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  cachedSocket_ = -1;
  cachedConnection_ = nullptr;
}

size_t TApdDeviceSocket::ConnectionCount() {
  Locked lock(ConnectionLock);
  return connections_.size();
}

std::shared_ptr<TWsConnection> TApdDeviceSocket::HoldConnection(int32_t socket) {
  Locked lock(ConnectionLock);
  // The cache answers only while the connection still uses that socket.
  if (cachedConnection_ != nullptr && socket == cachedSocket_ &&
      (cachedConnection_->PeerSocket == socket || cachedConnection_->OwnSocket == socket))
    return std::static_pointer_cast<TWsConnection>(cachedConnection_->shared_from_this());
  for (auto& c : connections_) {
    if (c->PeerSocket == socket || c->OwnSocket == socket) {
      cachedSocket_ = socket;
      cachedConnection_ = c.get();
      return c;
    }
  }
  return nullptr;
}

TWsConnection* TApdDeviceSocket::FindConnection(int32_t socket) { return HoldConnection(socket).get(); }

int32_t TApdDeviceSocket::Receive(int32_t socket, void* buffer, int32_t length) {
  return ReceiveData(socket, buffer, length, 0);
}

int32_t TApdDeviceSocket::Send(int32_t socket, const void* data, int32_t length) {
  return SendData(socket, data, length, 0);
}

int32_t TApdDeviceSocket::ConnectionIdOf(int32_t socket) {
  TWsConnection* c = FindConnection(socket);
  return c ? c->OwnSocket : -1;
}

LRESULT TApdDeviceSocket::NotifyDispatcher(int32_t deviceId, LPARAM lParam) {
  auto* d = FindDispatcherOf<TApdWinsockDispatcher>(deviceId);
  if (d == nullptr || d->DispatchWindow() == nullptr) return 0;
  return SendMessageA(d->DispatchWindow(), SocketNotifyMessage, static_cast<WPARAM>(deviceId), lParam);
}

LRESULT TApdDeviceSocket::NotifyOwner(int32_t deviceId, WPARAM wParam, LPARAM lParam) {
  auto* d = FindDispatcherOf<TApdWinsockDispatcher>(deviceId);
  if (d == nullptr) return 0;
  // While the owner is told, a close it asks for waits for the end of the
  // service pass, as from a handler; a notice given inside a delivery leaves
  // the delivery's flag as it found it.
  const bool wasDispatching = d->Dispatching;
  d->Dispatching = true;
  LRESULT result = 0;
  if (d->OwnerWindow != nullptr) result = SendMessageA(d->OwnerWindow, SocketNotifyMessage, wParam, lParam);
  d->Dispatching = wasDispatching;
  return result;
}

void TApdDeviceSocket::HandleAccept(int32_t socket) {
  const auto c = HoldConnection(socket);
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
  // Whatever the filter was inside belonged to the previous peer.
  c->StartSession();
  const LRESULT answer = NotifyOwner(socket, wnAccepted, static_cast<LPARAM>(d->RemoteAddress.sin_addr.s_addr));
  if (c->PeerSocket == -1) {
    // The owner closed the device while it was asked.
  } else if (answer == 1) {
    c->SetConnected(1);
  } else {
    CloseSock(c->PeerSocket);
    d->RemoteAddress = sockaddr_in{};
    c->PeerSocket = -1;
  }
  TApdSocket::HandleAccept(socket);
}

void TApdDeviceSocket::HandleConnect(int32_t socket) {
  const auto c = HoldConnection(socket);
  if (c == nullptr) return;
  c->SetConnected(1);
  if (c->ClientMode) c->PeerSocket = socket;
  NotifyOwner(socket, wnConnected, 0);
  TApdSocket::HandleConnect(socket);
}

void TApdDeviceSocket::HandleClose(int32_t socket) {
  if (const auto c = HoldConnection(socket)) {
    const int32_t own = c->OwnSocket;
    // Bytes the peer sent before it closed are still delivered.
    c->DrainSocket();
    // A failure of that drain is reported, and the owner may have closed the
    // device on it: then its sockets are closed already.
    if (c->OwnSocket == own) {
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
  }
  TApdSocket::HandleClose(socket);
}

void TApdDeviceSocket::HandleError(int32_t socket, int32_t errorCode) {
  if (const auto c = HoldConnection(socket)) {
    // One fault, one notice: its echoes reach nobody.
    if (!c->NewFault(socket)) return;
    NotifyOwner(c->OwnSocket, static_cast<WPARAM>(errorCode), 0);
  }
  if (onError) onError(this, socket, errorCode);
}

void TApdDeviceSocket::HandleRead(int32_t socket) {
  const int32_t id = ConnectionIdOf(socket);
  if (id != -1) NotifyDispatcher(id, 0);
  TApdSocket::HandleRead(socket);
}

void TApdDeviceSocket::HandleWrite(int32_t socket) { TApdSocket::HandleWrite(socket); }

}  // namespace comms
