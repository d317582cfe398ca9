// A stand-in annotation library for the control's tests. It records every
// call in a log the test reads through FakeAnnoLog, and can fire the done
// callback; FakeAnnoSetMarked makes it report annotations, which
// HardDrawAnnotation then burns in as a black block of a quarter of the
// width and height at the top left, and DrawAnnotation draws on the
// control's window as a 6 x 6 block of colour 0x123456 over the picture's
// top left pixel. Mouse and draw calls are logged with their arguments.
// Built three times: complete, without LoadAnnotation, and with no
// entries at all.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "outside/imagecodecs/imagelib_api.h"

#define EXPORT extern "C" __declspec(dllexport)

namespace {
std::string g_log;
imagelib::AnnoDoneProc g_done = nullptr;
[[maybe_unused]] HWND g_window = nullptr;
void* g_data = nullptr;
int32_t g_marked = 0;
[[maybe_unused]] void Log(const std::string& s) { g_log += s + ";"; }
}  // namespace

EXPORT const char* WINAPI FakeAnnoLog() { return g_log.c_str(); }
EXPORT void WINAPI FakeAnnoClearLog() { g_log.clear(); }
EXPORT int32_t WINAPI FakeAnnoFireDone() { return g_done ? g_done(g_data) : -1; }
EXPORT void WINAPI FakeAnnoSetMarked(int32_t marked) { g_marked = marked; }

#ifndef FAKE_NO_ENTRIES
EXPORT int32_t WINAPI MouseMon(void*, uint32_t message, uint32_t wparam, uint32_t point) {
  Log("Mouse " + std::to_string(message) + " " + std::to_string(wparam) + " " +
      std::to_string(int16_t(point & 0xFFFF)) + " " + std::to_string(int16_t(point >> 16)));
  return 0;
}
EXPORT int32_t WINAPI IsAnnotation(void*) { return g_marked; }
EXPORT int32_t WINAPI InitAnnotation(void*, HWND window, void* data, imagelib::AnnoDoneProc done,
                                     const char* ini) {
  g_done = done;
  g_data = data;
  g_window = window;
  Log(std::string("Init ") + (window ? "window " : "nowindow ") + ini);
  return 1;
}
EXPORT int32_t WINAPI DestroyAnnotation(void*) { Log("Destroy"); return 1; }
EXPORT int32_t WINAPI DrawAnnotation(void*, double zoom, int32_t scrollX, int32_t scrollY, int16_t centerX,
                                     int16_t centerY, int32_t strip, int32_t param) {
  char text[128];
  std::snprintf(text, sizeof text, "Draw %g %d %d %d %d %d %d", zoom, int(scrollX), int(scrollY), int(centerX),
                int(centerY), int(strip), int(param));
  Log(text);
  if (g_marked && g_window) {
    HDC dc = ::GetDC(g_window);
    const int x = centerX + int(-scrollX * zoom), y = centerY + int(-scrollY * zoom);
    RECT block{x, y, x + 6, y + 6};
    HBRUSH brush = ::CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    ::FillRect(dc, &block, brush);
    ::DeleteObject(brush);
    ::ReleaseDC(g_window, dc);
  }
  return 1;
}
EXPORT int32_t WINAPI HardDrawAnnotation(void*, HBITMAP bitmap) {
  Log("HardDraw");
  BITMAP bm{};
  if (!g_marked || !::GetObjectW(bitmap, sizeof bm, &bm)) return 1;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT block{0, 0, bm.bmWidth / 4, bm.bmHeight / 4};
  ::FillRect(dc, &block, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return 1;
}
EXPORT int32_t WINAPI MenuMsg(void*, uint32_t command) { Log("Menu " + std::to_string(command)); return 1; }
#ifndef FAKE_NO_LOAD
EXPORT int32_t WINAPI LoadAnnotation(void*, int32_t page, const char* file) {
  Log("Load " + std::to_string(page) + " " + file);
  return 1;
}
#endif
EXPORT int32_t WINAPI SaveAnnotation(void*, int32_t page, const char* file) {
  Log("Save " + std::to_string(page) + " " + file);
  return 1;
}
EXPORT int32_t WINAPI ClearAnnotation(void*) { Log("Clear"); return 1; }
EXPORT int32_t WINAPI RubberBandOFF(void*) { Log("RubberBandOFF"); return 1; }
#define STUB(name) EXPORT int32_t WINAPI name() { return 0; }
STUB(StreamSaveAnnotation) STUB(StreamLoadAnnotation) STUB(CreateRectangle) STUB(CreateEllipse)
STUB(CreateHilite) STUB(CreateLine) STUB(CreatePointer) STUB(CreatePolyline) STUB(CreateFreehand)
STUB(CreatePolygon) STUB(CreateImage) STUB(CreateLabel) STUB(CreateNotes) STUB(CreateStamp)
STUB(RemoveAnnotation) STUB(StreamRemoveAnnotation) STUB(InsertAnnotation) STUB(StreamInsertAnnotation)
STUB(ExchangeAnnotation) STUB(StreamExchangeAnnotation) STUB(CopyAnnotation) STUB(StreamCopyAnnotation)
#endif
