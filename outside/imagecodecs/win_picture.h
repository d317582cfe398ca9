// Between our platform-free pictures and Windows bitmaps: DIB sections and
// palettes for the readers, bitmap pixels for the writers, and packed DIBs
// in global memory.
#pragma once
#include "outside/imagecodecs/picture.h"
#include "outside/imagecodecs/tiff_file.h"

#include <windows.h>

namespace imagelib {

// A DIB section with the picture's pixels, and a palette for 1 to 8 bits
// (0 for 24). Both belong to the caller.
Result PictureToBitmap(const Picture& picture, HBITMAP* bitmap, HPALETTE* palette);

// The pixels of a bitmap at `bits` (0: the bitmap's own; 16 and 32 give 24).
// `palette` (may be 0) maps a device-dependent bitmap of 8 bits or fewer.
Result BitmapToPicture(HBITMAP bitmap, HPALETTE palette, int bits, bool dither, Picture& out);

// A packed DIB (40-byte header, colour table, bottom-up rows) in movable
// global memory.
Result PictureToPackedDib(const Picture& picture, HGLOBAL* memory, int32_t* size);

// The picture as a TIFF page: 1 bit as min-is-white, grey palettes as
// grey, other palettes as a colour map, 24 bits as RGB. `rows` keeps the
// pixels the page points at.
TiffPageImage PictureToTiffPage(const Picture& picture, std::vector<uint8_t>& rows);

// Owns a COM apartment for the length of a call, if we started one.
class ComScope {
 public:
  ComScope();
  ~ComScope();
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool owned_;
};

// Decodes frame `frame` of a file with the Windows Imaging Component, at the
// file's own depth (1, 4 or 8 bits with their palette, otherwise 24).
// `frames` (may be null) receives the number of frames.
Result ReadWithWic(const char* file, int frame, Picture& out, const Progress& progress,
                   int* frames);

// What the Windows Imaging Component tells about a file without decoding it.
struct WicInfo {
  uint32_t width = 0, height = 0;
  int bits = 0;
  int frames = 0;
  int colors = 0;
};
Result InfoWithWic(const char* file, WicInfo& info);

}  // namespace imagelib
