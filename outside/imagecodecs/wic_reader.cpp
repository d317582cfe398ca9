// Reading through the Windows Imaging Component: BMP, PNG, GIF, JPEG, TIFF
// and whatever else the platform decodes.
#include "outside/imagecodecs/win_picture.h"

#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace imagelib {
namespace {

// Holds one COM reference and releases it once on destruction; copying is deleted so that no
// reference is released twice. operator& hands out the raw slot for COM out-parameters and is used
// here only on empty holders.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T** operator&() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// The first call measures the ANSI string including its terminator and the second fills it; the
// resize drops the terminator. A failed measure gives an empty string.
std::wstring Wide(const char* s) {
  const int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s, -1, &w[0], n);
  w.resize(size_t(n - 1));
  return w;
}

// Checks that the path exists and is not a directory before any COM work. Open, access and sharing
// errors map to ErrOpen, out of memory to ErrNoMemory, and any other decoder failure to
// ErrCorrupt, meaning that no installed codec took the file.
Result OpenDecoder(const char* file, ComPtr<IWICImagingFactory>& factory,
                   ComPtr<IWICBitmapDecoder>& decoder) {
  if (!file || !*file) return ErrArgument;
  const DWORD attributes = GetFileAttributesA(file);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return ErrOpen;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
    return ErrDecoder;
  const std::wstring name = Wide(file);
  const HRESULT hr = factory->CreateDecoderFromFilename(name.c_str(), nullptr, GENERIC_READ,
                                                        WICDecodeMetadataCacheOnDemand, &decoder);
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) ||
      hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) || hr == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION))
    return ErrOpen;
  if (hr == E_OUTOFMEMORY) return ErrNoMemory;
  return FAILED(hr) ? ErrCorrupt : Ok;
}

// Bits per pixel as reported by InfoWithWic; any format not listed counts as 24.
int BitsOf(const WICPixelFormatGUID& f) {
  if (f == GUID_WICPixelFormatBlackWhite || f == GUID_WICPixelFormat1bppIndexed) return 1;
  if (f == GUID_WICPixelFormat2bppIndexed || f == GUID_WICPixelFormat2bppGray) return 2;
  if (f == GUID_WICPixelFormat4bppIndexed || f == GUID_WICPixelFormat4bppGray) return 4;
  if (f == GUID_WICPixelFormat8bppIndexed || f == GUID_WICPixelFormat8bppGray) return 8;
  if (f == GUID_WICPixelFormat16bppBGR555 || f == GUID_WICPixelFormat16bppBGR565 ||
      f == GUID_WICPixelFormat16bppGray)
    return 16;
  if (f == GUID_WICPixelFormat32bppBGR || f == GUID_WICPixelFormat32bppBGRA ||
      f == GUID_WICPixelFormat32bppPBGRA || f == GUID_WICPixelFormat32bppCMYK)
    return 32;
  if (f == GUID_WICPixelFormat48bppRGB) return 48;
  if (f == GUID_WICPixelFormat64bppRGBA) return 64;
  return 24;
}

Result PaletteOf(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, Picture& p) {
  ComPtr<IWICPalette> palette;
  if (FAILED(factory->CreatePalette(&palette)) || FAILED(frame->CopyPalette(palette.get())))
    return ErrCorrupt;
  WICColor colors[256];
  UINT n = 0;
  if (FAILED(palette->GetColors(256, colors, &n))) return ErrCorrupt;
  for (UINT i = 0; i < n; ++i)
    p.palette.push_back({uint8_t(colors[i] >> 16), uint8_t(colors[i] >> 8), uint8_t(colors[i])});
  // Indices past the palette's end read as black.
  while (p.palette.size() < (size_t(1) << p.bits)) p.palette.push_back({0, 0, 0});
  return Ok;
}

// Raw layouts unpacked into a picture: 2-bit indices into 4 bits, and the
// high byte of 16-bit samples (`high`: its place within a sample).
enum class Unpack { None, Two, Grey16, Rgb48 };

