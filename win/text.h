// Text at the edge: our APIs speak UTF-8 std::string, Windows is called
// with UTF-16. The case-insensitive compare is plain ASCII (names in form
// files, profiles and tables), so it needs no Windows and builds natively.
#pragma once
#include <string>
#include <string_view>

namespace win {

// UTF-8 to UTF-16; text that is not UTF-8 is read in the ANSI code page.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// True when `a` and `b` are the same but for the case of ASCII letters.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace win
