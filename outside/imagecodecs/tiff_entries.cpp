// Entries of I3TIF32.DLL: TIFF page reading (through the platform), our
// own TIFF writing, page information and tag writing.
#include "outside/imagecodecs/entry_support.h"

using namespace imagelib;

extern "C" {

int16_t WINAPI readtiffile(const char* file, int16_t bits, int16_t dither, int16_t page, int16_t,
                           HBITMAP* bitmap, HPALETTE* palette, void* data, ProgressProc progress,
                           int32_t) {
  return Guarded([&] {
    // The work runs inside Guarded, and its result is what the caller gets.
    return ReadToBitmap(Decoder::Platform, file, bits, dither, page, bitmap, palette, data, progress);
  });
}

int16_t WINAPI writetiffile(const char* file, int16_t compression, int16_t bits, int16_t append,
                            HBITMAP bitmap, HPALETTE palette, void* data, ProgressProc progress,
                            int32_t) {
  return Guarded([&]() -> int {
    if (!file || !*file || !bitmap) return ErrArgument;
    const int code = uint16_t(compression);  // 32773 arrives as -32763
    // The fax compressions force one bit per pixel, whatever bits asks for.
    const bool fax = code == kCompressCcittRle || code == kCompressCcittG3 || code == kCompressCcittG4;
    if (!fax && code != kCompressNone && code != kCompressLzw && code != kCompressPackBits) return ErrArgument;
    int depth = fax ? 1 : bits;
    // Depth 0 is let through to BitmapToPicture.
    if (depth != 0 && depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
      return ErrArgument;
    Picture picture;
    // Photos reduced to 16 or 256 colours are dithered; fax pages are
    // thresholded, which keeps text sharp.
    Result r = BitmapToPicture(bitmap, palette, depth, depth == 4 || depth == 8, picture);
    if (r != Ok) return r;
    std::vector<uint8_t> rows;
    // rows is the buffer PictureToTiffPage fills; it stays in scope until WriteTiffPage returns.
    const TiffPageImage page = PictureToTiffPage(picture, rows);
    return WriteTiffPage(file, page, code, append != 0, CallerProgress(progress, data));
  });
}

int16_t WINAPI getinfo(const char* file, int16_t page, int32_t* width, int32_t* height, int16_t* compression,
                       int32_t* xdpi, int16_t* pageCount, int16_t* bitsPerPixel) {
  // Every output that was given is zeroed before any check, so a caller sees zeros on any failure.
  // Null outputs are skipped.
  for (int32_t* out : {width, height, xdpi})
    if (out) *out = 0;
  for (int16_t* out : {compression, pageCount, bitsPerPixel})
    if (out) *out = 0;
  return Guarded([&]() -> int {
    if (!file || !*file) return ErrArgument;
    TiffPageInfo info;
    Result r = ReadTiffPageInfo(file, page, info);
    if (r != Ok) return r;
    // Values that would not fit the signed outputs are refused rather than wrapped.
    if (info.width > 0x7FFFFFFF || info.height > 0x7FFFFFFF || info.pageCount > 32767) return ErrTooLarge;
    if (width) *width = int32_t(info.width);
    if (height) *height = int32_t(info.height);
    // The code goes through uint16_t, so codes above 32767 come out negative, the way 32773
    // arrives as -32763 in writetiffile.
    if (compression) *compression = int16_t(uint16_t(info.compression));
    if (xdpi) *xdpi = int32_t(std::min<uint32_t>(info.xdpi, 0x7FFFFFFF));
    if (pageCount) *pageCount = int16_t(info.pageCount);
    if (bitsPerPixel) *bitsPerPixel = int16_t(info.bitsPerPixel);
    return Ok;
  });
}

int16_t WINAPI writetag(const char* file, int32_t page, int32_t tag, int32_t value) {
  return Guarded([&]() -> int {
    if (!file || !*file) return ErrArgument;
    // This page counts from 1, as WriteTiffTag checks, while getinfo passes its page unchanged to
    // ReadTiffPageInfo, which counts from 0.
    return WriteTiffTag(file, page, tag, value);
  });
}

}  // extern "C"
