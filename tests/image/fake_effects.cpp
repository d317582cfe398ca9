// A stand-in effects library for the control's transition tests: each
// entry records its name, the window of its DC, the bitmap's size and its
// numbers, calls the test back when asked (as if the library let the
// program run meanwhile), then draws the whole bitmap at (0, 0), faults,
// or fails, as the test chose.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#define EXPORT extern "C" __declspec(dllexport)

namespace {

std::string g_log;
int g_mode = 0;  // 0 draw, 1 fault, 2 fail without drawing
void(WINAPI* g_inside)() = nullptr;

int32_t Play(const char* name, HDC dc, HBITMAP bmp, const std::string& numbers) {
  BITMAP bm{};
  ::GetObjectA(bmp, sizeof bm, &bm);
  char line[160];
  std::snprintf(line, sizeof line, "%s window=%p size=%ldx%ld", name, static_cast<void*>(::WindowFromDC(dc)),
                bm.bmWidth, bm.bmHeight);
  g_log += line + numbers + ";";
  if (g_inside) g_inside();
  if (g_mode == 1) *static_cast<volatile int*>(nullptr) = 1;
  if (g_mode == 2) return 0;
  HDC mem = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  return 1;
}

std::string Numbers(int32_t thick, int32_t delay) {
  return " thick=" + std::to_string(thick) + " delay=" + std::to_string(delay);
}

}  // namespace

EXPORT int32_t WINAPI FXSkipHorizontal(HDC dc, HBITMAP bmp, int32_t thick, int32_t delay) {
  return Play("FXSkipHorizontal", dc, bmp, Numbers(thick, delay));
}
EXPORT int32_t WINAPI FXSkipVertical(HDC dc, HBITMAP bmp, int32_t thick, int32_t delay) {
  return Play("FXSkipVertical", dc, bmp, Numbers(thick, delay));
}
EXPORT int32_t WINAPI FXSkipDiagonals(HDC dc, HBITMAP bmp, int32_t thick, int32_t delay) {
  return Play("FXSkipDiagonals", dc, bmp, Numbers(thick, delay));
}
EXPORT int32_t WINAPI FXSkipDiagonalSquares(HDC dc, HBITMAP bmp, int32_t thick, int32_t delay) {
  return Play("FXSkipDiagonalSquares", dc, bmp, Numbers(thick, delay));
}
EXPORT int32_t WINAPI FXSkipRectangles(HDC dc, HBITMAP bmp, int32_t delay) {
  return Play("FXSkipRectangles", dc, bmp, " delay=" + std::to_string(delay));
}

EXPORT const char* WINAPI FakeFxLog() { return g_log.c_str(); }
EXPORT void WINAPI FakeFxReset(int32_t mode, void(WINAPI* inside)()) {
  g_log.clear();
  g_mode = mode;
  g_inside = inside;
}
