// Drives a running Trevalex.exe from outside, the way a user does: finds its
// main window, waits until the Copy panel turns ready, chooses the colour
// mode and the number of copies, presses Copy with a click message to the
// real button, waits for the job to end, and closes the window. Used by
// scripts/run and scripts/readme-picture; it calls nothing inside the
// copier.
//
//   TrevalexDriver ready [seconds]      wait until the copier is ready
//   TrevalexDriver rect                 print the main window as WxH+X+Y
//   TrevalexDriver copy [--copies N] [--bw|--grey|--colour] [seconds]
//                                       one copy, returns when the panel is ready again
//   TrevalexDriver click CAPTION        click the main window's button of that caption
//   TrevalexDriver close [seconds]      close the main window
//
// Exit code 0 on success; 1 with a line on stderr saying what went wrong.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The Copy panel's left margin (client 360,8 89x81, the button at +8):
// lime when the copier is ready, red while a job runs.
constexpr POINT kCopyPanelPixel = {363, 40};

struct Search {
  const wchar_t* text;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  wchar_t buffer[64] = {};
  if (search->text) {
    GetWindowTextW(child, buffer, 64);
    if (wcscmp(buffer, search->text) != 0) return TRUE;
  } else {
    GetClassNameW(child, buffer, 64);
    if (_wcsicmp(buffer, search->className) != 0) return TRUE;
  }
  search->found = child;
  return FALSE;
}

HWND ChildWithText(HWND parent, const wchar_t* text) {
  Search search{text, nullptr, nullptr};
  EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ChildOfClass(HWND parent, const wchar_t* className) {
  Search search{nullptr, className, nullptr};
  EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The visible top-level window captioned "Trevalex <version>" that holds a
// Copy button.
BOOL CALLBACK MatchMain(HWND window, LPARAM data) {
  wchar_t caption[64] = {};
  GetWindowTextW(window, caption, 64);
  if (wcsncmp(caption, L"Trevalex ", 9) != 0 || !IsWindowVisible(window) || !ChildWithText(window, L"Copy"))
    return TRUE;
  *reinterpret_cast<HWND*>(data) = window;
  return FALSE;
}

HWND MainWindow() {
  HWND found = nullptr;
  EnumWindows(MatchMain, reinterpret_cast<LPARAM>(&found));
  return found;
}

COLORREF CopyPanelColour(HWND window) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, kCopyPanelPixel.x, kCopyPanelPixel.y);
  ReleaseDC(window, dc);
  return colour;
}

bool Ready(HWND window) { return CopyPanelColour(window) == RGB(0, 255, 0); }

int Fail(const char* what) {
  std::fprintf(stderr, "TrevalexDriver: %s\n", what);
  return 1;
}

// Waits up to `seconds` for the main window and its lime Copy panel.
HWND WaitReady(int seconds) {
  for (int waited = 0; waited < seconds * 1000; waited += 50) {
    HWND window = MainWindow();
    if (window && Ready(window)) return window;
    Sleep(50);
  }
  return nullptr;
}

// A left click in the middle of a control, as the mouse would give it.
void Click(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(control, WM_LBUTTONUP, 0, at);
}

int Copy(int argc, char** argv) {
  int seconds = 120;
  const char* copies = nullptr;
  const wchar_t* mode = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--copies") && i + 1 < argc) copies = argv[++i];
    else if (!std::strcmp(argv[i], "--bw")) mode = L"B/W";
    else if (!std::strcmp(argv[i], "--grey")) mode = L"Grey";
    else if (!std::strcmp(argv[i], "--colour")) mode = L"Colour";
    else seconds = std::atoi(argv[i]);
  }
  HWND window = WaitReady(seconds);
  if (!window) return Fail("the copier did not turn ready");
  if (mode) {
    HWND button = ChildWithText(window, mode);
    if (!button) return Fail("no colour mode button");
    Click(button);
  }
  if (copies) {
    // The copies box sits with the keypad.
    HWND keypad = GetParent(ChildWithText(window, L"7"));
    HWND box = keypad ? ChildOfClass(keypad, L"Edit") : nullptr;
    if (!box) return Fail("no copies box");
    const std::wstring text(copies, copies + std::strlen(copies));
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  HWND copy = ChildWithText(window, L"Copy");
  PostMessageW(copy, BM_CLICK, 0, 0);
  // The panel turns red while the job runs and lime when it is over.
  bool started = false;
  for (int waited = 0; waited < seconds * 1000; waited += 20) {
    if (!IsWindow(window)) return Fail("the copier ended during the copy");
    const bool ready = Ready(window);
    if (!ready) started = true;
    if (started && ready) return 0;
    Sleep(20);
  }
  return Fail(started ? "the copy did not end in time" : "the copy did not start");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const int seconds = argc > 2 && command != "copy" && command != "click" ? std::atoi(argv[2]) : 60;
  if (command == "ready") {
    return WaitReady(seconds) ? 0 : Fail("the copier did not turn ready");
  }
  if (command == "rect") {
    HWND window = MainWindow();
    if (!window) return Fail("no copier window");
    RECT r;
    GetWindowRect(window, &r);
    std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    return 0;
  }
  if (command == "copy") return Copy(argc, argv);
  if (command == "click" && argc > 2) {
    HWND window = MainWindow();
    const std::string caption = argv[2];
    HWND button = window ? ChildWithText(window, std::wstring(caption.begin(), caption.end()).c_str()) : nullptr;
    if (!button) return Fail("no such button");
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
  }
  if (command == "close") {
    HWND window = MainWindow();
    if (!window) return 0;
    PostMessageW(window, WM_CLOSE, 0, 0);
    for (int waited = 0; waited < seconds * 1000 && IsWindow(window); waited += 50) Sleep(50);
    return IsWindow(window) ? Fail("the copier did not close") : 0;
  }
  return Fail("usage: TrevalexDriver ready|rect|copy|click|close ...");
}
