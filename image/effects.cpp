/*
 * Plays the transitions of the effects library: each public function binds its named entry in the
 * shared Effects handle slot through BindEffectsDll, runs it under the suite's guard and reports
 * whether it returned non-zero. PlayTransition maps a TFXMethod to one of them.
 */
#include "image/effects.h"

#include "image/errorbox.h"
#include "image/imagelib.h"

namespace image {
namespace {

// Binding, progress text, guarded call; true when the entry returned
// non-zero.
template <class Proc, class... Args>
bool Transition(const char* entryName, Args... args) {
  // The handle slot is the suite's own, so the library is loaded once and kept between
  // transitions.
  FARPROC raw = nullptr;
  if (!BindEffectsDll(LibraryHandleSlot(Library::Effects), LibraryName(Library::Effects), entryName, raw))
    return false;
  SetProgressText("Transition Image ");
  const auto entry = reinterpret_cast<Proc>(reinterpret_cast<void*>(raw));
  int32_t result = 0;
  // A throw or a fault fails the transition without `result` being read.
  if (!GuardedCall([&] { return entry(args...); }, result)) return false;
  return result != 0;
}

}  // namespace

bool BindEffectsDll(HMODULE& handle, const std::string& dllName, const char* entryName, FARPROC& entry) {
  entry = nullptr;
  // Handles below 32 count as not loaded, and a failed load leaves the slot null, so every later
  // call tries again and shows the box again.
  if (reinterpret_cast<UINT_PTR>(handle) < 32) {
    handle = LoadBySearchOrder(dllName);
    if (!handle) {
      ShowErrorBox(CantLoadText(dllName));
      return false;
    }
  }
  entry = ::GetProcAddress(handle, entryName);
  return entry != nullptr;
}

bool FXSkipHorizontal(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Transition<imagelib::FXSkipProc>("FXSkipHorizontal", dc, bitmap, colRowThick, delay);
}
bool FXSkipVertical(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Transition<imagelib::FXSkipProc>("FXSkipVertical", dc, bitmap, colRowThick, delay);
}
bool FXSkipDiagonals(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Transition<imagelib::FXSkipProc>("FXSkipDiagonals", dc, bitmap, colRowThick, delay);
}
bool FXSkipDiagonalSquares(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Transition<imagelib::FXSkipProc>("FXSkipDiagonalSquares", dc, bitmap, colRowThick, delay);
}
// Rectangles take no thickness; PlayTransition drops colRowThick for them.
bool FXSkipRectangles(HDC dc, HBITMAP bitmap, int32_t delay) {
  return Transition<imagelib::FXRectanglesProc>("FXSkipRectangles", dc, bitmap, delay);
}

bool PlayTransition(TFXMethod method, HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  switch (method) {
    case TFXMethod::FXHorizontal: return FXSkipHorizontal(dc, bitmap, colRowThick, delay);
    case TFXMethod::FXVertical: return FXSkipVertical(dc, bitmap, colRowThick, delay);
    case TFXMethod::FXDiagonal: return FXSkipDiagonals(dc, bitmap, colRowThick, delay);
    case TFXMethod::FXDiagonalSquares: return FXSkipDiagonalSquares(dc, bitmap, colRowThick, delay);
    case TFXMethod::FXRectangles: return FXSkipRectangles(dc, bitmap, delay);
    case TFXMethod::FXNone: break;
  }
  // FXNone and any value outside the listed methods end here.
  return false;
}

}  // namespace image
