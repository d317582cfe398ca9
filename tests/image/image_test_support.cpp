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
  // The error handler's line must come before the two closing "end" lines: the first closes the
  // control, the second the form.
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

TPMultiImage* HostFormTest::MakeHost(bool withErrorHandler) {
  form_ = gui::App().CreateFormFromText<TImageHostForm>(HostFormText(withErrorHandler));
  return form_->Find<TPMultiImage>("PMultiImage1");
}

TPMultiImage* HostFormTest::MakeHost(int width, int height) {
  TPMultiImage* image = MakeHost(true);
  // Replaces the form text's 4,4 and 17 x 17 bounds with the requested size at 0,0.
  image->SetBounds(0, 0, width, height);
  image->SetColor(gui::clWhite);
  return image;
}

std::string AnnoLog(const TPMultiImage* image, bool clear) {
  using LogProc = const char*(WINAPI*)();
  using ClearProc = void(WINAPI*)();
  // The lookup is made in the control's own annotation library; a library without these exports
  // gives null, so the log reads as empty.
  auto log = reinterpret_cast<LogProc>(::GetProcAddress(image->AnnoLib(), "FakeAnnoLog"));
  auto clearLog = reinterpret_cast<ClearProc>(::GetProcAddress(image->AnnoLib(), "FakeAnnoClearLog"));
  std::string text = log ? log() : "";
  if (clear && clearLog) clearLog();
  return text;
}

int TakeNotifications(const TPMultiImage* control) {
  int n = 0;
  MSG msg;
  // Every waiting kImageNotifyMessage is removed, but one is counted only when it is a thread
  // message (no window) with wParam 0 and lParam equal to the control.
  while (::PeekMessageA(&msg, nullptr, kImageNotifyMessage, kImageNotifyMessage, PM_REMOVE))
    if (msg.hwnd == nullptr && msg.wParam == 0 && msg.lParam == reinterpret_cast<LPARAM>(control)) ++n;
  return n;
}

Pixels PixelsOf(HBITMAP bmp) {
  BITMAP bm{};
  ::GetObjectA(bmp, sizeof bm, &bm);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  Pixels p;
  p.width = bm.bmWidth;
  p.height = bm.bmHeight;
  p.colours.resize(size_t(bm.bmWidth) * size_t(bm.bmHeight));
  {
    const win::WindowDc screen(nullptr);
    ::GetDIBits(screen.Get(), bmp, 0, UINT(bm.bmHeight), p.colours.data(), &bi, DIB_RGB_COLORS);
  }
  // Clears the fourth byte, so a value like 0xFF00FF00 compares as 0x00FF00.
  for (unsigned& c : p.colours) c &= 0xFFFFFF;
  return p;
}

unsigned PixelAt(HBITMAP bmp, int x, int y) { return PixelsOf(bmp).At(x, y); }

WindowCapture::WindowCapture(const TPMultiImage* image) {
  const win::WindowDc window(image->Handle());
  // The bitmap is made compatible with the window's DC; BitBlt then copies what the window shows
  // now.
  bitmap_.Reset(::CreateCompatibleBitmap(window.Get(), image->Width(), image->Height()));
  const win::BitmapDc copy(window.Get(), bitmap_.Get());
  ::BitBlt(copy.Get(), 0, 0, image->Width(), image->Height(), window.Get(), 0, 0, SRCCOPY);
}

HBITMAP MakeQuadrantBitmap(int bits, int width, int height, const unsigned (&quadrants)[4]) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD table[256];
  } bi{};
  // Only 1, 4 and 8 bits get a colour table, for example 16 entries at 4 bits, with the four
  // quadrants first and white after; deeper formats get none.
  const int colours = bits <= 8 ? 1 << bits : 0;
  bi.h = {sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bits), BI_RGB, 0, 0, 0, DWORD(colours), 0};
  for (int i = 0; i < colours; ++i) {
    const unsigned c = i < 4 ? quadrants[i] : 0xFFFFFF;
    // An RGBQUAD stores blue, green, red in that order, so the 0xRRGGBB value is split in reverse.
    bi.table[i] = {BYTE(c & 0xFF), BYTE((c >> 8) & 0xFF), BYTE((c >> 16) & 0xFF), 0};
  }
  void* pixels = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &pixels, nullptr, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  // Splits at the halves of the size: at width 5, the left quadrants cover columns 0 to 1 and the
  // right ones columns 2 to 4.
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

HENHMETAFILE BlueSquareMetafile(int width, int height) {
  // With no reference DC and no frame rectangle, the metafile's bounds are worked out from what is
  // drawn.
  HDC rec = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  RECT square{0, 0, width, height};
  HBRUSH blue = ::CreateSolidBrush(RGB(0, 0, 0xFF));
  ::FillRect(rec, &square, blue);
  ::DeleteObject(blue);
  return ::CloseEnhMetaFile(rec);
}

std::string Fixture(const std::string& name) { return "image-fixtures\\" + name; }

std::string OutputFolder(const std::string& name) {
  // Creates the parent folder first, then the named folder, and tolerates either already existing.
  const std::string folder = "image-out\\" + name;
  ::CreateDirectoryA("image-out", nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string path = folder + "\\" + fd.cFileName;
      // Only files are deleted, read-only ones after their attribute is cleared; subfolders are
      // kept.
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
