// Helpers of the network tests: an owner window that records the device
// socket's notifications, message pumping with a time limit, and a blocking
// line exchange with the scripted peer's control port.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "comms/device_socket.h"
#include "comms/socket.h"
#include "comms/winsock_binding.h"
#include "win/message_window.h"

namespace comms_test {

struct OwnerWindow {
  bool keepPeers = true;
  std::vector<std::pair<WPARAM, LPARAM>> notes;
  std::function<void(WPARAM)> onNote;  // what the owner does on a notice
  win::MessageWindow messages{L"CommsTestOwner", [this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
                                if (m != comms::SocketNotifyMessage) return DefWindowProcW(w, m, wp, lp);
                                notes.emplace_back(wp, lp);
                                if (onNote) onNote(wp);
                                return LRESULT(wp == comms::wnAccepted && keepPeers ? 1 : 0);
                              }};
  HWND window = messages.Handle();

  bool Heard(WPARAM code) const { return Count(code) > 0; }
  size_t Count(WPARAM code) const {
    size_t n = 0;
    for (const auto& note : notes) n += note.first == code;
    return n;
  }
  // Notices of Winsock error codes.
  size_t Errors() const {
    size_t n = 0;
    for (const auto& note : notes) n += note.first >= 10000;
    return n;
  }
  std::string Listed() const {
    std::string s;
    for (const auto& note : notes) s += std::to_string(note.first) + " ";
    return s;
  }
};

// Runs the message loop until `done` holds or `ms` have passed.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return true;
}

inline sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = comms::WinsockEntries.htons(port);
  a.sin_addr.s_addr = comms::WinsockEntries.inet_addr("127.0.0.1");
  return a;
}

// Sends one command line to the peer's control port and returns its answer,
// pumping messages while it waits so that the test's own sockets are served.
inline std::string Control(const std::string& line, uint16_t port = 23102) {
  comms::TApdSocket& s = *comms::DeviceSocket;
  const int32_t sock = s.NewStreamSocket();
  std::string answer;
  if (s.ConnectAddress(sock, Loopback(port)) == 0) {
    s.SendData(sock, line.data(), static_cast<int32_t>(line.size()), 0);
    u_long nonBlocking = 1;
    comms::WinsockEntries.ioctlsocket(sock, FIONBIO, &nonBlocking);
    PumpUntil([&] {
      char buffer[100];
      const int n = comms::WinsockEntries.recv(sock, buffer, sizeof buffer, 0);
      if (n > 0) answer.append(buffer, static_cast<size_t>(n));
      return n == 0 || answer.find('\n') != std::string::npos;
    }, 8000);
  }
  s.CloseSock(sock);
  return answer;
}

}  // namespace comms_test
