/*
 * Builds GDI fonts for the image control's text and draws turned text with them. TextLogFont turns
 * a MessageFont into a LOGFONTW through LogicalFontOf, scaled by the vertical pixels per inch of
 * the given DC or of the screen. MakeTextFont creates a handle from that, and RotatedTextFont and
 * DrawRotatedText first convert a gui::Font into a MessageFont. DrawRotatedText selects the new
 * font, sets mode, colour and alignment, draws, then puts the DC's settings back.
 */
#include "image/rotatedtext.h"

#include <algorithm>

#include "gui/handles.h"
#include "gui/text.h"

namespace image {

LOGFONTW TextLogFont(const MessageFont& font, HDC dc, int angle, BYTE charSet) {
  int ppi = 0;
  if (dc) {
    ppi = ::GetDeviceCaps(dc, LOGPIXELSY);
  } else {
    const gui::WindowDc screen(nullptr);
    ppi = ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
  }
  // A ppi of 0 or below falls back to 96, so the font height is still scaled by a real resolution.
  const LogicalFontFields f = LogicalFontOf(font, ppi > 0 ? ppi : 96, angle);
  LOGFONTW lf{};
  lf.lfHeight = f.height;
  // Escapement and orientation are set alike, so each character turns with the line.
  lf.lfEscapement = lf.lfOrientation = f.escapement;
  lf.lfWeight = f.weight;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfStrikeOut = f.strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  const std::wstring face = gui::Widen(f.faceName);
  // The face name is cut to LF_FACESIZE - 1 characters so the terminating null always fits; a
  // 40-character name keeps its first 31.
  const size_t n = std::min(face.size(), size_t(LF_FACESIZE - 1));
  std::copy_n(face.begin(), n, lf.lfFaceName);
  lf.lfFaceName[n] = L'\0';
  return lf;
}

gui::FontHandle MakeTextFont(const MessageFont& font, HDC dc, int angle, BYTE charSet) {
  const LOGFONTW lf = TextLogFont(font, dc, angle, charSet);
  return gui::FontHandle(::CreateFontIndirectW(&lf));
}

namespace {
MessageFont TextFontOf(const gui::Font& font) {
  MessageFont m;
  m.name = font.name;
  m.size = font.size;
  m.height = font.height;
  m.style = {font.style.bold, font.style.italic, font.style.underline, font.style.strikeOut};
  return m;
}
}  // namespace

LOGFONTW RotatedTextFont(int angle, const gui::Font& font, HDC dc) {
  return TextLogFont(TextFontOf(font), dc, angle, ANSI_CHARSET);
}

void DrawRotatedText(int x, int y, int angle, const gui::Font* font, HDC dc, bool shadow, bool transparent,
                     gui::Color shadowColor, const std::string& text) {
  if (!dc || !font) return;
  const gui::FontHandle handle = MakeTextFont(TextFontOf(*font), dc, angle, ANSI_CHARSET);
  // A font that cannot be created draws nothing.
  if (!handle) return;
  const std::wstring wide = gui::Widen(text);
  gui::SelectGuard select(dc, handle.Get());
  const int oldMode = ::SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE);
  const COLORREF oldColor = ::GetTextColor(dc);
  // TA_NOUPDATECP makes TextOutW draw at (x, y) rather than at the DC's current position, and
  // TA_TOP with TA_LEFT makes (x, y) the text's top left corner.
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
