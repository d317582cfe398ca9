// A one-window Win32 program: registers a class, creates a 461 x 411 window
// (the copier's main form with its frame) with one button, and shows it.
// The reference for what a program that shows a window costs under Wine.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"StartupWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(L"StartupWindow", L"Startup Window", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                              CW_USEDEFAULT, CW_USEDEFAULT, 461, 411, nullptr, nullptr, instance, nullptr);
  CreateWindowW(L"BUTTON", L"Copy", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 360, 8, 89, 81, window, nullptr,
                instance, nullptr);
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
