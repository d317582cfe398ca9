// A stand-in for the scanner library's capability export: deletes the old
// report in the Windows folder and, when FAKETOLK_REPORT names a file,
// copies it there as the new report.
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) void __cdecl TolkGetCaps() {
  char folder[MAX_PATH];
  UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  std::string report = std::string(folder) + "\\TolkTWCP.INI";
  DeleteFileA(report.c_str());
  char fixture[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("FAKETOLK_REPORT", fixture, MAX_PATH);
  if (n > 0 && n < MAX_PATH) CopyFileA(fixture, report.c_str(), FALSE);
}
