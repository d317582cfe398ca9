// TApdWinsockDispatcher: the dispatcher base run over a TCP connection of the
// global device socket, in client or listen mode, with optional telnet.
#pragma once
#include <windows.h>

#include "comms/dispatcher.h"

namespace comms {

class TApdWinsockDispatcher : public TApdBaseDispatcher {
 public:
  TApdWinsockDispatcher() = default;
  ~TApdWinsockDispatcher() override;

  int32_t FlushDevice(int32_t queue) override;
  int32_t ReadDeviceStatus(TDeviceStatus& status) override;
  int32_t ReportDeviceError(int32_t code) override { return 0; }
  int32_t GetLineSettings(DCB& settings) override;
  int32_t ReadDevice(void* buffer, uint32_t count) override;
  int32_t WriteDevice(const void* data, uint32_t count) override;
  bool PrepareConnection() override;
  void StartDispatching() override;
  void StopDispatching() override;
  int32_t OpenDevice(const std::string& name, uint32_t inSize, uint32_t outSize) override;
  int32_t CloseDevice() override;
  int32_t ProcessDevice() override { return ServiceDevice(true); }

  // One service pass: pull input, then check triggers unless forced or
  // inside a notification to the owner.
  int32_t ServiceDevice(bool forced);

  bool InService = false;
  sockaddr_in RemoteAddress = {};
  sockaddr_in LocalAddress = {};
  bool ClientMode = false;
  bool TelnetMode = false;
};

// The procedure of the dispatchers' hidden windows: a data notification
// (0x0B11, the device id in wParam) runs a service pass of that device's
// dispatcher.
LRESULT CALLBACK DispatchWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VOID CALLBACK DispatchTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);

void StartDeviceSocketUnit();
void StopDeviceSocketUnit();

}  // namespace comms
