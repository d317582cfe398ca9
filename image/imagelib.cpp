/*
 * Loads the image libraries by name at run time, keeps the suite's shared state and runs library
 * calls under a guard. One function-local SuiteState holds a name and handle per library, the
 * progress text, the last error code and text and the application name; StartBinding resets it,
 * EndBinding frees what was loaded. An operation goes in one order: BindEntry loads the library on
 * first use and finds the entry, CheckFileForOperation wants at least 30 bytes, Guarded runs the
 * call, and FinishRead gives the bitmap its handles or frees them and records the library's error
 * text.
 */
#include "image/imagelib.h"

#include <array>
#include <cstring>
#include <exception>

#include "image/errorbox.h"
#include "image/imagerules.h"

namespace image {
namespace {

struct LibrarySlot {
  std::string name;
  HMODULE handle = nullptr;
};

struct SuiteState {
  // Indexed by size_t(Library), so this order must follow the enum's; Annotation has no slot, and
  // LibraryName, SetLibraryName, LibraryHandle and LibraryHandleSlot test for it before indexing.
  std::array<LibrarySlot, 4> libs{{{"CRDE96V3.DLL"}, {"I3TIF32.DLL"}, {"I3DXF32.DLL"}, {"I3SPEC32.DLL"}}};
  std::string annotationName = "ilanot32.dll";
  std::string progressText;
  int16_t lastErrorCode = 0;
  std::string lastErrorText;
  std::string appName;
  double version = 4.6;
};

SuiteState& State() {
  static SuiteState s;
  return s;
}

LibrarySlot& Slot(Library lib) { return State().libs[size_t(lib)]; }

bool Loaded(HMODULE h) { return reinterpret_cast<UINT_PTR>(h) >= 32; }

constexpr const char* kExceptionText =
    "An exception error occured in the pelvaro dll. We recommend to exit the application and to "
    "restart it by clicking its icon!";

// File names reach the libraries as zero-terminated copies of at most 510
// characters.
std::string BoundedName(const std::string& name) { return name.substr(0, 510); }

// The folder keeps its trailing separator; a path that fills the buffer, and so may be cut off,
// gives an empty folder, as does a name with no separator, since npos + 1 wraps to 0.
std::string ModuleFolder() {
  char path[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n < MAX_PATH ? n : 0);
  return s.substr(0, s.find_last_of("\\/") + 1);
}

#if defined(__i386__)
// A guard for faults inside a library (access violations and the like):
// a frame of our own on the thread's exception handler chain. Faults the
// library handles itself never reach it; one it leaves unhandled unwinds
// the library's frames and jumps back to the call.
struct SehFrame {
  // The record the system reads: prev and handler must come first, in this order; the five words
  // after them are the buffer __builtin_setjmp needs.
  SehFrame* prev;
  void* handler;
  void* jump[5];
};

extern "C" EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*,
                                                      void*) {
  // During an unwind pass the frame only declines, so the unwind goes on past it.
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  // Only errors: informational and warning codes (debug output and the
  // like) go on to whoever expects them.
  if ((record->ExceptionCode & 0xC0000000u) != 0xC0000000u) return ExceptionContinueSearch;
  // The establisher is the SehFrame registered in RunUnderFaultGuard, so its jump buffer is at
  // hand; RtlUnwind first runs the library frames' handlers with the unwind flag and takes them
  // off the chain, and only then is it sound to jump back.
  auto* frame = static_cast<SehFrame*>(establisher);
  ::RtlUnwind(establisher, nullptr, record, nullptr);
  __builtin_longjmp(frame->jump, 1);
}

// False when the call faulted.
__attribute__((noinline)) bool RunUnderFaultGuard(void (*fn)(void*), void* context) {
  // Volatile so the record lives in memory, where both the system and the code after the jump read
  // it.
  volatile SehFrame frame{};
  frame.handler = reinterpret_cast<void*>(&GuardHandler);
  SehFrame* prev = nullptr;
  // On 32-bit Windows the head of the thread's handler chain is at fs:0.
  asm volatile("movl %%fs:0, %0" : "=r"(prev));
  frame.prev = prev;
  // Non-zero only on the jump from GuardHandler: the chain goes back to the head saved before this
  // frame, and the call counts as faulted.
  if (__builtin_setjmp(const_cast<void**>(frame.jump))) {
    SehFrame* back = frame.prev;
    asm volatile("movl %0, %%fs:0" : : "r"(back) : "memory");
    return false;
  }
  // The frame is linked in only after the jump buffer is filled, so a fault always finds a valid
  // target.
  asm volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
  fn(context);
  asm volatile("movl %0, %%fs:0" : : "r"(prev) : "memory");
  return true;
}
#else
// Without the x86 frame no fault is caught here; RunGuarded still catches C++ exceptions.
bool RunUnderFaultGuard(void (*fn)(void*), void* context) {
  fn(context);
  return true;
}
#endif

// Runs a library call under the guard; an exception or a fault shows the
// box and fails the call.
template <class F>
int16_t Guarded(F&& call, bool& threw) {
  // A failed call yields 0, which callers that treat result <= 0 as failure read as one.
  int16_t result = 0;
  threw = !GuardedCall(call, result);
  return threw ? 0 : result;
}

// Binds one entry of a codec library; a missing entry is recorded as the
// operation's error so that the report never shows an older text.
template <class F>
bool BindEntry(Library lib, const char* entry, F& out) {
  // BindImageDll throws ErrorInvalid when the library cannot be loaded; nothing here catches it,
  // so it reaches the operation's caller. A missing entry is stored with error code 0.
  LibrarySlot& slot = Slot(lib);
  if (BindImageDll(slot.handle, slot.name, entry, out)) return true;
  StoreError(0, std::string("Could not get a procaddress for ") + entry + " in " + slot.name + ".");
  return false;
}

bool CheckFileForOperation(const std::string& fileName) {
  if (CheckImageFile(fileName)) return true;
  StoreError(0, "Can't read " + fileName + ": the file is missing, unreadable or too short.");
  return false;
}

// Common end of a reader: success installs handles into the bitmap.
bool FinishRead(Library lib, int16_t result, bool threw, HBITMAP bmp, HPALETTE pal, Bitmap& bitmap) {
  // After a throw or fault the bitmap and the stored error stay as they were.
  if (threw) return false;
  if (result > 0) {
    bitmap.SetPalette(pal);
    bitmap.SetHandle(bmp);
    return true;
  }
  // A failing library should hand nothing over; free what it did.
  if (bmp) ::DeleteObject(bmp);
  if (pal) ::DeleteObject(pal);
  // The result names a string resource in the library; see StoreDllError.
  StoreDllError(Slot(lib).handle, result);
  return false;
}

}  // namespace

