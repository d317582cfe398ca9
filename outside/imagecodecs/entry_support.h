// What every exported entry of our codec libraries shares: no exception
// crosses the library's edge, the caller's progress callback becomes ours,
// and the readers' common path from a file to a bitmap and palette.
#pragma once
#include "outside/imagecodecs/imagelib_api.h"
#include "outside/imagecodecs/win_picture.h"

#include <new>

namespace imagelib {

template <class F>
int16_t Guarded(F body) {
  try {
    return int16_t(body());
  } catch (const std::bad_alloc&) {
    return int16_t(ErrNoMemory);
  } catch (...) {
    return int16_t(ErrCorrupt);
  }
}

inline Progress CallerProgress(ProgressProc callback, void* data) {
  if (!callback) return nullptr;
  return [callback, data](int percent) { return callback(int16_t(percent), data) != 0; };
}

enum class Decoder { Platform, Pcx, Tga };

// Reads `frame` of `file` with `decoder`, converts it to `bits` (0: the
// file's own) and hands out a DIB section and palette.
Result ReadToBitmap(Decoder decoder, const char* file, int bits, int dither, int frame,
                    HBITMAP* bitmap, HPALETTE* palette, void* data, ProgressProc callback,
                    int* frames = nullptr);

// Copies `text` into `buffer` (room for `capacity` characters and the
// terminating zero), cutting what does not fit.
void CopyBounded(char* buffer, size_t capacity, const char* text);

}  // namespace imagelib
