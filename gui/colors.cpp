/*
 * Maps a colour identifier from a form file to its Color value by a linear, case-insensitive scan
 * of a fixed name table.
 */
#include "gui/colors.h"

#include <string>

#include "win/text.h"

namespace gui {

std::optional<Color> ColorFromName(std::string_view name) {
  // clGray and clGrey both map to one value. clNone and clDefault have the high bit clear, so they
  // are not system colours.
  static const struct { const char* name; Color value; } kNames[] = {
      {"clBlack", clBlack},       {"clMaroon", clMaroon},     {"clGreen", clGreen},
      {"clOlive", clOlive},       {"clNavy", clNavy},         {"clPurple", clPurple},
      {"clTeal", clTeal},         {"clGray", clGray},         {"clGrey", clGray},
      {"clSilver", clSilver},     {"clRed", clRed},           {"clLime", clLime},
      {"clYellow", clYellow},     {"clBlue", clBlue},         {"clFuchsia", clFuchsia},
      {"clAqua", clAqua},         {"clWhite", clWhite},       {"clScrollBar", clScrollBar},
      {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
      {"clWindow", clWindow},     {"clWindowText", clWindowText}, {"clHighlight", clHighlight},
      {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
      {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
      {"clBtnHighlight", clBtnHighlight}, {"clInfoText", clInfoText}, {"clInfoBk", clInfoBk},
      {"clNone", clNone},         {"clDefault", clDefault},
  };
  for (const auto& n : kNames) {
    // The first match wins, so "clwhite" and "CLWHITE" both yield clWhite; a name not in the table
    // gives nullopt.
    if (win::EqualsNoCase(n.name, name)) return n.value;
  }
  return std::nullopt;
}

}  // namespace gui
