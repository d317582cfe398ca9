// The data path of a Winsock device connection: its input ring filled from
// the peer socket and delivered through the telnet filter, its output ring
// queued with telnet's escapes and sent to the peer. The socket calls go
// through an interface, so this part builds without Windows.
#pragma once
#include <cstdint>
#include <memory>

#include "comms/connection_rings.h"
#include "comms/telnet.h"

namespace comms {

// The socket calls a connection makes. Receive and Send report a failure to
// the connection's owner (who may close the connection from that report);
// a call that would only block is silent. Each answers -1 on failure.
class ConnectionSockets {
 public:
  virtual ~ConnectionSockets() = default;
  virtual int32_t Receive(int32_t socket, void* buffer, int32_t length) = 0;
  virtual int32_t Send(int32_t socket, const void* data, int32_t length) = 0;
};

// Shared ownership: a method that calls the socket keeps its connection alive
// until it returns, so an owner may close and drop the connection from a
// failure report without freeing it under the running method.
class Connection : public TelnetPeer, public std::enable_shared_from_this<Connection> {
 public:
  Connection(ConnectionSockets& sockets, uint32_t inSize, uint32_t outSize);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Receives what the peer sent, then delivers up to `size` bytes; with
  // size 0 it only receives.
  uint32_t ReadInput(void* buffer, uint32_t size);
  // Queues what the output ring takes and sends what it can; answers the
  // bytes of `data` taken.
  uint32_t WriteOutput(const void* data, uint32_t length);
  uint32_t InputCount();
  uint32_t OutputCount();
  // Flushing the input also ends a subnegotiation the filter was inside:
  // its IAC SE went with the flushed bytes.
  void ResetInput();
  void ResetOutput();
  // A new peer starts a new telnet session: no subnegotiation under way,
  // transmit-binary off until it is negotiated again, no failure reported.
  void StartSession();
  // Moves whatever the peer socket still holds into the input ring (at a
  // close).
  void DrainSocket();
  // The sockets are closed: no socket call is made for this connection again.
  void ForgetSockets();

  void SendTelnet(const uint8_t* bytes, uint32_t count) override;

  uint32_t BytesWritten = 0;
  int32_t PeerSocket = -1;
  uint8_t Connected = 0;
  InputRing Input;
  bool ClientMode = false;
  TelnetState Telnet;  // telnetMode, binaryMode and the subnegotiation state
  OutputRing Output;
  int32_t OwnSocket = -1;
  // Whether a failure of `socket` is news for the owner. A failure of the
  // current peer is news once, until data moves again or a new peer comes:
  // what follows it on that peer are its echoes (the reset seen again by the
  // next receive, by the drain or by the close notification). A failure of
  // any other socket (the listening one refusing a peer, a connection that
  // is still being set up) is always news.
  bool NewFault(int32_t socket);

 private:
  // One receive into the input ring's free stretch; bytes received.
  uint32_t ReceiveOnce(bool& filledStretch);
  // Sends the pending output in at most two calls.
  void SendPending();

  ConnectionSockets& sockets_;
  bool peerFaultReported_ = false;
};

}  // namespace comms