// Two: pixel x sits in byte x / 4 at shift 6 - 2 * (x % 4), so x = 5 reads bits 5..4 of byte 1.
// Rgb48: each pixel is red, green, blue in 2-byte samples and is written blue, green, red; x = 2
// reads bytes 12 to 17. h = 1 takes the high byte of little-endian samples, h = 0 that of samples
// kept big-endian.
void UnpackRows(Unpack unpack, const uint8_t* raw, size_t rawStride, int high, Picture& p, UINT y0, UINT n) {
  const int h = high;
  for (UINT j = 0; j < n; ++j) {
    const uint8_t* s = raw + j * rawStride;
    uint8_t* d = p.Row(y0 + j);
    for (uint32_t x = 0; x < p.width; ++x) {
      switch (unpack) {
        case Unpack::Two: p.SetIndex(x, y0 + j, (s[x >> 2] >> (6 - 2 * (x & 3))) & 3); break;
        case Unpack::Grey16: d[x] = s[2 * x + h]; break;
        case Unpack::Rgb48:
          d[3 * x] = s[6 * x + 4 + h];
          d[3 * x + 1] = s[6 * x + 2 + h];
          d[3 * x + 2] = s[6 * x + h];
          break;
        case Unpack::None: break;
      }
    }
  }
}

// 16-bit samples should come from the decoder least significant byte
// first, whatever the file's byte order; some platform versions hand those
// of a big-endian (Motorola) TIFF over as stored. A one-pixel TIFF of that
// kind, decoded once, tells which; the answer is kept.
bool DecoderKeepsBigEndianSamples(IWICImagingFactory* factory) {
  // A static local is initialised once, thread-safely, using the factory of the first call. Any
  // failure along the way yields 0, so samples are then treated as little-endian.
  static const int answer = [factory] {
    static const uint8_t kTiff[] = {
        'M', 'M', 0, 42, 0, 0, 0, 8,  // header, directory at 8
        0, 9,                         // nine entries, each tag, type, count, value
        1, 0, 0, 3, 0, 0, 0, 1, 0, 1, 0, 0,     // width 1
        1, 1, 0, 3, 0, 0, 0, 1, 0, 1, 0, 0,     // height 1
        1, 2, 0, 3, 0, 0, 0, 1, 0, 16, 0, 0,    // 16 bits per sample
        1, 3, 0, 3, 0, 0, 0, 1, 0, 1, 0, 0,     // no compression
        1, 6, 0, 3, 0, 0, 0, 1, 0, 1, 0, 0,     // black is zero
        1, 17, 0, 4, 0, 0, 0, 1, 0, 0, 0, 122,  // strip at 122
        1, 21, 0, 3, 0, 0, 0, 1, 0, 1, 0, 0,    // one sample per pixel
        1, 22, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1,    // one row per strip
        1, 23, 0, 4, 0, 0, 0, 1, 0, 0, 0, 2,    // two bytes in the strip
        0, 0, 0, 0,                             // no further directory
        0x12, 0x34};                            // the pixel: 0x1234
    // The table's size and its strip-offset entry have to agree, so changing the entries means
    // changing that offset too.
    static_assert(sizeof kTiff == 124, "the strip offset above");
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    WICPixelFormatGUID format;
    // CopyPixels is given a stride and buffer of 4 bytes, though the one grey pixel fills only 2.
    uint8_t px[4] = {};
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<uint8_t*>(kTiff), sizeof kTiff)) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetPixelFormat(&format)) ||
        format != GUID_WICPixelFormat16bppGray || FAILED(frame->CopyPixels(nullptr, 4, 4, px)))
      return 0;
    // The bytes come back in stored order only when the decoder keeps big-endian samples.
    return px[0] == 0x12 && px[1] == 0x34 ? 1 : 0;
  }();
  return answer == 1;
}

// A file that cannot be opened or is shorter than four bytes counts as not big-endian.
bool IsBigEndianTiff(const char* file) {
  char head[4] = {};
  std::FILE* f = std::fopen(file, "rb");
  if (!f) return false;
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return n == sizeof head && head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42;
}

}  // namespace

