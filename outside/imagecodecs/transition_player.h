// Plays a transition of our effects library (I3SPEC32.DLL): the steps of
// its plan (transition_plan.h) drawn from a bitmap onto a DC, with a wait
// between steps during which the program keeps answering.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

#include "outside/imagecodecs/transition_plan.h"

namespace imagelib {

// What passes between two steps: `ms` milliseconds (0: none).
using TransitionWait = std::function<void(int32_t ms)>;

// Lets `ms` milliseconds pass while handling the thread's messages, so that
// windows repaint and answer meanwhile; handles what is waiting even for 0.
// A quit message is posted again for the loop that waits for it and ends
// the wait.
void HandleMessagesFor(int32_t ms);

// Draws `bitmap` onto `dc` at (0, 0) step by step, calling `wait` with the
// plan's delay between steps. 1 when every step was drawn; 0 for a DC or
// bitmap that is none, a step that could not be drawn, or an exception on
// the way. Whatever the result, nothing it made is left behind and the
// bitmap is not left selected.
int32_t PlayTransition(TransitionPattern pattern, HDC dc, HBITMAP bitmap, int32_t thickness, int32_t delay,
                       const TransitionWait& wait) noexcept;

}  // namespace imagelib
