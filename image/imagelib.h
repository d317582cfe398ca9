// Binding of the outside image libraries: CRDE96V3.DLL (bitmap readers,
// file information, DDB to DIB), I3TIF32.DLL (TIFF) and I3DXF32.DLL (DXF);
// the transitions of I3SPEC32.DLL are bound in effects.h.
// They are never linked: each operation loads its library on first use
// (search order in image/imagerules.h), looks its entry up by name on
// every call, and wraps the call: file name check, progress text, guard,
// error code and text from the failing library's own string table.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "gui/exception.h"
#include "image/bitmap.h"
#include "outside/imagecodecs/imagelib_api.h"

namespace image {

// A library that cannot be found. Its text names the library.
class ErrorInvalid : public gui::Exception {
 public:
  using gui::Exception::Exception;
  ~ErrorInvalid() override;
};

// The libraries the suite loads by name.
enum class Library { Codec, Tiff, Dxf, Effects, Annotation };
const std::string& LibraryName(Library lib);
// Points the suite at another file for a library (stand-ins in tests).
// Frees the library if it was loaded.
void SetLibraryName(Library lib, const std::string& dllName);

// --- suite state (one per process, GUI thread) --------------------------
const std::string& ProgressText();
void SetProgressText(const std::string& text);
int16_t LastErrorCode();
const std::string& LastErrorText();
// Records a failure of an operation that has no code of the library.
void StoreError(int16_t code, const std::string& text);
// LastErrorCode := code; LastErrorText := string (uint16)code of the
// library `module` (empty when it has none or is not loaded).
void StoreDllError(HMODULE module, int16_t code);
double Version();
const std::string& AppName();
// Handle of a codec library, 0 while it is not loaded.
HMODULE LibraryHandle(Library lib);
// The variable that holds it, for a binder (not for Annotation, whose
// handle belongs to each control).
HMODULE& LibraryHandleSlot(Library lib);

// --- binding --------------------------------------------------------------
// Loads dllName into handle when handle is below 32, then looks entry up.
// Raises ErrorInvalid when the library cannot be found; returns whether
// the entry exists.
bool BindImageDll(HMODULE& handle, const std::string& dllName, const char* entry, FARPROC& out);
template <class F>
bool BindImageDll(HMODULE& handle, const std::string& dllName, const char* entry, F& out) {
  FARPROC p = nullptr;
  const bool ok = BindImageDll(handle, dllName, entry, p);
  out = reinterpret_cast<F>(p);
  return ok;
}
// The search order alone: a loaded module or nullptr.
HMODULE LoadBySearchOrder(const std::string& dllName);
// "Can't load <name>. Make sure its located in the application's searchpath."
std::string CantLoadText(const std::string& dllName);

// Runs fn(context), a call into an outside library, under the suite's
// guard: a fault or an exception inside it shows the box "An exception
// error occured in the pelvaro dll..." and gives false.
bool RunGuarded(void (*fn)(void*), void* context);
// The same for a call with a result; result is left as it was on false.
template <class R, class F>
bool GuardedCall(F&& call, R& result) {
  struct Context {
    std::remove_reference_t<F>* call;
    R* result;
  } context{&call, &result};
  return RunGuarded([](void* p) {
    auto* c = static_cast<Context*>(p);
    *c->result = (*c->call)();
  }, &context);
}

// --- helpers ----------------------------------------------------------------
// True when the file opens for reading and holds at least 30 bytes.
bool CheckImageFile(const std::string& fileName);
// Size of a file in bytes, -1 when it cannot be opened.
int64_t FileSizeOf(const std::string& fileName);
// ScreenBitsPerPixel of a device context.
int ScreenBitsOfDc(HDC dc);
// Windows directory + "\il_anno.ini".
std::string AnnotationIniPath();

// --- codec operations -------------------------------------------------------
// Each returns true on success. A failure stores LastErrorCode and
// LastErrorText (the library's own text for its code, else ours for a
// missing entry or an unreadable file), except a fault or exception inside
// the library, which shows an error box instead, and DdbToDib, which only
// fails. A library that cannot be found raises ErrorInvalid. File names are
// passed as zero-terminated copies of at most 510 characters.
using imagelib::ProgressProc;

struct FileInfo {
  std::string format, compression;
  int16_t width = 0, height = 0, bits = 0, pages = 0, colors = 0;
};
bool GetFileInfo(const std::string& fileName, FileInfo& info);

enum class Reader { Bmp, Pcx, Png, Tga, Eps, Gif, Jpg, Dxf };
bool ReadImageFile(Reader reader, const std::string& fileName, int16_t bits, int16_t dither,
                   Bitmap& bitmap, void* data, ProgressProc progress);
bool ReadPcdFile(const std::string& fileName, int16_t bits, int16_t dither, int16_t pcdMode,
                 Bitmap& bitmap, void* data, ProgressProc progress);
bool ReadTifFile(const std::string& fileName, int16_t bits, int16_t dither, int16_t page,
                 Bitmap& bitmap, void* data, ProgressProc progress);
bool WriteTifFile(const std::string& fileName, int16_t compression, bool append, int16_t bits,
                  const Bitmap& bitmap, void* data, ProgressProc progress);

struct TiffInfo {
  int32_t width = 0, height = 0;
  std::string compressionName;
  int16_t pageCount = 0, bitsPerPixel = 0;
};
// Page counted from 0. On failure every output is cleared.
bool GetTiffInfo(const std::string& fileName, int16_t page, TiffInfo& info);
// Page counted from 1.
bool WriteTiffTag(const std::string& fileName, int32_t page, int32_t tag, int32_t value);
// On failure every output is cleared.
bool GetDxfInfo(const std::string& fileName, int16_t& width, int16_t& height, int16_t& bits);
// Packs the bitmap as a DIB into movable global memory (the caller frees it).
bool DdbToDib(const Bitmap& bitmap, HPALETTE palette, int16_t bits, HGLOBAL& dibMemory, void* data);

// Start-up and end of the binding (run by image::UnitStartup/UnitShutdown).
void StartBinding();
void EndBinding();

}  // namespace image
