// Winsock device connections and the global device socket that owns them
// and routes their socket events to dispatchers and owners.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comms/connection.h"
#include "comms/critical_section.h"
#include "comms/socket.h"

namespace comms {

class TApdDeviceSocket;
class TApdWinsockDispatcher;

// Notification codes an owner window receives in wParam of 0x0B11.
enum : WPARAM { wnAccepted = 8, wnConnected = 16, wnOwnClosed = 32, wnPeerClosed = 48 };

// One device: a stream socket that connects out or listens for one peer,
// with its rings and optional telnet processing (the data path is the
// platform-free Connection), owned by the device socket.
class TWsConnection : public Connection {
 public:
  // Raises EApdSocketException when Winsock refuses the socket.
  TWsConnection(TApdDeviceSocket* owner, uint32_t inSize, uint32_t outSize);

  void SetConnected(uint8_t value);
  // Closes the peer (listen mode) and the own socket; answers 0.
  int32_t CloseSockets();

  void LogTelnet(uint8_t subKind, uint32_t value, const void* data, uint32_t length) override;

  TApdWinsockDispatcher* Dispatcher = nullptr;

 private:
  TApdDeviceSocket* owner_;
};

class TApdDeviceSocket : public TApdSocket, public ConnectionSockets {
 public:
  TApdDeviceSocket();
  ~TApdDeviceSocket() override;

  TWsConnection* FindConnection(int32_t socket);
  // The same, keeping the connection alive while the caller uses it (a
  // close from inside a notice only drops it from the list).
  std::shared_ptr<TWsConnection> HoldConnection(int32_t socket);
  int32_t ConnectionIdOf(int32_t socket);
  LRESULT NotifyDispatcher(int32_t deviceId, LPARAM lParam);
  LRESULT NotifyOwner(int32_t deviceId, WPARAM wParam, LPARAM lParam);

  // Connections are created and freed by the dispatcher, under ConnectionLock.
  TWsConnection* AddConnection(uint32_t inSize, uint32_t outSize);
  void FreeConnection(TWsConnection* connection);
  size_t ConnectionCount();

  // The connections' socket calls.
  int32_t Receive(int32_t socket, void* buffer, int32_t length) override;
  int32_t Send(int32_t socket, const void* data, int32_t length) override;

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
  std::vector<std::shared_ptr<TWsConnection>> connections_;
  int32_t cachedSocket_ = 0;
  TWsConnection* cachedConnection_ = nullptr;
};

// The one device socket of the program, between the units' start-up and
// shutdown.
extern TApdDeviceSocket* DeviceSocket;

}  // namespace comms
