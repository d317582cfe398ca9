// Conversions at the edge: the library's API speaks UTF-8 std::string,
// Windows is called with UTF-16.
#pragma once
#include <string>
#include <string_view>

namespace gui {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace gui
