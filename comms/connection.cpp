#include "comms/connection.h"

#include <algorithm>

namespace comms {

Connection::Connection(ConnectionSockets& sockets, uint32_t inSize, uint32_t outSize)
    : Input(inSize), Output(outSize + 4096), sockets_(sockets) {}

uint32_t Connection::ReceiveOnce(bool& filledStretch) {
  filledStretch = false;
  uint32_t room = 0;
  uint8_t* at = Input.FreeStretch(room);
  if (room == 0 || PeerSocket == -1) return 0;
  const int32_t got = sockets_.Receive(PeerSocket, at, static_cast<int32_t>(room));
  const uint32_t n = got > 0 ? static_cast<uint32_t>(got) : 0;  // a failure counts as nothing
  if (n > 0) peerFaultReported_ = false;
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

uint32_t Connection::ReadInput(void* buffer, uint32_t size) {
  const auto keep = shared_from_this();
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

void Connection::DrainSocket() {
  const auto keep = shared_from_this();
  for (int rounds = 0; rounds < 64 && !Input.Full(); ++rounds) {
    bool filled = false;
    if (ReceiveOnce(filled) == 0) break;
  }
}

void Connection::SendPending() {
  for (int sends = 0; sends < 2 && PeerSocket != -1; ++sends) {
    uint32_t n = 0;
    const uint8_t* p = Output.PendingStretch(n);
    if (n == 0) break;
    const int32_t sent = sockets_.Send(PeerSocket, p, static_cast<int32_t>(n));
    if (sent > 0) {
      peerFaultReported_ = false;
      Output.Sent(static_cast<uint32_t>(sent));
    }
    if (sent != static_cast<int32_t>(n)) break;
  }
}

uint32_t Connection::WriteOutput(const void* data, uint32_t length) {
  const auto keep = shared_from_this();
  uint32_t accepted = 0;
  if (length > 0 && data != nullptr)
    accepted = Output.Queue(static_cast<const uint8_t*>(data), length, Telnet.telnetMode, Telnet.binaryMode);
  // Only what the ring took counts as written.
  BytesWritten += accepted;
  SendPending();  // without a peer yet, it stays queued
  return accepted;
}

uint32_t Connection::InputCount() {
  const auto keep = shared_from_this();
  if (Input.Full()) return Input.Size();
  if (Connected == 1 && Input.Held() < kHeldEnough) ReadInput(nullptr, 0);
  return Input.Held();
}

uint32_t Connection::OutputCount() {
  const auto keep = shared_from_this();
  if (Connected != 1) return BytesWritten;
  if (!Output.Empty()) {
    WriteOutput(nullptr, 0);
    return BytesWritten;
  }
  BytesWritten = 0;
  return 0;
}

void Connection::ResetInput() {
  Input.Reset();
  Telnet.inSubnegotiation = false;
}

void Connection::ResetOutput() { Output.Reset(); }

void Connection::StartSession() {
  Telnet.inSubnegotiation = false;
  Telnet.binaryMode = false;
  peerFaultReported_ = false;
}

bool Connection::NewFault(int32_t socket) {
  if (socket == -1 || socket != PeerSocket) return true;
  const bool echo = peerFaultReported_;
  peerFaultReported_ = true;
  return !echo;
}

void Connection::ForgetSockets() {
  PeerSocket = -1;
  OwnSocket = -1;
}

void Connection::SendTelnet(const uint8_t* bytes, uint32_t count) {
  if (PeerSocket != -1) sockets_.Send(PeerSocket, bytes, static_cast<int32_t>(count));
}

}  // namespace comms