// Each ErrorInvalid that is destroyed clears the progress text, so an operation it aborts leaves
// no stale "Reading" text.
ErrorInvalid::~ErrorInvalid() { State().progressText.clear(); }

const std::string& LibraryName(Library lib) {
  return lib == Library::Annotation ? State().annotationName : Slot(lib).name;
}

// Annotation only keeps the name; for the others a loaded library is freed and the handle nulled,
// so the next bind loads the new name.
void SetLibraryName(Library lib, const std::string& dllName) {
  if (lib == Library::Annotation) {
    State().annotationName = dllName;
    return;
  }
  LibrarySlot& slot = Slot(lib);
  if (Loaded(slot.handle)) ::FreeLibrary(slot.handle);
  slot.handle = nullptr;
  slot.name = dllName;
}

const std::string& ProgressText() { return State().progressText; }
void SetProgressText(const std::string& text) { State().progressText = text; }
int16_t LastErrorCode() { return State().lastErrorCode; }
const std::string& LastErrorText() { return State().lastErrorText; }
double Version() { return State().version; }
const std::string& AppName() { return State().appName; }
HMODULE LibraryHandle(Library lib) {
  return lib == Library::Annotation ? nullptr : Slot(lib).handle;
}
// Annotation gets a static that is reset to null on every call, so nothing written through it is
// kept.
HMODULE& LibraryHandleSlot(Library lib) {
  static HMODULE none = nullptr;
  if (lib == Library::Annotation) return none = nullptr;
  return Slot(lib).handle;
}

