// Throughput of a Winsock device connection on loopback: 64 MiB received
// through a raw socket (64 KiB a receive, as the connection's input ring
// takes them), through a TApdWinsockDispatcher with telnet off, and with
// telnet on for data without special bytes and with 1 % IAC bytes.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "comms/device_socket.h"
#include "comms/unit.h"
#include "comms/winsock_binding.h"
#include "comms/winsock_dispatcher.h"

using namespace comms;

namespace {

uint32_t kTotal = 64u << 20;  // bytes; the first argument may give MiB
constexpr uint16_t kPort = 23150;
constexpr uint32_t kRing = 65536;  // the connection's input ring, and the raw loop's buffer

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = WinsockEntries.htons(port);
  a.sin_addr.s_addr = WinsockEntries.inet_addr("127.0.0.1");
  return a;
}

// The bytes as the peer sends them: every 100th byte an IAC (sent doubled)
// when `iac` is set; decoded they are always kTotal bytes.
std::vector<char> WireData(bool iac) {
  std::vector<char> wire;
  wire.reserve(kTotal + kTotal / 50);
  for (uint32_t i = 0; i < kTotal; ++i) {
    if (iac && i % 100 == 99) {
      wire.push_back('\xff');
      wire.push_back('\xff');
    } else {
      wire.push_back(static_cast<char>('A' + i % 26));
    }
  }
  return wire;
}

// Accepts one connection and sends the wire bytes, then closes.
std::thread Sender(SOCKET listener, const std::vector<char>& wire) {
  return std::thread([listener, &wire] {
    SOCKET s = WinsockEntries.accept(listener, nullptr, nullptr);
    size_t done = 0;
    while (done < wire.size()) {
      const int n = WinsockEntries.send(s, wire.data() + done, static_cast<int>(std::min<size_t>(wire.size() - done, 1 << 16)), 0);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    WinsockEntries.closesocket(s);
  });
}

SOCKET Listen() {
  SOCKET l = WinsockEntries.socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  WinsockEntries.setsockopt(l, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), 4);
  sockaddr_in a = Loopback(kPort);
  WinsockEntries.bind(l, reinterpret_cast<sockaddr*>(&a), 16);
  WinsockEntries.listen(l, 1);
  return l;
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

double RawSocket() {
  const auto wire = WireData(false);
  SOCKET l = Listen();
  std::thread sender = Sender(l, wire);
  SOCKET s = WinsockEntries.socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = Loopback(kPort);
  LARGE_INTEGER t0, t1;
  QueryPerformanceCounter(&t0);
  WinsockEntries.connect(s, reinterpret_cast<sockaddr*>(&a), 16);
  // Read as the dispatcher's connection does: each receive asks for the
  // free stretch of its 64 KiB input ring.
  std::vector<char> buffer(kRing);
  uint64_t got = 0;
  for (;;) {
    const int n = WinsockEntries.recv(s, buffer.data(), static_cast<int>(buffer.size()), 0);
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
  }
  QueryPerformanceCounter(&t1);
  sender.join();
  WinsockEntries.closesocket(s);
  WinsockEntries.closesocket(l);
  if (got != kTotal) std::printf("raw socket: got %llu bytes\n", static_cast<unsigned long long>(got));
  return Seconds(t0, t1);
}

double Dispatcher(bool telnet, bool iac) {
  const auto wire = WireData(iac);
  SOCKET l = Listen();
  std::thread sender = Sender(l, wire);
  uint64_t got = 0;
  LARGE_INTEGER t0, t1;
  {
    TApdWinsockDispatcher d;
    d.ClientMode = true;
    d.TelnetMode = telnet;
    d.AvailThreshold = 1;
    std::vector<char> sink(8192);
    d.RegisterEventHandler([&](uint32_t notice, uint32_t, uint32_t) {
      if (notice == NoticeDataAvailable) got += d.GetBlock(sink.data(), static_cast<uint32_t>(sink.size()));
    });
    d.OpenDevice("", kRing, 4096);
    d.RemoteAddress = Loopback(kPort);
    d.LocalAddress.sin_family = AF_INET;  // any local address and port
    QueryPerformanceCounter(&t0);
    d.PrepareConnection();
    d.StartDispatching();
    const DWORD start = GetTickCount();
    while (got < kTotal && GetTickCount() - start < 120000) {
      MSG msg;
      if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
      DispatchMessageA(&msg);
    }
    QueryPerformanceCounter(&t1);
  }
  sender.join();
  WinsockEntries.closesocket(l);
  if (got != kTotal) std::printf("dispatcher: got %llu bytes\n", static_cast<unsigned long long>(got));
  return Seconds(t0, t1);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

// Arguments: MiB per stream (default 64), interleaved runs (default 5).
int main(int argc, char** argv) {
  if (argc > 1) kTotal = static_cast<uint32_t>(std::atoi(argv[1])) << 20;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  setvbuf(stdout, nullptr, _IONBF, 0);
  UnitStartup();
  if (DeviceSocket == nullptr || DeviceSocket->StartupError != 0) {
    std::printf("Winsock did not start\n");
    return 1;
  }
  const double mib = kTotal / double(1 << 20);
  // Seconds of each kind, run after run, and the ratios of each run.
  std::vector<double> raw, plain, telnet, telnetIac, plainToRaw, telnetToPlain, iacToPlain;
  for (int i = 0; i < runs; ++i) {
    raw.push_back(RawSocket());
    plain.push_back(Dispatcher(false, false));
    telnet.push_back(Dispatcher(true, false));
    telnetIac.push_back(Dispatcher(true, true));
    plainToRaw.push_back(raw.back() / plain.back());
    telnetToPlain.push_back(telnet.back() / plain.back());
    iacToPlain.push_back(telnetIac.back() / plain.back());
  }
  std::printf("%.0f MiB per stream, %d interleaved runs, medians\n", mib, runs);
  std::printf("raw socket                  %8.1f MiB/s\n", mib / Median(raw));
  std::printf("dispatcher, plain           %8.1f MiB/s\n", mib / Median(plain));
  std::printf("dispatcher, telnet          %8.1f MiB/s\n", mib / Median(telnet));
  std::printf("dispatcher, telnet, 1%% IAC  %8.1f MiB/s\n", mib / Median(telnetIac));
  std::printf("dispatcher / raw socket throughput: %.2f (goal 0.8 or more)\n", Median(plainToRaw));
  std::printf("telnet on / off time:               %.2f (goal 1.1 or less; 1%% IAC: %.2f)\n", Median(telnetToPlain),
              Median(iacToPlain));
  UnitShutdown();
  return 0;
}
