// Cursor identifiers of the screen and of controls. Negative values are the
// stock cursors; 0 means "as the control or screen has it by default";
// positive ones are the program's own, registered with Screen().SetCursorHandle.
#pragma once

namespace gui {

using CursorId = int;
constexpr CursorId crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                   crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9,
                   crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
                   crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21,
                   crSizeAll = -22;

}  // namespace gui
