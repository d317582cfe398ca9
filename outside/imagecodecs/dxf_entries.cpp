// Entries of I3DXF32.DLL. Drawings in DXF are not supported: both entries
// answer so through the error path, with outputs cleared.
#include "outside/imagecodecs/entry_support.h"

using namespace imagelib;

namespace {
int Refuse(const char* file) {
  if (!file || !*file) return ErrArgument;
  return DiskFile::Open(file, DiskFile::Mode::Read) ? ErrUnsupportedFormat : ErrOpen;
}
}  // namespace

extern "C" {

int16_t WINAPI readdxftoddb(const char* file, int16_t, int16_t, HBITMAP* bitmap, HPALETTE* palette, void*,
                            ProgressProc, int32_t) {
  if (bitmap) *bitmap = nullptr;
  if (palette) *palette = nullptr;
  return Guarded([&] { return Refuse(file); });
}

int16_t WINAPI getdxfinfo(const char* file, int16_t* width, int16_t* height, int16_t* bits) {
  for (int16_t* out : {width, height, bits})
    if (out) *out = 0;
  return Guarded([&] { return Refuse(file); });
}

}  // extern "C"
