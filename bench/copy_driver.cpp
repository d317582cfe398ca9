// Runs one copy job through the real copier as a user would: sets the
// virtual scanner's feeder to the page count and the colour modes to
// 300 dpi, starts Trevalex.exe, waits until it is ready, chooses the colour
// mode, collate and the number of copies, presses Copy and waits until the
// Copy panel turns lime again. Prints the job's milliseconds (press to
// lime). Settings it changed are put back afterwards.
//   copy_driver.exe <bw|grey|colour> <pages> <copies>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string WindowsFile(const char* name) {
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\" + name;
}

std::string ReadWholeFile(const std::string& path, bool& exists) {
  exists = false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  exists = true;
  std::string text(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(file);
  text.resize(read);
  return text;
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// The deepest visible window under a point of the top window's client area.
HWND WindowAt(HWND top, POINT point) {
  HWND window = top;
  for (;;) {
    HWND child = ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!child || child == window) return window;
    MapWindowPoints(window, child, &point, 1);
    window = child;
  }
}

// A left click at a point of the top window's client area.
void ClickAt(HWND top, int x, int y) {
  POINT point{x, y};
  HWND target = WindowAt(top, point);
  MapWindowPoints(top, target, &point, 1);
  const LPARAM where = MAKELPARAM(point.x, point.y);
  SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendMessageW(target, WM_LBUTTONUP, 0, where);
}

HWND ButtonAt(HWND top, int x, int y) { return WindowAt(top, POINT{x, y}); }

COLORREF CopyPanelColour(HWND window) {
  HDC dc = GetDC(window);
  COLORREF colour = GetPixel(dc, 363, 40);
  ReleaseDC(window, dc);
  return colour;
}

const COLORREF kLime = RGB(0, 255, 0);

bool WaitFor(HWND window, bool lime, DWORD timeoutMs, DWORD pollMs) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(pollMs)) {
    if ((CopyPanelColour(window) == kLime) == lime) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: copy_driver <bw|grey|colour> <pages> <copies>\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int pages = std::atoi(argv[2]);
  const std::string copies = argv[3];

  const std::string profilePath = WindowsFile("VirtualScanner.ini");
  bool hadProfile = false;
  const std::string oldProfile = ReadWholeFile(profilePath, hadProfile);
  WriteWholeFile(profilePath, "[Scanner]\r\nFeeder=1\r\nPages=" + std::to_string(pages) + "\r\n");
  const char* keys[] = {"BWDpi", "GreyDpi", "ColourDpi"};
  char oldDpi[3][32];
  for (int i = 0; i < 3; ++i) {
    GetProfileStringA("Trevalex3", keys[i], "", oldDpi[i], sizeof oldDpi[i]);
    WriteProfileStringA("Trevalex3", keys[i], "300");
  }

  int result = 0;
  wchar_t commandLine[] = L"Trevalex.exe";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(L"Trevalex.exe", commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    std::fprintf(stderr, "cannot start Trevalex.exe\n");
    result = 3;
  }
  HWND window = nullptr;
  for (int i = 0; result == 0 && i < 600 && !window; ++i) {
    window = FindWindowW(nullptr, L"Trevalex 3.5");
    if (window && !IsWindowVisible(window)) window = nullptr;
    if (!window) Sleep(100);
  }
  if (result == 0 && (!window || !WaitFor(window, true, 60000, 50))) {
    std::fprintf(stderr, "the copier did not turn ready\n");
    result = 4;
  }
  if (result == 0) {
    // Colour mode buttons in Panel2 (8, 8): x 215, y 7 / 29 / 51, 50 x 23.
    const int modeY = mode == "colour" ? 51 : mode == "grey" ? 29 : 7;
    ClickAt(window, 8 + 215 + 25, 8 + modeY + 11);
    // Check boxes in Panel1 (8, 96): Collate at x 8, sheet feeder at 152,
    // several pages at 296; all three checked.
    for (int x : {8, 152, 296}) {
      HWND box = ButtonAt(window, 8 + x + 20, 96 + 8 + 8);
      if (SendMessageW(box, BM_GETCHECK, 0, 0) != BST_CHECKED) SendMessageW(box, BM_CLICK, 0, 0);
      if (SendMessageW(box, BM_GETCHECK, 0, 0) != BST_CHECKED) {
        std::fprintf(stderr, "a check box at %d would not check (no feeder?)\n", x);
        result = 5;
      }
    }
    // The copies spin edit in Panel2 at (80, 8): its edit box.
    HWND copiesEdit = ButtonAt(window, 8 + 80 + 20, 8 + 8 + 30);
    SendMessageW(copiesEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::wstring(copies.begin(), copies.end()).c_str()));
  }
  if (result == 0) {
    HWND copyButton = ButtonAt(window, 360 + 44, 8 + 40);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    PostMessageW(copyButton, BM_CLICK, 0, 0);
    if (!WaitFor(window, false, 30000, 5) || !WaitFor(window, true, 1800000, 20)) {
      std::fprintf(stderr, "the copy job did not end\n");
      result = 6;
    }
    QueryPerformanceCounter(&end);
    if (result == 0)
      std::printf("%.1f\n", 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
  }
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  if (info.hProcess) {
    if (WaitForSingleObject(info.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }

  for (int i = 0; i < 3; ++i) WriteProfileStringA("Trevalex3", keys[i], oldDpi[i][0] ? oldDpi[i] : nullptr);
  if (hadProfile) {
    WriteWholeFile(profilePath, oldProfile);
  } else {
    DeleteFileA(profilePath.c_str());
  }
  return result;
}