// If COM is already set up on this thread in another mode, initialisation fails, owned_ stays
// false, and reading goes on with the existing setup.
ComScope::ComScope() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  owned_ = SUCCEEDED(hr);  // S_OK or S_FALSE: ours to undo
}

ComScope::~ComScope() {
  if (owned_) CoUninitialize();
}

// *frames is zeroed first and set once the count is known, so it is filled even when frameIndex is
// out of range. ComScope is declared before the COM holders, so they are released before COM is
// uninitialised.
Result ReadWithWic(const char* file, int frameIndex, Picture& out, const Progress& progress, int* frames) {
  if (frames) *frames = 0;
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICBitmapDecoder> decoder;
  Result r = OpenDecoder(file, factory, decoder);
  if (r != Ok) return r;
  UINT count = 0;
  if (FAILED(decoder->GetFrameCount(&count)) || count == 0) return ErrCorrupt;
  if (frames) *frames = int(count);
  if (frameIndex < 0 || UINT(frameIndex) >= count) return ErrNoPage;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(UINT(frameIndex), &frame))) return ErrCorrupt;
  UINT width = 0, height = 0;
  WICPixelFormatGUID format;
  if (FAILED(frame->GetSize(&width, &height)) || FAILED(frame->GetPixelFormat(&format)) ||
      width == 0 || height == 0)
    return ErrCorrupt;

  // Indexed and grey pictures keep their depth; everything else becomes
  // 24-bit blue, green, red. Depths a picture cannot hold (2 bits) and 16
  // bits per sample are copied raw and unpacked here: the platform's
  // converter does not take them all.
  Picture p;
  // The frame is read directly unless a converter is needed below.
  IWICBitmapSource* source = frame.get();
  ComPtr<IWICFormatConverter> converter;
  Unpack unpack = Unpack::None;
  int bits = 24;
  if (format == GUID_WICPixelFormatBlackWhite || format == GUID_WICPixelFormat1bppIndexed) {
    bits = 1;
  } else if (format == GUID_WICPixelFormat2bppIndexed || format == GUID_WICPixelFormat2bppGray) {
    // 2-bit indices are widened into a 4-bit picture.
    bits = 4;
    unpack = Unpack::Two;
  } else if (format == GUID_WICPixelFormat4bppIndexed || format == GUID_WICPixelFormat4bppGray) {
    bits = 4;
  } else if (format == GUID_WICPixelFormat8bppIndexed || format == GUID_WICPixelFormat8bppGray) {
    bits = 8;
  } else if (format == GUID_WICPixelFormat16bppGray) {
    // 16-bit grey keeps only its high byte in an 8-bit picture.
    bits = 8;
    unpack = Unpack::Grey16;
  } else if (format == GUID_WICPixelFormat48bppRGB) {
    // 48-bit RGB keeps 24 bits and is unpacked here instead of converted.
    unpack = Unpack::Rgb48;
  } else if (format != GUID_WICPixelFormat24bppBGR) {
    // A converter that cannot produce 24-bit BGR makes the format unsupported rather than corrupt.
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)))
      return ErrUnsupportedVariant;
    source = converter.get();
  }
  // A refused allocation is reported as too large.
  if (!p.Allocate(width, height, bits)) return ErrTooLarge;
  // In this format 0 is black and 1 is white.
  if (format == GUID_WICPixelFormatBlackWhite) {
    p.palette = {{0, 0, 0}, {255, 255, 255}};
  } else if (format == GUID_WICPixelFormat2bppGray || format == GUID_WICPixelFormat4bppGray ||
             format == GUID_WICPixelFormat8bppGray || format == GUID_WICPixelFormat16bppGray) {
    // A grey ramp over the levels: with 16 levels, index 1 is 17 and 15 is 255. 16-bit grey gets
    // 256 levels, matching the high byte it keeps. Padding fills 2-bit grey's 4 entries up to 16.
    const int levels = format == GUID_WICPixelFormat2bppGray ? 4 : format == GUID_WICPixelFormat4bppGray ? 16 : 256;
    for (int i = 0; i < levels; ++i) {
      const uint8_t v = uint8_t(i * 255 / (levels - 1));
      p.palette.push_back({v, v, v});
    }
    while (p.palette.size() < (size_t(1) << bits)) p.palette.push_back({0, 0, 0});
  } else if (bits <= 8 && (r = PaletteOf(factory.get(), frame.get(), p)) != Ok) {
    return r;
  }
  // Unpacked rows are read with 4-byte-aligned strides: width 10 at 2 bits is 20 bits, giving 4
  // bytes; at 48 bits it is 480 bits, giving 60 bytes.
  const int rawBits = unpack == Unpack::Two ? 2 : unpack == Unpack::Grey16 ? 16 : unpack == Unpack::Rgb48 ? 48 : 0;
  const uint64_t rawStride = ((uint64_t(width) * uint64_t(rawBits) + 31) / 32) * 4;
  // In bands, so that a long read reports progress and can be stopped.
  const UINT band = std::max<UINT>(16, height / 20);
  std::vector<uint8_t> raw;
  // 1 selects the high byte of little-endian samples, the decoder's usual order.
  int high = 1;
  if ((unpack == Unpack::Grey16 || unpack == Unpack::Rgb48) && IsBigEndianTiff(file) &&
      DecoderKeepsBigEndianSamples(factory.get()))
    high = 0;
  if (unpack != Unpack::None) {
    // Only one band of raw rows is held, and even that is limited to kMaxPictureBytes.
    if (rawStride * std::min(band, height) > kMaxPictureBytes) return ErrTooLarge;
    raw.resize(size_t(rawStride * std::min(band, height)));
  }
  for (UINT y = 0; y < height; y += band) {
    // Progress is reported before each band: y = 500 of 1000 reports 50.
    if (progress && !progress(int(uint64_t(y) * 100 / height))) return ErrCancelled;
    const UINT n = std::min(band, height - y);
    WICRect rect{0, INT(y), INT(width), INT(n)};
    const HRESULT hr =
        unpack == Unpack::None
            ? source->CopyPixels(&rect, UINT(p.stride), UINT(p.stride * n), p.Row(y))
            : source->CopyPixels(&rect, UINT(rawStride), UINT(rawStride * n), raw.data());
    if (hr == E_OUTOFMEMORY) return ErrNoMemory;
    if (FAILED(hr)) return ErrCorrupt;
    if (unpack != Unpack::None) UnpackRows(unpack, raw.data(), size_t(rawStride), high, p, y, n);
  }
  if (progress && !progress(100)) return ErrCancelled;
  // out is replaced only on success; on every earlier return it is left as it was.
  out = std::move(p);
  return Ok;
}

