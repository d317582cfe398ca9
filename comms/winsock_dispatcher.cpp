/*
 * Runs a dispatcher over one connection of the global device socket. OpenDevice adds the
 * connection and keeps its socket as DeviceId. PrepareConnection configures that socket, then
 * connects or listens. The read, write, flush and status calls look the connection up by that id
 * on every use. Servicing is driven by a 50 ms timer and by socket notices to a hidden window;
 * both reach ServiceDevice through the dispatcher list, and ServiceDevice refuses reentry.
 * StartDeviceSocketUnit must run before any open, and after StopDeviceSocketUnit every lookup
 * finds nothing.
 */
#include "comms/winsock_dispatcher.h"

#include <stdexcept>

#include "comms/device_socket.h"
#include "comms/dispatch_log.h"

namespace comms {
namespace {

// The connection of a device, kept alive while a device operation uses it:
// the owner may close the device from a notice given inside the operation.
std::shared_ptr<TWsConnection> ConnectionOf(int32_t deviceId) {
  // A failed open leaves DeviceId negative, so no lookup is made for it.
  return DeviceSocket && deviceId >= 0 ? DeviceSocket->HoldConnection(deviceId) : nullptr;
}

}  // namespace

TApdWinsockDispatcher::~TApdWinsockDispatcher() { ShutdownDispatcher(); }

int32_t TApdWinsockDispatcher::OpenDevice(const std::string&, uint32_t inSize, uint32_t outSize) {
  if (DeviceSocket == nullptr) throw EApdSocketException::CreateNotStarted(ecLoadingWinsock);
  Locked lock(DeviceSocket->ConnectionLock);
  try {
    DeviceId = DeviceSocket->AddConnection(inSize, outSize)->OwnSocket;
  } catch (const EApdSocketException&) {
    // On failure the id becomes the negated last socket error, so an error e is returned as -e and
    // any negative DeviceId means there is no connection.
    DeviceId = -DeviceSocket->GetLastSocketError();
  }
  return DeviceId;
}

bool TApdWinsockDispatcher::PrepareConnection() {
  const auto c = ConnectionOf(DeviceId);
  if (c == nullptr || DeviceSocket == nullptr) return false;
  TApdDeviceSocket& s = *DeviceSocket;
  // A -1 result with would-block counts as success; any other -1 makes preparation return false.
  auto failed = [&s](int32_t result) { return result == -1 && s.GetLastSocketError() != wsaWouldBlock; };
  // Any nonzero value turns SO_REUSEADDR on; 4 is the size of this int.
  const int32_t reuse = -1;
  if (failed(s.SetOption(DeviceId, SOL_SOCKET, SO_REUSEADDR, &reuse, 4))) return false;
  if (failed(s.BindAddress(DeviceId, LocalAddress))) return false;
  if (failed(s.SelectEvents(DeviceId, FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE))) return false;
  // The connection must know its dispatcher and mode before the first
  // socket event can arrive.
  c->ClientMode = ClientMode;
  c->Telnet.telnetMode = TelnetMode;
  c->Dispatcher = this;
  if (ClientMode) {
    if (failed(s.ConnectAddress(DeviceId, RemoteAddress))) return false;
  } else {
    if (failed(s.ListenOn(DeviceId, 5))) return false;
  }
  return true;
}

int32_t TApdWinsockDispatcher::CloseDevice() {
  if (DeviceSocket == nullptr) return -1;
  Locked lock(DeviceSocket->ConnectionLock);
  const auto c = ConnectionOf(DeviceId);
  if (c == nullptr) return -1;
  // The held pointer c keeps the connection alive after FreeConnection, until this method returns.
  const int32_t result = c->CloseSockets();
  DeviceSocket->FreeConnection(c.get());
  return result;
}

int32_t TApdWinsockDispatcher::ReadDevice(void* buffer, uint32_t count) {
  const auto c = ConnectionOf(DeviceId);
  if (c == nullptr) return 0;
  // Bytes already received stay deliverable after the peer has gone.
  if (c->Connected != 1 && c->Input.Held() == 0) return 0;
  return static_cast<int32_t>(c->ReadInput(buffer, count));
}

int32_t TApdWinsockDispatcher::WriteDevice(const void* data, uint32_t count) {
  const auto c = ConnectionOf(DeviceId);
  return c ? static_cast<int32_t>(c->WriteOutput(data, count)) : 0;
}

int32_t TApdWinsockDispatcher::FlushDevice(int32_t queue) {
  if (const auto c = ConnectionOf(DeviceId)) {
    // Queue 0 is output and 1 is input; any other value clears nothing, and the result is always
    // 0.
    if (queue == 0) c->ResetOutput();
    if (queue == 1) c->ResetInput();
  }
  return 0;
}

int32_t TApdWinsockDispatcher::ReadDeviceStatus(TDeviceStatus& status) {
  if (const auto c = ConnectionOf(DeviceId)) {
    status.InQueueCount = static_cast<int32_t>(c->InputCount());
    status.OutQueueCount = static_cast<int32_t>(c->OutputCount());
  }
  // Without a connection the status is left untouched; the result is the last socket error, or 0
  // when there is no device socket.
  return DeviceSocket ? DeviceSocket->GetLastSocketError() : 0;
}

int32_t TApdWinsockDispatcher::GetLineSettings(DCB& settings) {
  // These values are fixed and are reported whatever the connection.
  settings.BaudRate = 19200;
  settings.ByteSize = 8;
  settings.Parity = 0;
  settings.StopBits = 1;
  return 0;
}

void TApdWinsockDispatcher::StartDispatching() {
  if (DispatchStarted) throw std::runtime_error("Dispatcher already started");
  DispatchStarted = true;
  // With no window the system picks the timer id, which DispatchTimerProc matches against TimerId.
  TimerId = SetTimer(nullptr, 1, 50, &DispatchTimerProc);
  if (TimerId == 0) {
    DispatchStarted = false;  // may be started again once a timer is free
    throw std::runtime_error("Resource not available");
  }
  CreateDispatchWindow(&DispatchWndProc);
}

void TApdWinsockDispatcher::StopDispatching() {
  if (!DispatchStarted) return;
  KillTimer(nullptr, TimerId);
  TimerId = 0;
  DestroyDispatchWindow();
  DispatchStarted = false;
}

int32_t TApdWinsockDispatcher::ServiceDevice(bool forced) {
  // A call made while a pass runs, for instance from a handler that pumps messages, returns at
  // once; Leave clears the flag on every exit, exceptions included.
  if (InService) return 0;
  InService = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{InService};
  // While the handlers take what is delivered and the device holds more,
  // one notification goes on to the next buffer's worth, as the passes of
  // the following notifications would: each notification costs far more
  // than the bytes one dispatch buffer moves.
  constexpr int kPassesPerNotification = 16;
  for (int pass = 0; pass < kPassesPerNotification; ++pass) {
    if (pass > 0) {
      RefreshStatus();
      // Example: if a pass leaves 0 bytes queued, the loop stops at pass 1; if input is still
      // queued, it runs up to 16 passes.
      if (DeviceStatus.InQueueCount <= 0) break;
    }
    // The loop also ends when a pass returns false or when the owner stopped dispatching during
    // that pass.
    if (!ServicePass(!forced) || !DispatchStarted) break;
  }
  return 0;
}

// ------------------------------------------------------------ window and timer

LRESULT CALLBACK DispatchWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != SocketNotifyMessage) return DefWindowProcW(window, message, wParam, lParam);
  try {
    for (TApdBaseDispatcher* d : DispatcherListSnapshot()) {
      // The first dispatcher with this device id takes the notice; a matching dispatcher that is
      // not a Winsock dispatcher ends the search with 0.
      if (d == nullptr || d->DeviceId != static_cast<int32_t>(wParam)) continue;
      if (auto* w = dynamic_cast<TApdWinsockDispatcher*>(d)) return w->ServiceDevice(false);
      return 0;
    }
  } catch (const std::exception& e) {
    // Exceptions are reported here, so none leaves the window procedure into the system's frames.
    ReportWindowException(e);
  } catch (...) {
    ReportUnknownWindowException();
  }
  return 0;
}

VOID CALLBACK DispatchTimerProc(HWND, UINT, UINT_PTR timerId, DWORD) {
  try {
    for (TApdBaseDispatcher* d : DispatcherListSnapshot()) {
      if (d == nullptr || d->TimerId != timerId) continue;
      if (auto* w = dynamic_cast<TApdWinsockDispatcher*>(d)) w->ServiceDevice(false);
      return;
    }
  } catch (const std::exception& e) {
    ReportWindowException(e);
  } catch (...) {
    ReportUnknownWindowException();
  }
}

void StartDeviceSocketUnit() {
  // Until this runs, OpenDevice throws and every lookup yields no connection.
  DeviceSocket = new TApdDeviceSocket;
}

void StopDeviceSocketUnit() {
  // Resetting to nullptr makes later opens throw and later lookups find nothing.
  delete DeviceSocket;
  DeviceSocket = nullptr;
}

}  // namespace comms