// Two layers: the inner function catches C++ exceptions so none crosses the fault frame, and
// RunUnderFaultGuard catches faults on 32-bit x86. Either way the box is shown and the result is
// false. The inner lambda has no captures, so it converts to the plain function pointer the guard
// takes.
bool RunGuarded(void (*fn)(void*), void* context) {
  struct Inner {
    void (*fn)(void*);
    void* context;
    bool cppException;
  } inner{fn, context, false};
  const bool finished = RunUnderFaultGuard(
      [](void* p) {
        auto* i = static_cast<Inner*>(p);
        try {
          i->fn(i->context);
        } catch (...) {
          i->cppException = true;
        }
      },
      &inner);
  if (!finished || inner.cppException) {
    ShowErrorBox(kExceptionText);
    return false;
  }
  return true;
}

void StoreError(int16_t code, const std::string& text) {
  State().lastErrorCode = code;
  State().lastErrorText = text;
}

void StoreDllError(HMODULE module, int16_t code) {
  char buffer[256] = {};
  // The code is a string resource id in the library: a negative code is taken as its 16-bit
  // pattern, so -5 becomes 65531. An unloaded module or a missing string stores the code with an
  // empty text.
  int n = Loaded(module) ? ::LoadStringA(module, UINT(uint16_t(code)), buffer, sizeof buffer) : 0;
  StoreError(code, std::string(buffer, n > 0 ? size_t(n) : 0));
}

std::string CantLoadText(const std::string& dllName) {
  return "Can't load " + dllName + ". Make sure its located in the application's searchpath.";
}

HMODULE LoadBySearchOrder(const std::string& dllName) {
  HMODULE handle = nullptr;
  char sys[MAX_PATH] = {}, win[MAX_PATH] = {};
  ::GetSystemDirectoryA(sys, MAX_PATH);
  ::GetWindowsDirectoryA(win, MAX_PATH);
  LibrarySearch search;
  search.programFolder = ModuleFolder();
  search.systemFolder = sys;
  search.windowsFolder = win;
  // Only existing plain files count; a directory of that name is passed over.
  search.fileExists = [](const std::string& path) {
    DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  };
  // The callback keeps the handle it got; this function returns it only when the search reports
  // success.
  search.load = [&handle](const std::string& name) {
    if (name.empty()) return false;
    // No "cannot find" box from the system while we search.
    UINT old = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle = ::LoadLibraryA(name.c_str());
    ::SetErrorMode(old);
    return Loaded(handle);
  };
  return image::LoadBySearchOrder(dllName, search) ? handle : nullptr;
}

// Unlike BindEffectsDll, a library that cannot be loaded throws ErrorInvalid with the "Can't load"
// text instead of showing a box; false means only that the entry is missing.
bool BindImageDll(HMODULE& handle, const std::string& dllName, const char* entry, FARPROC& out) {
  out = nullptr;
  if (!Loaded(handle)) {
    handle = LoadBySearchOrder(dllName);
    if (!Loaded(handle)) {
      handle = nullptr;
      throw ErrorInvalid(CantLoadText(dllName));
    }
  }
  out = ::GetProcAddress(handle, entry);
  return out != nullptr;
}

bool CheckImageFile(const std::string& fileName) {
  // A size that cannot be read comes back as -1 and fails like any file under 30 bytes.
  return FileSizeOf(fileName) >= 30;
}

