// The screen: the cursor in force for the whole program and screen metrics.
#pragma once
#include <windows.h>

#include "gui/cursors.h"

namespace gui {

class ScreenObject {
 public:
  // crDefault: each control shows its own cursor; anything else (e.g.
  // crHourGlass) shows over every window of the program.
  CursorId Cursor() const { return cursor_; }
  void SetCursor(CursorId c);
  // The HCURSOR of an identifier (stock or registered).
  HCURSOR CursorHandle(CursorId c) const;
  // Registers a program cursor under a positive identifier (not owned).
  void SetCursorHandle(CursorId c, HCURSOR cursor);
  int Width() const;
  int Height() const;
  int PixelsPerInch() const;

 private:
  CursorId cursor_ = 0;
};

ScreenObject& Screen();

}  // namespace gui
