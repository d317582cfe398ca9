// Entries of CRDE96V3.DLL: the bitmap readers, file information and the
// conversion of a bitmap into a packed DIB.
#include "outside/imagecodecs/entry_support.h"

#include <cstring>
#include <string>

using namespace imagelib;

namespace {

// Compares only what follows the last dot, ignoring case, so "photo.PCD" matches "pcd" but a name
// without a dot never matches.
bool HasExtension(const char* file, const char* ext) {
  const char* dot = std::strrchr(file, '.');
  return dot && lstrcmpiA(dot + 1, ext) == 0;
}

// EPS, PCD and DXF are recognised and refused; a file that cannot be opened
// says so first.
Result Unsupported(const char* file) {
  // An empty name is rejected before any open is tried, so the caller sees ErrArgument rather than
  // ErrOpen.
  if (!file || !*file) return ErrArgument;
  std::unique_ptr<DiskFile> f = DiskFile::Open(file, DiskFile::Mode::Read);
  return f ? ErrUnsupportedFormat : ErrOpen;
}

// Maps the TIFF compression number to the text fileinfo reports. Two numbers both give DEFLATE,
// and any number not listed gives UNKNOWN.
const char* TiffCompressionText(int code) {
  switch (code) {
    case 1: return "NONE";
    case 2: return "CCITT";
    case 3: return "FAXCCITT3";
    case 4: return "FAXCCITT4";
    case 5: return "LZW";
    case 7: return "JPEG";
    case 8: case 32946: return "DEFLATE";
    case 32773: return "PACKBITS";
    default: return "UNKNOWN";
  }
}

struct FileFacts {
  std::string format, compression;
  uint32_t width = 0, height = 0;
  int bits = 0, pages = 0, colors = 0;
};

// Checks the refused kinds first, then TIFF, then PCX or TGA with the library's own decoders, and
// leaves everything else to the platform decoder. The file's first bytes then pick the format
// name. A file shorter than 40 bytes leaves the rest of h zero, so every signature test below can
// read h safely.
Result Describe(const char* file, FileFacts& facts) {
  std::unique_ptr<DiskFile> f = DiskFile::Open(file, DiskFile::Mode::Read);
  if (!f) return ErrOpen;
  uint8_t h[40] = {};
  const size_t n = size_t(std::min<uint64_t>(f->Size(), sizeof h));
  if (!f->ReadAt(0, h, n)) return ErrOpen;
  uint8_t pcd[7] = {};
  // PCD is recognised by the text "PCD_IPI" 2048 bytes into the file. A file too short for that
  // offset simply fails the read and is not PCD.
  const bool isPcd = f->ReadAt(2048, pcd, 7) && std::memcmp(pcd, "PCD_IPI", 7) == 0;
  if (isPcd || HasExtension(file, "pcd") || HasExtension(file, "dxf") ||
      std::memcmp(h, "%!PS", 4) == 0 || (h[0] == 0xC5 && h[1] == 0xD0 && h[2] == 0xD3 && h[3] == 0xC6))
    return ErrUnsupportedFormat;
  // TIFF starts with "II" followed by 42 as a little-endian word, or "MM" followed by 42 as a
  // big-endian word. Only page 0 is described, but pageCount covers the whole file.
  if ((h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0) || (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42)) {
    TiffPageInfo info;
    Result r = ReadTiffPageInfo(*f, 0, info);
    if (r != Ok) return r;
    // Depths up to 8 report a full colour table, for example 4 bits gives 16 colours. Deeper
    // pictures report 0.
    facts = {"TIF", TiffCompressionText(info.compression), info.width, info.height, info.bitsPerPixel,
             info.pageCount, info.bitsPerPixel <= 8 ? 1 << info.bitsPerPixel : 0};
    return Ok;
  }
  // PCX needs marker byte 10, a version byte of at most 5 and an encoding byte of 0 or 1. TGA has
  // no signature to test, so it is recognised only by its extension.
  const bool pcx = h[0] == 10 && h[1] <= 5 && h[2] <= 1 && n >= 4;
  const bool tga = HasExtension(file, "tga");
  if (pcx || tga) {
    // The whole file is read, but at most kMaxPictureBytes of it, so a larger file is decoded from
    // its first part only.
    std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(f->Size(), kMaxPictureBytes)));
    if (!f->ReadAt(0, bytes.data(), bytes.size())) return ErrOpen;
    Picture p;
    Result r = pcx ? DecodePcx(bytes.data(), bytes.size(), p) : DecodeTga(bytes.data(), bytes.size(), p);
    if (r != Ok) return r;
    // For PCX, encoding byte 1 means RLE. For TGA, bit 8 of the image type byte marks RLE; for
    // example type 10 gives RLE and type 2 gives NONE.
    facts = {pcx ? "PCX" : "TGA", (pcx ? h[2] == 1 : (h[2] & 8) != 0) ? "RLE" : "NONE",
             p.width, p.height, p.bits, 1, int(p.palette.size())};
    return Ok;
  }
  WicInfo info;
  Result r = InfoWithWic(file, info);
  if (r != Ok) return r;
  facts.width = info.width;
  facts.height = info.height;
  facts.bits = info.bits;
  facts.pages = info.frames;
  facts.colors = info.colors;
  if (h[0] == 'B' && h[1] == 'M') {
    // The BMP compression word at offset 30 is little-endian. Bytes 01 00 00 00 give 1, which is
    // reported as RLE8. A header too short for this word counts as NONE.
    const uint32_t c = n >= 34 ? uint32_t(h[30] | h[31] << 8 | h[32] << 16 | uint32_t(h[33]) << 24) : 0;
    facts.format = "BMP";
    if (n >= 30) facts.bits = h[28] | h[29] << 8;  // the file's own depth, not the decoder's
    facts.compression = c == 1 ? "RLE8" : c == 2 ? "RLE4" : c == 3 ? "BITFIELDS" : "NONE";
  } else if (h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G') {
    facts.format = "PNG";
    facts.compression = "DEFLATE";
  } else if (std::memcmp(h, "GIF8", 4) == 0) {
    facts.format = "GIF";
    facts.compression = "LZW";
  } else if (h[0] == 0xFF && h[1] == 0xD8) {
    facts.format = "JPEG";
    facts.compression = "JPEG";
  } else {
    // "IMAGE" is five characters, exactly what fileinfo copies into format.
    facts.format = "IMAGE";
    facts.compression = "UNKNOWN";
  }
  return Ok;
}

}  // namespace

