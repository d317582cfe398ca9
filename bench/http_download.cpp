// Downloads one URL with TmsHTTPClient and prints: status, bytes, wall
// seconds and processor seconds of this process for the download alone
// (status "failed" when the request raised, for instance a time-out).
//   http_download.exe URL [blocking] [timeout=SECONDS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/cpu_time.h"
#include "inet/errors.h"
#include "inet/httpclient.h"
#include "inet/unit.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: http_download URL\n");
    return 2;
  }
  inet::UnitStartup();
  int rc = 0;
  {
    inet::TmsHTTPClient client;
    client.SetTimeOut(60);
    client.MaxReceiveSize = 1u << 30;
    client.SetURL(argv[1]);
    for (int i = 2; i < argc; ++i) {
      std::string option = argv[i];
      if (option == "blocking") client.SetBlocking(true);
      if (option.rfind("timeout=", 0) == 0) client.SetTimeOut(std::atoi(option.c_str() + 8));
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    double cpu0 = bench::CpuSeconds();
    QueryPerformanceCounter(&start);
    std::string status;
    try {
      status = std::to_string(client.Get());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "download failed: %s\n", e.what());
      status = "failed";
      rc = 1;
    }
    QueryPerformanceCounter(&end);
    double cpu = bench::CpuSeconds() - cpu0;
    double wall = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    std::printf("%s %u %.3f %.3f\n", status.c_str(), static_cast<unsigned>(client.ResponseBody.Size()),
                wall, cpu);
  }
  inet::UnitShutdown();
  return rc;
}
