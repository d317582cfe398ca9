// Trevalex.exe as the user starts it: a process of its own whose main
// window, captioned with the product and its version number, appears,
// turns ready after the scanner probe and closes again when asked; without
// its registry record it shows the one message that says so and ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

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

// Starts Trevalex.exe from the working folder.
bool StartCopier(PROCESS_INFORMATION& info) {
  wchar_t commandLine[] = L"Trevalex.exe";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  return CreateProcessW(L"Trevalex.exe", commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info);
}

// Takes the product record away for a test and puts it back afterwards.
class RecordAway {
 public:
  RecordAway() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      for (auto& [name, value] : values_) {
        char buffer[256] = {};
        DWORD size = sizeof buffer - 1;
        DWORD type = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
            type == REG_SZ) {
          value = buffer;
        }
      }
      RegCloseKey(key);
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
  }
  ~RecordAway() {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    for (const auto& [name, value] : values_) {
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    }
    RegCloseKey(key);
  }

 private:
  static constexpr const char* kKey = "Software\\Orvanell\\Trevalex\\3";
  std::pair<const char*, std::string> values_[2] = {{"Language", "eng"}, {"Version Number", "3.5"}};
};

struct ChildSearch {
  const wchar_t* text;
  HWND found;
};

BOOL CALLBACK MatchChildText(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  wchar_t buffer[64] = {};
  GetWindowTextW(child, buffer, 64);
  if (wcscmp(buffer, search->text) != 0) return TRUE;
  search->found = child;
  return FALSE;
}

HWND FindChildByText(HWND parent, const wchar_t* text) {
  ChildSearch search{text, nullptr};
  EnumChildWindows(parent, MatchChildText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string ReportPath() {
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\TolkTWCP.INI";
}

TEST(EndToEnd, WithoutItsRecordTheProgramShowsOneMessageAndEnds) {
  RecordAway away;
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(StartCopier(info)) << GetLastError();
  gui::KernelHandle process(info.hProcess);
  gui::KernelHandle thread(info.hThread);

  HWND message = WaitForWindow(L"Message", process.Get(), 60000);
  if (!message) TerminateProcess(process.Get(), 2);
  ASSERT_NE(message, nullptr) << "no message about the missing record";
  HWND ok = FindChildByText(message, L"OK");
  ASSERT_NE(ok, nullptr);
  PostMessageW(ok, BM_CLICK, 0, 0);

  DWORD waited = WaitForSingleObject(process.Get(), 30000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.Get(), 2);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the program went on after the message";
  EXPECT_EQ(FindWindowW(nullptr, L"Trevalex 3.5"), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, L"Trevalex "), nullptr) << "no main form without the record";
}

TEST(EndToEnd, MainWindowAppearsWithTheVersionAndCloses) {
  // The probe runs the real scanner library against the installed source,
  // which writes a fresh capability report.
  DeleteFileA(ReportPath().c_str());
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(StartCopier(info)) << GetLastError();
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
  EXPECT_NE(GetFileAttributesA(ReportPath().c_str()), INVALID_FILE_ATTRIBUTES)
      << "the probe did not run the scanner library against the installed source";

  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD waited = WaitForSingleObject(process.Get(), 30000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.Get(), 2);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the program did not end after its main window closed";
  DWORD exitCode = 99;
  GetExitCodeProcess(process.Get(), &exitCode);
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
