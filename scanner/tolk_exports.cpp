// The six entry points of TolkTW32.dll (cdecl; named with a leading
// underscore and numbered 1 to 6 by TolkTW32.def) onto the library's one
// TTolkTWAIN session. The session opens at the first call, never inside
// the loader's notification, and closes when the library is freed.
#include <windows.h>

#include <cstring>

#include "scanner/capability_report.h"
#include "scanner/tolk_api.h"
#include "scanner/tolk_twain.h"
#include "win/files.h"

namespace {

tolk::TTolkTWAIN g_twain;
bool g_started = false;

tolk::TTolkTWAIN& Session() {
  if (!g_started) {
    g_started = true;
    g_twain.Startup(true);
  }
  return g_twain;
}

void DeleteWindowsFile(const char* name) { DeleteFileA(win::WindowsFile(name).c_str()); }

}  // namespace

extern "C" {

void __cdecl TolkGetCaps() {
  DeleteWindowsFile(tolk::kReportFile);
  DeleteWindowsFile(tolk::kScannerListFile);
  tolk::TTolkTWAIN& twain = Session();
  if (twain.TwainAvailable()) twain.WriteReport();
}

void __cdecl TolkGetScannersList() {
  DeleteWindowsFile(tolk::kScannerListFile);
  tolk::TTolkTWAIN& twain = Session();
  if (twain.TwainAvailable()) twain.WriteScannerList();
}

int32_t __cdecl TolkScanToDib(int32_t BitmapKind, int32_t /*Reserved1*/, int32_t /*Reserved2*/, int32_t Contrast,
                              int32_t AutoBright, int32_t Brightness, int32_t BitDepth, int32_t PixelType,
                              int32_t FlavorMode, int32_t Resolution, int32_t Units, int32_t UseFeeder,
                              int32_t /*Reserved3*/, float FrameLeft, float FrameTop, float FrameRight,
                              float FrameBottom, int32_t Reserved4, int32_t* ReservedPtr,
                              tolk::TScanPageCallback PageCallback) {
  tolk::TTolkTWAIN& twain = Session();
  if (!twain.TwainAvailable()) return tolk::kScanNoSource;
  tolk::TTolkTWAIN::ScanSettings s;
  s.contrast = Contrast;
  s.autoBright = AutoBright;
  s.brightness = Brightness;
  s.bitDepth = BitDepth;
  s.pixelType = PixelType;
  s.flavorMode = FlavorMode;
  s.resolution = Resolution;
  s.units = Units;
  s.useFeeder = UseFeeder;
  s.frameLeft = FrameLeft;
  s.frameTop = FrameTop;
  s.frameRight = FrameRight;
  s.frameBottom = FrameBottom;
  // ReservedPtr is the host's stop request only for a host that says so.
  return twain.Scan(BitmapKind, s, PageCallback, Reserved4 == tolk::kStopRequestMarker ? ReservedPtr : nullptr);
}

int32_t __cdecl TolkSetSource(int32_t ScannerNumber) {
  tolk::TTolkTWAIN& twain = Session();
  if (!twain.TwainAvailable()) return tolk::kNoTwain;
  twain.DisableAndCloseSource();
  const bool found = twain.ChooseSourceByNumber(ScannerNumber);
  twain.Reinitialise();
  return found ? tolk::kSourceFound : tolk::kSourceNotFound;
}

int32_t __cdecl TolkSetSourceTWAIN() {
  tolk::TTolkTWAIN& twain = Session();
  if (!twain.TwainAvailable()) return tolk::kNoTwain;
  twain.DisableAndCloseSource();
  const bool chosen = twain.ChooseSourceByDialog();
  twain.Reinitialise();
  return chosen ? tolk::kSourceFound : tolk::kSourceNotFound;
}

void __cdecl TolkWhatScannerName(char* NameBuffer) {
  tolk::TTolkTWAIN& twain = Session();
  if (!twain.TwainAvailable() || !NameBuffer) return;
  const std::string name = twain.CurrentSourceName();
  const size_t n = name.size() < tolk::kScannerNameSize - 1 ? name.size() : tolk::kScannerNameSize - 1;
  std::memcpy(NameBuffer, name.data(), n);
  NameBuffer[n] = '\0';
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // A FreeLibrary closes the session. At process exit (reserved non-null)
  // the source manager may already be detached: the session is dropped
  // without a call, also by the global object's destructor after this.
  if (reason == DLL_PROCESS_DETACH) {
    if (reserved == nullptr)
      g_twain.Shutdown();
    else
      g_twain.Abandon();
  }
  return TRUE;
}
