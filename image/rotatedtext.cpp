#include "image/rotatedtext.h"

#include <algorithm>

#include "gui/handles.h"
#include "gui/text.h"

namespace image {

LOGFONTW RotatedTextFont(int angle, const gui::Font& font, HDC dc) {
  LOGFONTW lf{};
  lf.lfHeight = font.height != 0 ? font.height : -::MulDiv(font.size, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  lf.lfEscapement = lf.lfOrientation = angle * 10;
  lf.lfWeight = font.style.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.style.italic ? 1 : 0;
  lf.lfUnderline = font.style.underline ? 1 : 0;
  lf.lfStrikeOut = font.style.strikeOut ? 1 : 0;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  const std::wstring face = gui::Widen(font.name);
  const size_t n = std::min(face.size(), size_t(LF_FACESIZE - 1));
  std::copy_n(face.begin(), n, lf.lfFaceName);
  lf.lfFaceName[n] = L'\0';
  return lf;
}

void DrawRotatedText(int x, int y, int angle, const gui::Font* font, HDC dc, bool shadow, bool transparent,
                     gui::Color shadowColor, const std::string& text) {
  if (!dc || !font) return;
  const LOGFONTW lf = RotatedTextFont(angle, *font, dc);
  gui::FontHandle handle(::CreateFontIndirectW(&lf));
  if (!handle) return;
  const std::wstring wide = gui::Widen(text);
  gui::SelectGuard select(dc, handle.Get());
  const int oldMode = ::SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE);
  const COLORREF oldColor = ::GetTextColor(dc);
  const UINT oldAlign = ::SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  if (shadow) {
    ::SetTextColor(dc, gui::ColorToRGB(shadowColor));
    ::TextOutW(dc, x + 2, y + 2, wide.c_str(), int(wide.size()));
  }
  ::SetTextColor(dc, gui::ColorToRGB(font->color));
  ::TextOutW(dc, x, y, wide.c_str(), int(wide.size()));
  ::SetTextAlign(dc, oldAlign);
  ::SetTextColor(dc, oldColor);
  ::SetBkMode(dc, oldMode);
}

}  // namespace image