extern "C" {

int16_t WINAPI fileinfo(const char* file, char* format, int16_t* width, int16_t* height, int16_t* bits,
                        int16_t* pages, int16_t* colors, char* compression, int32_t) {
  // Every output is cleared before any work, so a failing call leaves empty texts and zero
  // numbers.
  CopyBounded(format, 5, "");
  CopyBounded(compression, 25, "");
  for (int16_t* out : {width, height, bits, pages, colors})
    if (out) *out = 0;
  return Guarded([&]() -> int {
    if (!file || !*file) return ErrArgument;
    FileFacts facts;
    Result r = Describe(file, facts);
    if (r != Ok) return r;
    // Sizes above 32767 cannot fit the 16-bit outputs, so they fail. Pages and colours are clamped
    // to 32767 instead.
    if (facts.width > 32767 || facts.height > 32767) return ErrTooLarge;
    CopyBounded(format, 5, facts.format.c_str());
    CopyBounded(compression, 25, facts.compression.c_str());
    if (width) *width = int16_t(facts.width);
    if (height) *height = int16_t(facts.height);
    if (bits) *bits = int16_t(facts.bits);
    if (pages) *pages = int16_t(std::min(facts.pages, 32767));
    if (colors) *colors = int16_t(std::min(facts.colors, 32767));
    return Ok;
  });
}

// Each expansion gives an entry with the ReadProc signature that reads frame 0. The reserved
// argument is ignored.
#define IMAGELIB_READER(name, decoder)                                                          \
  int16_t WINAPI name(const char* file, int16_t bits, int16_t dither, HBITMAP* bitmap,          \
                      HPALETTE* palette, void* data, ProgressProc progress, int32_t) {          \
    return Guarded([&] {                                                                        \
      return ReadToBitmap(decoder, file, bits, dither, 0, bitmap, palette, data, progress);     \
    });                                                                                         \
  }
// BMP and PNG both go through the platform decoder. Their entries differ only in name.
IMAGELIB_READER(readbmpfile, Decoder::Platform)
IMAGELIB_READER(readpngfile, Decoder::Platform)
IMAGELIB_READER(readpcxfile, Decoder::Pcx)
IMAGELIB_READER(readtgafile, Decoder::Tga)
#undef IMAGELIB_READER

int16_t WINAPI readepsfile(const char* file, int16_t, int16_t, HBITMAP* bitmap, HPALETTE* palette,
                           void*, ProgressProc, int32_t) {
  // Bitmap and palette are cleared here, because Unsupported never touches them.
  if (bitmap) *bitmap = nullptr;
  if (palette) *palette = nullptr;
  return Guarded([&] { return Unsupported(file); });
}

int16_t WINAPI readgiffile(const char* file, int16_t bits, int16_t dither, HBITMAP* bitmap,
                           HPALETTE* palette, void* data, ProgressProc progress, int32_t,
                           int16_t* frameCount) {
  if (frameCount) *frameCount = 0;
  return Guarded([&] {
    int frames = 0;
    // frameCount is written from frames even when r is a failure; frames starts at 0.
    Result r = ReadToBitmap(Decoder::Platform, file, bits, dither, 0, bitmap, palette, data, progress, &frames);
    if (frameCount) *frameCount = int16_t(std::min(frames, 32767));
    return r;
  });
}

int16_t WINAPI readjpgfile(const char* file, int16_t bits, int16_t scale, int16_t dither, HBITMAP* bitmap,
                           HPALETTE* palette, void* data, ProgressProc progress, int32_t) {
  return Guarded([&]() -> int {
    // Only full size is read. The outputs are cleared here, because ReadToBitmap, which would
    // clear them, is never called.
    if (scale != 1) {
      if (bitmap) *bitmap = nullptr;
      if (palette) *palette = nullptr;
      return ErrArgument;
    }
    return ReadToBitmap(Decoder::Platform, file, bits, dither, 0, bitmap, palette, data, progress);
  });
}

int16_t WINAPI readpcdfile(const char* file, int16_t, int16_t, int16_t, HBITMAP* bitmap,
                           HPALETTE* palette, void*, ProgressProc, int32_t) {
  if (bitmap) *bitmap = nullptr;
  if (palette) *palette = nullptr;
  return Guarded([&] { return Unsupported(file); });
}

int16_t WINAPI DdbtoDib(HBITMAP bitmap, HPALETTE palette, int16_t bits, int32_t, HGLOBAL* dib,
                        ProgressProc progress, int32_t* size, int32_t dither, void* data, int32_t) {
  if (dib) *dib = nullptr;
  if (size) *size = 0;
  return Guarded([&]() -> int {
    if (!dib || !bitmap) return ErrArgument;
    // The flags and reserved arguments are ignored. A cancel at 0 fails before any conversion
    // work, and a cancel at 100 fails before any global memory is allocated.
    const Progress report = CallerProgress(progress, data);
    if (report && !report(0)) return ErrCancelled;
    Picture p;
    Result r = BitmapToPicture(bitmap, palette, bits, dither != 0, p);
    if (r != Ok) return r;
    if (report && !report(100)) return ErrCancelled;
    return PictureToPackedDib(p, dib, size);
  });
}

}  // extern "C"
