// Reading through the Windows Imaging Component: BMP, PNG, GIF, JPEG, TIFF
// and whatever else the platform decodes.
#include "outside/imagecodecs/win_picture.h"

#include <wincodec.h>

#include <algorithm>
#include <string>

namespace imagelib {
namespace {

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

std::wstring Wide(const char* s) {
  const int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s, -1, &w[0], n);
  w.resize(size_t(n - 1));
  return w;
}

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

}  // namespace

ComScope::ComScope() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  owned_ = SUCCEEDED(hr);  // S_OK or S_FALSE: ours to undo
}

ComScope::~ComScope() {
  if (owned_) CoUninitialize();
}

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
  // 24-bit blue, green, red.
  Picture p;
  IWICBitmapSource* source = frame.get();
  ComPtr<IWICFormatConverter> converter;
  int bits = 24;
  if (format == GUID_WICPixelFormatBlackWhite) {
    bits = 1;
  } else if (format == GUID_WICPixelFormat1bppIndexed) {
    bits = 1;
  } else if (format == GUID_WICPixelFormat4bppIndexed) {
    bits = 4;
  } else if (format == GUID_WICPixelFormat8bppIndexed || format == GUID_WICPixelFormat8bppGray) {
    bits = 8;
  } else if (format != GUID_WICPixelFormat24bppBGR) {
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)))
      return ErrUnsupportedVariant;
    source = converter.get();
  }
  if (!p.Allocate(width, height, bits)) return ErrTooLarge;
  if (format == GUID_WICPixelFormatBlackWhite) {
    p.palette = {{0, 0, 0}, {255, 255, 255}};
  } else if (format == GUID_WICPixelFormat8bppGray) {
    for (int i = 0; i < 256; ++i) p.palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  } else if (bits <= 8 && (r = PaletteOf(factory.get(), frame.get(), p)) != Ok) {
    return r;
  }
  // In bands, so that a long read reports progress and can be stopped.
  const UINT band = std::max<UINT>(16, height / 20);
  for (UINT y = 0; y < height; y += band) {
    if (progress && !progress(int(uint64_t(y) * 100 / height))) return ErrCancelled;
    const UINT n = std::min(band, height - y);
    WICRect rect{0, INT(y), INT(width), INT(n)};
    const HRESULT hr = source->CopyPixels(&rect, UINT(p.stride), UINT(p.stride * n), p.Row(y));
    if (hr == E_OUTOFMEMORY) return ErrNoMemory;
    if (FAILED(hr)) return ErrCorrupt;
  }
  if (progress && !progress(100)) return ErrCancelled;
  out = std::move(p);
  return Ok;
}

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
