#include "tests/image/image_test_support.h"

#include <string>

namespace image::testing {

std::string HostFormText(bool withErrorHandler) {
  std::string text =
      "object ImageHostForm: TImageHostForm\n"
      "  ClientWidth = 200\n"
      "  ClientHeight = 200\n"
      "  object PMultiImage1: TPMultiImage\n"
      "    Left = 4\n"
      "    Top = 4\n"
      "    Width = 17\n"
      "    Height = 17\n"
      "    Visible = False\n"
      "    TiffAppend = False\n"
      "    JPegSaveSmooth = 5\n"
      "    P_Begin_End_Doc = False\n"
      "    OnProgress = ImageProgress\n"
      "    OnFinishedLoadSave = ImageFinished\n";
  if (withErrorHandler) text += "    OnIlibError = ImageError\n";
  text += "  end\nend\n";
  return text;
}

void UseFakeLibraries(const std::string& annotationDll) {
  SetLibraryName(Library::Codec, "imgfake_codec.dll");
  SetLibraryName(Library::Tiff, "imgfake_tiff.dll");
  SetLibraryName(Library::Dxf, "imgfake_codec.dll");
  SetLibraryName(Library::Annotation, annotationDll);
}

void UseRealLibraries() {
  SetLibraryName(Library::Codec, "CRDE96V3.DLL");
  SetLibraryName(Library::Tiff, "I3TIF32.DLL");
  SetLibraryName(Library::Dxf, "I3DXF32.DLL");
  // Until our annotation library is built, its stand-in serves.
  const bool real = ::GetFileAttributesA("ilanot32.dll") != INVALID_FILE_ATTRIBUTES;
  SetLibraryName(Library::Annotation, real ? "ilanot32.dll" : "imgfake_anno.dll");
}

bool RealLibrariesPresent() {
  for (const char* name : {"CRDE96V3.DLL", "I3TIF32.DLL", "I3DXF32.DLL"})
    if (::GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) return false;
  return true;
}

BoxRecorder::BoxRecorder()
    : hook_([this](gui::ModalDialog& d) {
        texts.push_back(d.TextOf("Text"));
        d.Close(IDOK);
      }) {}

int TakeNotifications(const TPMultiImage* control) {
  int n = 0;
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, kImageNotifyMessage, kImageNotifyMessage, PM_REMOVE))
    if (msg.hwnd == nullptr && msg.wParam == 0 && msg.lParam == reinterpret_cast<LPARAM>(control)) ++n;
  return n;
}

unsigned PixelAt(HBITMAP bmp, int x, int y) {
  BITMAP bm{};
  ::GetObjectA(bmp, sizeof bm, &bm);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> pixels(size_t(bm.bmWidth) * size_t(bm.bmHeight));
  HDC dc = ::GetDC(nullptr);
  ::GetDIBits(dc, bmp, 0, UINT(bm.bmHeight), pixels.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  return pixels[size_t(y) * size_t(bm.bmWidth) + size_t(x)] & 0xFFFFFF;
}

HBITMAP MakeQuadrantBitmap(int bits, int width, int height, const unsigned (&quadrants)[4]) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD table[256];
  } bi{};
  const int colours = bits <= 8 ? 1 << bits : 0;
  bi.h = {sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bits), BI_RGB, 0, 0, 0, DWORD(colours), 0};
  for (int i = 0; i < colours; ++i) {
    const unsigned c = i < 4 ? quadrants[i] : 0xFFFFFF;
    bi.table[i] = {BYTE(c & 0xFF), BYTE((c >> 8) & 0xFF), BYTE((c >> 16) & 0xFF), 0};
  }
  void* pixels = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &pixels, nullptr, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  const RECT parts[4] = {{0, 0, width / 2, height / 2}, {width / 2, 0, width, height / 2},
                         {0, height / 2, width / 2, height}, {width / 2, height / 2, width, height}};
  for (int i = 0; i < 4; ++i) {
    const unsigned c = quadrants[i];
    HBRUSH brush = ::CreateSolidBrush(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    ::FillRect(dc, &parts[i], brush);
    ::DeleteObject(brush);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return bmp;
}

std::string Fixture(const std::string& name) { return "image-fixtures\\" + name; }

std::string OutputFolder(const std::string& name) {
  const std::string folder = "image-out\\" + name;
  ::CreateDirectoryA("image-out", nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string path = folder + "\\" + fd.cFileName;
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
      }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  return folder;
}

}  // namespace image::testing
