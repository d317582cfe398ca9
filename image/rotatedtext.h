// Text turned by an angle, with an optional drop shadow: the image
// control's text overlay draws with it.
#pragma once
#include <windows.h>

#include <string>

#include "gui/graphics.h"

namespace image {

// The logical font for text in `font` turned by `angle` degrees
// (counter-clockwise): the font's height (from its size on dc when it has
// none), escapement and orientation in tenths of a degree, bold, italic,
// underline and strikeout from its style, and its face name cut to what
// the font record holds (31 characters and the terminator).
LOGFONTW RotatedTextFont(int angle, const gui::Font& font, HDC dc);

// Draws text at (x, y) on dc in font, turned by angle degrees. With shadow
// the text is first drawn in shadowColor 2 pixels right and 2 below;
// transparent leaves the background between the letters as it is,
// otherwise it is filled with the DC's background colour. Nothing happens
// without a DC or a font. The DC's font, colours and mode are put back.
void DrawRotatedText(int x, int y, int angle, const gui::Font* font, HDC dc, bool shadow, bool transparent,
                     gui::Color shadowColor, const std::string& text);

}  // namespace image
