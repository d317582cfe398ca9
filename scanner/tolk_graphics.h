// TTolkGraphics: turns one transferred page (a packed DIB) into a bitmap
// handle for the page callback, either a DIB section (kind 1) or a
// device-dependent bitmap, at least as large as the expected page.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolk {

// Owns a bitmap handle until it is given away.
class BitmapHandle {
 public:
  BitmapHandle() = default;
  explicit BitmapHandle(HBITMAP h) : handle_(h) {}
  ~BitmapHandle() { Reset(); }
  BitmapHandle(const BitmapHandle&) = delete;
  BitmapHandle& operator=(const BitmapHandle&) = delete;
  HBITMAP Get() const { return handle_; }
  void Reset(HBITMAP h = nullptr) {
    if (handle_) DeleteObject(handle_);
    handle_ = h;
  }
  HBITMAP Release() {
    HBITMAP h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  HBITMAP handle_ = nullptr;
};

class TTolkGraphics {
 public:
  TTolkGraphics();
  ~TTolkGraphics() = default;
  TTolkGraphics(const TTolkGraphics&) = delete;
  TTolkGraphics& operator=(const TTolkGraphics&) = delete;

  // Starts a page whose bitmap must be at least width x height pixels.
  void Prepare(int32_t requiredWidth, int32_t requiredHeight);
  // Builds the page's bitmap from a DIB block of `size` bytes (inverted in
  // place first when `invert` is set). False, with a reason in LastError,
  // when the DIB is malformed or the bitmap cannot be made.
  bool BuildBitmap(uint8_t* dib, size_t size, bool invert, int32_t bitmapKind);
  HBITMAP Bitmap() const { return bitmap_.Get(); }
  // Gives the page's handle up without deleting it (the callback owns it).
  HBITMAP ForgetHandle() { return bitmap_.Release(); }
  const std::string& LastError() const { return error_; }
  // The palette realised for the last page; it is deleted again once the
  // page is built.
  HPALETTE LastPalette() const { return lastPalette_; }

 private:
  bool Fail(const std::string& why);

  HWND window_ = nullptr;
  uint32_t requiredWidth_ = 0;
  uint32_t requiredHeight_ = 0;
  BitmapHandle bitmap_;
  HPALETTE lastPalette_ = nullptr;
  std::string error_;
};

}  // namespace tolk
