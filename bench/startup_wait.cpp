// Starts a program and returns once its window with the given caption is
// visible (then ends the program at once, so that its own shutdown is not
// timed), or, without a caption, once the program ends. Prints the
// milliseconds from the start of the program to that moment.
// Used by startup.sh to time the copier's start-up against reference programs.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  // The traced copier counts its times from here.
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  SetEnvironmentVariableW(L"TREVALEX_TRACE_ORIGIN",
                          std::to_wstring((static_cast<unsigned long long>(now.dwHighDateTime) << 32) |
                                          now.dwLowDateTime).c_str());
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(argv[1], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return 3;
  int result = 0;
  if (argc >= 3) {
    HWND window = nullptr;
    for (int i = 0; i < 12000 && !window; ++i) {
      window = FindWindowW(nullptr, argv[2]);
      if (window && !IsWindowVisible(window)) window = nullptr;
      if (!window && WaitForSingleObject(info.hProcess, 5) == WAIT_OBJECT_0) break;
    }
    QueryPerformanceCounter(&end);
    if (!window) result = 4;
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 20000);
  } else {
    WaitForSingleObject(info.hProcess, INFINITE);
    QueryPerformanceCounter(&end);
  }
  std::printf("%.1f\n", 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return result;
}
