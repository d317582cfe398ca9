// Colour values as the form files and controls use them: 0x00BBGGRR, or a
// system colour (high bit set, low byte the COLOR_ index). Portable.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace gui {

using Color = int32_t;

constexpr Color clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr Color SystemColor(int index) { return static_cast<Color>(0x80000000u | unsigned(index)); }
constexpr Color clScrollBar = SystemColor(0), clBackground = SystemColor(1),
                clActiveCaption = SystemColor(2), clWindow = SystemColor(5),
                clWindowText = SystemColor(8), clHighlight = SystemColor(13),
                clHighlightText = SystemColor(14), clBtnFace = SystemColor(15),
                clBtnShadow = SystemColor(16), clGrayText = SystemColor(17),
                clBtnText = SystemColor(18), clBtnHighlight = SystemColor(20),
                clInfoText = SystemColor(23), clInfoBk = SystemColor(24);
constexpr Color clNone = 0x1FFFFFFF, clDefault = 0x20000000;

// "clWhite" -> value; nullopt for an unknown name.
std::optional<Color> ColorFromName(std::string_view name);

}  // namespace gui