int64_t FileSizeOf(const std::string& fileName) {
  if (fileName.empty()) return -1;
  gui::FileHandle f(::CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return -1;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(f.Get(), &size)) return -1;
  return size.QuadPart;
}

int ScreenBitsOfDc(HDC dc) {
  // BITSPIXEL times PLANES is the colour depth handed to ScreenBitsPerPixel; a null DC means the
  // screen's, taken and given back here.
  if (dc) return ScreenBitsPerPixel(::GetDeviceCaps(dc, BITSPIXEL) * ::GetDeviceCaps(dc, PLANES));
  HDC screen = ::GetDC(nullptr);
  int bits = ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES);
  ::ReleaseDC(nullptr, screen);
  return ScreenBitsPerPixel(bits);
}

std::string AnnotationIniPath() {
  char win[MAX_PATH] = {};
  ::GetWindowsDirectoryA(win, MAX_PATH);
  return std::string(win) + "\\il_anno.ini";
}

bool GetFileInfo(const std::string& fileName, FileInfo& info) {
  info = FileInfo{};
  imagelib::FileInfoProc entry = nullptr;
  if (!BindEntry(Library::Codec, "fileinfo", entry)) return false;
  if (!CheckFileForOperation(fileName)) return false;
  const std::string name = BoundedName(fileName);
  // Buffers larger than the library fills, cleared before every call and
  // read back bounded.
  char format[16] = {}, compression[32] = {};
  bool threw = false;
  int16_t result = Guarded([&] {
    return entry(name.c_str(), format, &info.width, &info.height, &info.bits, &info.pages,
                 &info.colors, compression, 0);
  }, threw);
  // Terminators are forced, so at most 5 format and 25 compression characters are kept, whatever
  // the library wrote.
  format[5] = '\0';
  compression[25] = '\0';
  // On failure every output is cleared, including what the library may have written before it
  // failed.
  if (threw || result <= 0) {
    info = FileInfo{};
    if (!threw) StoreDllError(Slot(Library::Codec).handle, result);
    return false;
  }
  info.format = format;
  info.compression = compression;
  return true;
}

bool ReadImageFile(Reader reader, const std::string& fileName, int16_t bits, int16_t dither,
                   Bitmap& bitmap, void* data, ProgressProc progress) {
  struct Entry { const char* name; Library lib; };
  // Indexed by size_t(reader), so the order must follow the Reader enum; only the DXF reader lives
  // in another library.
  static constexpr Entry kEntries[] = {
      {"readbmpfile", Library::Codec}, {"readpcxfile", Library::Codec},
      {"readpngfile", Library::Codec}, {"readtgafile", Library::Codec},
      {"readepsfile", Library::Codec}, {"readgiffile", Library::Codec},
      {"readjpgfile", Library::Codec}, {"readdxftoddb", Library::Dxf},
  };
  const Entry& e = kEntries[size_t(reader)];
  FARPROC raw = nullptr;
  if (!BindEntry(e.lib, e.name, raw)) return false;
  if (!CheckFileForOperation(fileName)) return false;
  SetProgressText("Reading " + fileName);
  const std::string name = BoundedName(fileName);
  HBITMAP bmp = nullptr;
  HPALETTE pal = nullptr;
  bool threw = false;
  int16_t result = Guarded([&]() -> int16_t {
    switch (reader) {
      case Reader::Gif: {
        // The GIF entry also reports a frame count, which is dropped.
        int16_t frames = 0;
        return reinterpret_cast<imagelib::ReadGifProc>(raw)(name.c_str(), bits, dither, &bmp, &pal,
                                                            data, progress, 0, &frames);
      }
      case Reader::Jpg:
        return reinterpret_cast<imagelib::ReadJpgProc>(raw)(name.c_str(), bits, 1, dither, &bmp,
                                                            &pal, data, progress, 0);
      default:
        return reinterpret_cast<imagelib::ReadProc>(raw)(name.c_str(), bits, dither, &bmp, &pal,
                                                         data, progress, 0);
    }
  }, threw);
  const bool ok = FinishRead(e.lib, result, threw, bmp, pal, bitmap);
  // FinishRead has already read the error text from the still-loaded module, so freeing it
  // afterwards loses nothing.
  if (!ok && !threw && reader == Reader::Jpg) {
    // A failed JPEG read unloads the codec library (after its text was
    // read); the next call loads it again.
    LibrarySlot& slot = Slot(Library::Codec);
    if (Loaded(slot.handle)) ::FreeLibrary(slot.handle);
    slot.handle = nullptr;
  }
  return ok;
}

