// The floor for a download on this platform: a plain Winsock loop that
// sends the same GET request and receives the whole response into one
// buffer with blocking recv calls until the server closes. Prints the
// bytes received (head included), wall seconds and processor seconds of
// this process for the transfer alone.
//   http_raw.exe HOST PORT PATH
#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cpu_time.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: http_raw HOST PORT PATH\n");
    return 2;
  }
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  const double cpu0 = bench::CpuSeconds();
  QueryPerformanceCounter(&start);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::atoi(argv[2])));
  address.sin_addr.s_addr = inet_addr(argv[1]);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
  const std::string request = std::string("GET ") + argv[3] + " HTTP/1.1\r\nHost: " + argv[1] +
                              "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
  send(s, request.data(), static_cast<int>(request.size()), 0);
  std::vector<char> body;
  size_t received = 0;
  for (;;) {
    if (body.size() - received < (1u << 20)) body.resize(body.size() + (16u << 20));
    const int got = recv(s, body.data() + received, 1 << 20, 0);
    if (got <= 0) break;
    received += static_cast<size_t>(got);
  }
  closesocket(s);
  QueryPerformanceCounter(&end);
  const double cpu = bench::CpuSeconds() - cpu0;
  std::printf("%u %.3f %.3f\n", static_cast<unsigned>(received),
              static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart, cpu);
  WSACleanup();
  return 0;
}
