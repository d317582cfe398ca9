// Binding of the transition effects library I3SPEC32.DLL (Library::Effects
// in imagelib.h; loaded by name on first use, never linked) and its five
// transitions. Each draws the bitmap onto the DC at (0, 0) step by step.
// A library that cannot be found shows the box "Can't load I3SPEC32.DLL.
// Make sure its located in the application's searchpath." at every
// attempt; a missing entry fails quietly; a fault or exception inside the
// library shows the suite's exception box. All of these give false.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "image/types.h"

namespace image {

// Loads dllName into handle when handle is below 32 (same search order as
// the codec libraries), then entry := the named entry. False, after the
// "Can't load" box, when the library cannot be found; false when it has no
// such entry.
bool BindEffectsDll(HMODULE& handle, const std::string& dllName, const char* entryName, FARPROC& entry);

bool FXSkipHorizontal(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay);
bool FXSkipVertical(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay);
bool FXSkipDiagonals(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay);
bool FXSkipDiagonalSquares(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay);
bool FXSkipRectangles(HDC dc, HBITMAP bitmap, int32_t delay);

// The transition of a method (FXNone: nothing, false).
bool PlayTransition(TFXMethod method, HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay);

}  // namespace image
