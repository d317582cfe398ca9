// Winsock device connections and the global device socket that owns them
// and routes their socket events to dispatchers and owners.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comms/connection_rings.h"
#include "comms/critical_section.h"
#include "comms/socket.h"
#include "comms/telnet.h"

namespace comms {

class TApdDeviceSocket;
class TApdWinsockDispatcher;

// Notification codes an owner window receives in wParam of 0x0B11.
enum : WPARAM { wnAccepted = 8, wnConnected = 16, wnOwnClosed = 32, wnPeerClosed = 48 };

// One device: a stream socket that connects out or listens for one peer,
// with its input and output rings and optional telnet processing.
class TWsConnection : public TelnetPeer {
 public:
  // Raises EApdSocketException when Winsock refuses the socket.
  TWsConnection(TApdDeviceSocket* owner, uint32_t inSize, uint32_t outSize);
  ~TWsConnection() override;
  TWsConnection(const TWsConnection&) = delete;
  TWsConnection& operator=(const TWsConnection&) = delete;

  uint32_t ReadInput(void* buffer, uint32_t size);
  uint32_t WriteOutput(const void* data, uint32_t length);
  uint32_t InputCount();
  uint32_t OutputCount();
  void SetConnected(uint8_t value);
  void ResetInput();
  void ResetOutput();
  int32_t CloseSockets();
  // Moves whatever the socket still holds into the input ring (at a close).
  void DrainSocket();

  void SendTelnet(const uint8_t* bytes, uint32_t count) override;
  void LogTelnet(uint8_t subKind, uint32_t value, const void* data, uint32_t length) override;

  uint32_t BytesWritten = 0;
  int32_t PeerSocket = -1;
  TApdWinsockDispatcher* Dispatcher = nullptr;
  uint8_t Connected = 0;
  InputRing Input;
  bool ClientMode = false;
  TelnetState Telnet;  // telnetMode, binaryMode and the subnegotiation state
  OutputRing Output;
  int32_t OwnSocket = -1;

 private:
  // One receive into the input ring's free stretch; bytes received.
  uint32_t ReceiveOnce(bool& filledStretch);

  TApdDeviceSocket* Owner;
};

class TApdDeviceSocket : public TApdSocket {
 public:
  TApdDeviceSocket();
  ~TApdDeviceSocket() override;

  TWsConnection* FindConnection(int32_t socket);
  int32_t ConnectionIdOf(int32_t socket);
  LRESULT NotifyDispatcher(int32_t deviceId, LPARAM lParam);
  LRESULT NotifyOwner(int32_t deviceId, WPARAM wParam, LPARAM lParam);

  // Connections are created and freed by the dispatcher, under ConnectionLock.
  TWsConnection* AddConnection(uint32_t inSize, uint32_t outSize);
  void FreeConnection(TWsConnection* connection);
  size_t ConnectionCount();

  std::string TerminalType;
  CriticalSection ConnectionLock;

 protected:
  void HandleAccept(int32_t socket) override;
  void HandleConnect(int32_t socket) override;
  void HandleClose(int32_t socket) override;
  void HandleError(int32_t socket, int32_t errorCode) override;
  void HandleRead(int32_t socket) override;
  void HandleWrite(int32_t socket) override;

 private:
  std::vector<std::unique_ptr<TWsConnection>> Connections;
  int32_t CachedSocket = 0;
  TWsConnection* CachedConnection = nullptr;
};

// The one device socket of the program, between the units' start-up and
// shutdown.
extern TApdDeviceSocket* DeviceSocket;

}  // namespace comms
