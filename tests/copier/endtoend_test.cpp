// Trevalex.exe as the user starts it: a process of its own whose main
// window, captioned with the product and its version number, appears,
// turns ready after the scanner probe and closes again when asked.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "gui/handles.h"

namespace {

HWND WaitForWindow(const wchar_t* caption, HANDLE process, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
    HWND window = FindWindowW(nullptr, caption);
    if (window && IsWindowVisible(window)) return window;
    if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// True once the Copy panel (client 360,8 89x81) shows lime beside its
// button: the scanner probe has finished and the copier is ready.
bool CopyPanelIsLime(HWND window) {
  HDC dc = GetDC(window);
  COLORREF colour = GetPixel(dc, 363, 40);
  ReleaseDC(window, dc);
  return colour == RGB(0, 255, 0);
}

TEST(EndToEnd, MainWindowAppearsWithTheVersionAndCloses) {
  wchar_t commandLine[] = L"Trevalex.exe";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(CreateProcessW(L"Trevalex.exe", commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info))
      << GetLastError();
  gui::KernelHandle process(info.hProcess);
  gui::KernelHandle thread(info.hThread);

  HWND window = WaitForWindow(L"Trevalex 3.5", process.Get(), 60000);
  if (!window) TerminateProcess(process.Get(), 2);
  ASSERT_NE(window, nullptr) << "no visible window captioned \"Trevalex 3.5\"";

  bool ready = false;
  for (int i = 0; i < 300 && !ready; ++i) {
    ready = CopyPanelIsLime(window);
    if (!ready) Sleep(100);
  }
  EXPECT_TRUE(ready) << "the Copy panel did not turn lime";

  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD waited = WaitForSingleObject(process.Get(), 30000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.Get(), 2);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the program did not end after its main window closed";
  DWORD exitCode = 99;
  GetExitCodeProcess(process.Get(), &exitCode);
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