namespace {

// Binds a reader entry, checks the file and takes the picture it read.
template <typename Proc, typename Call>
bool ReadThrough(Library lib, const char* entryName, const std::string& fileName, Bitmap& bitmap, Call call) {
  Proc entry = nullptr;
  if (!BindEntry(lib, entryName, entry)) return false;
  if (!CheckFileForOperation(fileName)) return false;
  SetProgressText("Reading " + fileName);
  const std::string name = BoundedName(fileName);
  HBITMAP bmp = nullptr;
  HPALETTE pal = nullptr;
  bool threw = false;
  int16_t result = Guarded([&] { return call(entry, name.c_str(), &bmp, &pal); }, threw);
  return FinishRead(lib, result, threw, bmp, pal, bitmap);
}

}  // namespace

bool ReadPcdFile(const std::string& fileName, int16_t bits, int16_t dither, int16_t pcdMode,
                 Bitmap& bitmap, void* data, ProgressProc progress) {
  return ReadThrough<imagelib::ReadPcdProc>(
      Library::Codec, "readpcdfile", fileName, bitmap,
      [&](imagelib::ReadPcdProc entry, const char* name, HBITMAP* bmp, HPALETTE* pal) {
        return entry(name, bits, dither, pcdMode, bmp, pal, data, progress, 0);
      });
}

bool ReadTifFile(const std::string& fileName, int16_t bits, int16_t dither, int16_t page,
                 Bitmap& bitmap, void* data, ProgressProc progress) {
  return ReadThrough<imagelib::ReadTifProc>(
      Library::Tiff, "readtiffile", fileName, bitmap,
      [&](imagelib::ReadTifProc entry, const char* name, HBITMAP* bmp, HPALETTE* pal) {
        return entry(name, bits, dither, page, 100, bmp, pal, data, progress, 0);
      });
}

bool WriteTifFile(const std::string& fileName, int16_t compression, bool append, int16_t bits,
                  const Bitmap& bitmap, void* data, ProgressProc progress) {
  imagelib::WriteTifProc entry = nullptr;
  // No file check: the file may not exist yet.
  if (!BindEntry(Library::Tiff, "writetiffile", entry)) return false;
  SetProgressText("Writing " + fileName);
  const std::string name = BoundedName(fileName);
  bool threw = false;
  int16_t result = Guarded([&] {
    return entry(name.c_str(), compression, bits, append ? 1 : 0, bitmap.Handle(),
                 bitmap.Palette(), data, progress, 0);
  }, threw);
  if (threw) return false;
  if (result > 0) return true;
  StoreDllError(Slot(Library::Tiff).handle, result);
  return false;
}

bool GetTiffInfo(const std::string& fileName, int16_t page, TiffInfo& info) {
  info = TiffInfo{};
  imagelib::GetInfoProc entry = nullptr;
  if (!BindEntry(Library::Tiff, "getinfo", entry)) return false;
  if (!CheckFileForOperation(fileName)) return false;
  const std::string name = BoundedName(fileName);
  int16_t code = 0;
  int32_t unused = 0;
  bool threw = false;
  int16_t result = Guarded([&] {
    return entry(name.c_str(), page, &info.width, &info.height, &code, &unused, &info.pageCount,
                 &info.bitsPerPixel);
  }, threw);
  if (threw || result <= 0) {
    info = TiffInfo{};
    if (!threw) StoreDllError(Slot(Library::Tiff).handle, result);
    return false;
  }
  // The library gives the compression as a code; TiffCompressionName turns it into text.
  info.compressionName = TiffCompressionName(code);
  return true;
}

