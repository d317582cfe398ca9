// Text turned by an angle, with an optional drop shadow: the image
// control's text overlay draws with it.
#pragma once
#include <windows.h>

#include <string>

#include "gui/graphics.h"
#include "gui/handles.h"
#include "image/messagefile.h"

namespace image {

// The logical font of a text font on dc (the screen without one), turned
// by `angle` degrees counter-clockwise, with charSet: the fields of
// LogicalFontOf (bounded height, escapement and orientation, weight,
// style, face name). The one place the control's text fonts are built.
LOGFONTW TextLogFont(const MessageFont& font, HDC dc, int angle, BYTE charSet);
gui::FontHandle MakeTextFont(const MessageFont& font, HDC dc, int angle, BYTE charSet);

// The overlay's logical font for text in `font` turned by `angle` degrees
// on dc (ANSI character set).
LOGFONTW RotatedTextFont(int angle, const gui::Font& font, HDC dc);

// Draws text at (x, y) on dc in font, turned by angle degrees. With shadow
// the text is first drawn in shadowColor 2 pixels right and 2 below;
// transparent leaves the background between the letters as it is,
// otherwise it is filled with the DC's background colour. Nothing happens
// without a DC or a font. The DC's font, colours and mode are put back.
void DrawRotatedText(int x, int y, int angle, const gui::Font* font, HDC dc, bool shadow, bool transparent,
                     gui::Color shadowColor, const std::string& text);

}  // namespace image
