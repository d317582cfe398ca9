// Small owners for Win32 handles, usable by every subsystem. Each is a
// move-only value that frees its handle once; Get() lends it, Release()
// gives it up.
#pragma once
#include <windows.h>

#include <utility>

namespace gui {

template <class Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;
  UniqueHandle() = default;
  explicit UniqueHandle(Type h) : h_(h) {}
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  Type Get() const { return h_; }
  explicit operator bool() const { return Traits::Valid(h_); }
  Type Release() { return std::exchange(h_, Traits::Invalid()); }
  void Reset(Type h = Traits::Invalid()) {
    if (Traits::Valid(h_)) Traits::Close(h_);
    h_ = h;
  }

 private:
  Type h_ = Traits::Invalid();
};

namespace handle_traits {
template <class T, class Closer>
struct Simple {
  using Type = T;
  static Type Invalid() { return nullptr; }
  static bool Valid(Type h) { return h != nullptr; }
  static void Close(Type h) { Closer{}(h); }
};
struct CloseKernel { void operator()(HANDLE h) const { ::CloseHandle(h); } };
struct DestroyWin { void operator()(HWND h) const { ::DestroyWindow(h); } };
struct DeleteGdi { void operator()(HGDIOBJ h) const { ::DeleteObject(h); } };
struct DeleteDc { void operator()(HDC h) const { ::DeleteDC(h); } };
struct FreeGlobal { void operator()(HGLOBAL h) const { ::GlobalFree(h); } };
struct FreeModule { void operator()(HMODULE h) const { ::FreeLibrary(h); } };
struct CloseKey { void operator()(HKEY h) const { ::RegCloseKey(h); } };
struct DestroyIco { void operator()(HICON h) const { ::DestroyIcon(h); } };
struct DeleteEmf { void operator()(HENHMETAFILE h) const { ::DeleteEnhMetaFile(h); } };
struct File {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Type h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(Type h) { ::CloseHandle(h); }
};
}  // namespace handle_traits

using KernelHandle = UniqueHandle<handle_traits::Simple<HANDLE, handle_traits::CloseKernel>>;
using FileHandle = UniqueHandle<handle_traits::File>;
using WindowHandle = UniqueHandle<handle_traits::Simple<HWND, handle_traits::DestroyWin>>;
using DcHandle = UniqueHandle<handle_traits::Simple<HDC, handle_traits::DeleteDc>>;  // CreateDC/CreateCompatibleDC
using GlobalHandle = UniqueHandle<handle_traits::Simple<HGLOBAL, handle_traits::FreeGlobal>>;
using ModuleHandle = UniqueHandle<handle_traits::Simple<HMODULE, handle_traits::FreeModule>>;
using KeyHandle = UniqueHandle<handle_traits::Simple<HKEY, handle_traits::CloseKey>>;
using IconHandle = UniqueHandle<handle_traits::Simple<HICON, handle_traits::DestroyIco>>;
using EnhMetafileHandle = UniqueHandle<handle_traits::Simple<HENHMETAFILE, handle_traits::DeleteEmf>>;

// GDI objects: HBITMAP, HFONT, HBRUSH, HPEN, HRGN, HPALETTE.
template <class T>
using GdiHandle = UniqueHandle<handle_traits::Simple<T, handle_traits::DeleteGdi>>;
using BitmapHandle = GdiHandle<HBITMAP>;
using FontHandle = GdiHandle<HFONT>;
using BrushHandle = GdiHandle<HBRUSH>;
using PenHandle = GdiHandle<HPEN>;
using RegionHandle = GdiHandle<HRGN>;
using PaletteHandle = GdiHandle<HPALETTE>;

// A window's DC from GetDC, given back with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  ~WindowDc() { if (dc_) ::ReleaseDC(hwnd_, dc_); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// A window's paint: BeginPaint, and EndPaint however the painting ends (a
// paint that is never ended leaves the window invalid, so it is asked to
// paint again and again).
class PaintDc {
 public:
  explicit PaintDc(HWND hwnd) : hwnd_(hwnd), dc_(::BeginPaint(hwnd, &ps_)) {}
  ~PaintDc() { ::EndPaint(hwnd_, &ps_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC Get() const { return dc_; }
  const RECT& Dirty() const { return ps_.rcPaint; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// Selects an object into a DC for a scope and puts the previous one back.
class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? ::SelectObject(dc, obj) : nullptr) {}
  ~SelectGuard() { if (old_) ::SelectObject(dc_, old_); }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Locks global memory for a scope.
class GlobalLockGuard {
 public:
  explicit GlobalLockGuard(HGLOBAL h) : h_(h), p_(h ? ::GlobalLock(h) : nullptr) {}
  ~GlobalLockGuard() { if (p_) ::GlobalUnlock(h_); }
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
  void* Get() const { return p_; }
  template <class T> T* As() const { return static_cast<T*>(p_); }
  size_t Size() const { return h_ ? ::GlobalSize(h_) : 0; }

 private:
  HGLOBAL h_;
  void* p_;
};

}  // namespace gui