// Describes frame 0 only. Colours are 2 for black and white and 2^bits for grey. For indexed
// formats they are the palette size after padding, so they are at least 1 << bits; they stay 0
// when the palette cannot be read, and the result is still Ok.
Result InfoWithWic(const char* file, WicInfo& info) {
  info = WicInfo{};
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICBitmapDecoder> decoder;
  Result r = OpenDecoder(file, factory, decoder);
  if (r != Ok) return r;
  UINT count = 0, width = 0, height = 0;
  ComPtr<IWICBitmapFrameDecode> frame;
  WICPixelFormatGUID format;
  if (FAILED(decoder->GetFrameCount(&count)) || count == 0 || FAILED(decoder->GetFrame(0, &frame)) ||
      FAILED(frame->GetSize(&width, &height)) || FAILED(frame->GetPixelFormat(&format)))
    return ErrCorrupt;
  info.width = width;
  info.height = height;
  info.frames = int(count);
  info.bits = BitsOf(format);
  if (info.bits <= 8) {
    Picture p;
    // PaletteOf pads to 1 << p.bits, so the depth is set first.
    p.bits = info.bits;
    if (format == GUID_WICPixelFormatBlackWhite) info.colors = 2;
    else if (format == GUID_WICPixelFormat8bppGray || format == GUID_WICPixelFormat4bppGray ||
             format == GUID_WICPixelFormat2bppGray)
      info.colors = 1 << info.bits;
    else if (PaletteOf(factory.get(), frame.get(), p) == Ok)
      info.colors = int(p.palette.size());
  }
  return Ok;
}

}  // namespace imagelib