bool WriteTiffTag(const std::string& fileName, int32_t page, int32_t tag, int32_t value) {
  imagelib::WriteTagProc entry = nullptr;
  if (!BindEntry(Library::Tiff, "writetag", entry)) return false;
  SetProgressText("TAG Write = " + fileName);
  const std::string name = BoundedName(fileName);
  bool threw = false;
  int16_t result = Guarded([&] { return entry(name.c_str(), page, tag, value); }, threw);
  if (threw) return false;
  if (result > 0) return true;
  StoreDllError(Slot(Library::Tiff).handle, result);
  return false;
}

bool GetDxfInfo(const std::string& fileName, int16_t& width, int16_t& height, int16_t& bits) {
  width = height = bits = 0;
  imagelib::GetDxfInfoProc entry = nullptr;
  if (!BindEntry(Library::Dxf, "getdxfinfo", entry)) return false;
  if (!CheckFileForOperation(fileName)) return false;
  const std::string name = BoundedName(fileName);
  bool threw = false;
  int16_t result = Guarded([&] { return entry(name.c_str(), &width, &height, &bits); }, threw);
  if (threw || result <= 0) {
    width = height = bits = 0;
    if (!threw) StoreDllError(Slot(Library::Dxf).handle, result);
    return false;
  }
  return true;
}

bool DdbToDib(const Bitmap& bitmap, HPALETTE palette, int16_t bits, HGLOBAL& dibMemory, void* data) {
  imagelib::DdbToDibProc entry = nullptr;
  if (!BindEntry(Library::Codec, "DdbtoDib", entry)) return false;
  SetProgressText("Converting DDB to Dib");
  int32_t size = 0;
  bool threw = false;
  int16_t result = Guarded([&] {
    // A null palette falls back to the bitmap's own; the DIB lands in dibMemory, and a failure
    // stores no error text.
    return entry(bitmap.Handle(), palette ? palette : bitmap.Palette(), bits, 0, &dibMemory,
                 nullptr, &size, 1, data, 0);
  }, threw);
  return !threw && result > 0;
}

// Resets the shared state and nulls the handles without freeing them, so it comes before any
// binding. The application name is the program's file name without its last extension,
// lower-cased: "Viewer.EXE" gives "viewer"; it is written to a private profile file.
void StartBinding() {
  SuiteState& s = State();
  // The number itself, not a text read back in the user's locale: that
  // gave 40 where the decimal separator is neither "." nor ",".
  s.version = 4.6;
  s.progressText.clear();
  s.lastErrorCode = 0;
  s.lastErrorText.clear();
  for (LibrarySlot& slot : s.libs) slot.handle = nullptr;
  char path[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file = FileNamePart(std::string(path, n < MAX_PATH ? n : 0));
  file = file.substr(0, file.find_last_of('.'));
  if (!file.empty()) ::CharLowerBuffA(&file[0], DWORD(file.size()));
  s.appName = file;
  ::WritePrivateProfileStringA("Pelvaro Twain", "App Name", s.appName.c_str(), "iltwain.ini");
}

// Frees each loaded library and clears the texts and the application name; the last error code,
// the library names and the version stay.
void EndBinding() {
  SuiteState& s = State();
  for (LibrarySlot& slot : s.libs) {
    if (Loaded(slot.handle)) ::FreeLibrary(slot.handle);
    slot.handle = nullptr;
  }
  s.progressText.clear();
  s.lastErrorText.clear();
  s.appName.clear();
}

}  // namespace image
