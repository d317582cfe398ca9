/*
 * Carries the readers' common path from a file name to a bitmap and palette. The path checks
 * arguments, decodes with the platform decoder or with the PCX or TGA decoder, converts the depth
 * when the caller asked for one, and hands the picture to PictureToBitmap. Progress is reported at
 * 0 and 100 so the caller can cancel before any bitmap is made.
 */
#include "outside/imagecodecs/entry_support.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace imagelib {
namespace {

// A file larger than kMaxPictureBytes is refused with ErrTooLarge rather than read in part.
Result ReadWholeFile(const char* file, std::vector<uint8_t>& bytes) {
  std::unique_ptr<DiskFile> f = DiskFile::Open(file, DiskFile::Mode::Read);
  if (!f) return ErrOpen;
  if (f->Size() > kMaxPictureBytes) return ErrTooLarge;
  bytes.resize(size_t(f->Size()));
  return f->ReadAt(0, bytes.data(), bytes.size()) ? Ok : ErrOpen;
}

}  // namespace

Result ReadToBitmap(Decoder decoder, const char* file, int bits, int dither, int frame,
                    HBITMAP* bitmap, HPALETTE* palette, void* data, ProgressProc callback,
                    int* frames) {
  // With a null output pointer nothing is cleared. Once both pointers are present they are cleared
  // first, so a failure found by a later check leaves them null.
  if (!bitmap || !palette) return ErrArgument;
  *bitmap = nullptr;
  *palette = nullptr;
  if (!file || !*file) return ErrArgument;
  if (bits != 0 && bits != 1 && bits != 4 && bits != 8 && bits != 24) return ErrArgument;
  const Progress progress = CallerProgress(callback, data);
  Picture picture;
  Result r;
  if (decoder == Decoder::Platform) {
    // The platform path does its own progress reporting and fills frames itself.
    r = ReadWithWic(file, frame, picture, progress, frames);
  } else {
    // Only the PCX and TGA path reports 0 here. A cancel at this point fails before the file is
    // read.
    if (progress && !progress(0)) return ErrCancelled;
    std::vector<uint8_t> bytes;
    r = ReadWholeFile(file, bytes);
    if (r == Ok) r = decoder == Decoder::Pcx ? DecodePcx(bytes.data(), bytes.size(), picture)
                                             : DecodeTga(bytes.data(), bytes.size(), picture);
    if (r == Ok && frames) *frames = 1;
  }
  if (r != Ok) return r;
  // 0 keeps the decoded depth, as does a request equal to it. A conversion that yields no pixels
  // is taken as too large.
  if (bits != 0 && bits != picture.bits) {
    picture = ConvertDepth(picture, bits, dither != 0);
    if (picture.pixels.empty()) return ErrTooLarge;
  }
  // Cancelling at 100 fails before any bitmap or palette is created.
  if (progress && !progress(100)) return ErrCancelled;
  return PictureToBitmap(picture, bitmap, palette);
}

void CopyBounded(char* buffer, size_t capacity, const char* text) {
  if (!buffer) return;
  // The buffer needs capacity + 1 bytes, because the terminating zero is written at buffer[n]. For
  // example, "DEFLATE" with capacity 5 becomes "DEFLA" followed by the zero.
  const size_t n = std::min(std::strlen(text), capacity);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

}  // namespace imagelib
