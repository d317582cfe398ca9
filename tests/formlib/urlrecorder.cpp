// Stands in for a web browser: writes each argument it got on a line of
// its own into the file that URLRECORDER_OUT names.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"URLRECORDER_OUT", path, MAX_PATH)) return 1;
  FILE* out = _wfopen(path, L"ab");
  if (!out) return 1;
  for (int i = 1; i < argc; ++i) {
    char utf8[8192];
    int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8, sizeof utf8, nullptr, nullptr);
    if (n > 0) fprintf(out, "%s\n", utf8);
  }
  fclose(out);
  return 0;
}
