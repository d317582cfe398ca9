// Drives controls the way a user does, by sending the window messages a
// user's action causes. For tests of every subsystem.
#pragma once
#include <windows.h>

#include <string>

namespace gui {

class Control;
class Timer;

// A left click in the middle of the control: BM_CLICK for buttons, mouse
// down and up for the rest.
void SimulateClick(Control& control);
void SimulateDblClick(Control& control);
// Types the text into an edit box (replaces its text, as typing would).
void SimulateTyping(HWND edit, const std::string& text);
// One tick of a timer, as its window receives it.
void SimulateTick(Timer& timer);

}  // namespace gui
