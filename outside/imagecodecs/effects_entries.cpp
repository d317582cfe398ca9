// Entries of I3SPEC32.DLL: the transitions (transition_player.h), the
// program's messages handled while they wait between steps.
#include <windows.h>

#include <cstdint>
#include <type_traits>

#include "outside/imagecodecs/imagelib_api.h"
#include "outside/imagecodecs/transition_player.h"

using namespace imagelib;

namespace {

// HandleMessagesFor is what runs while a transition waits between steps. Because Play is noexcept,
// an exception escaping PlayTransition ends the program instead of crossing the library's edge.
int32_t Play(TransitionPattern pattern, HDC dc, HBITMAP bitmap, int32_t thickness, int32_t delay) noexcept {
  return PlayTransition(pattern, dc, bitmap, thickness, delay, HandleMessagesFor);
}

}  // namespace

extern "C" {

int32_t WINAPI FXSkipHorizontal(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Play(TransitionPattern::Horizontal, dc, bitmap, colRowThick, delay);
}
int32_t WINAPI FXSkipVertical(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Play(TransitionPattern::Vertical, dc, bitmap, colRowThick, delay);
}
int32_t WINAPI FXSkipDiagonals(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Play(TransitionPattern::Diagonals, dc, bitmap, colRowThick, delay);
}
int32_t WINAPI FXSkipDiagonalSquares(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay) {
  return Play(TransitionPattern::DiagonalSquares, dc, bitmap, colRowThick, delay);
}
// Rings have no width argument, so they are always drawn 1 pixel thick.
int32_t WINAPI FXSkipRectangles(HDC dc, HBITMAP bitmap, int32_t delay) {
  return Play(TransitionPattern::Rectangles, dc, bitmap, 1, delay);
}

}  // extern "C"

// The types the binding calls through are the ones defined here.
static_assert(std::is_same_v<decltype(&FXSkipHorizontal), FXSkipProc>, "entry type");
// The build fails if an entry's signature drifts from the function-pointer type the binding calls
// it through.
static_assert(std::is_same_v<decltype(&FXSkipRectangles), FXRectanglesProc>, "entry type");
