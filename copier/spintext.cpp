/*
 * Reads a spin edit's box text as typed and parses text as a 32-bit integer.
 */
#include "copier/spintext.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "gui/spinedit.h"
#include "gui/text.h"

namespace copier {

std::string SpinEditText(const gui::SpinEdit& spin) {
  HWND edit = spin.EditHandle();
  if (!edit) return std::to_string(spin.Value());
  const int length = GetWindowTextLengthW(edit);
  std::wstring text(length + 1, L'\0');
  // The buffer has room for the terminator, and the string is then cut to the length actually
  // copied.
  text.resize(GetWindowTextW(edit, text.data(), length + 1));
  return gui::Narrow(text);
}

int32_t IntegerOr(const std::string& text, int32_t fallback) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Text with anything after the digits, such as "12a", gives fallback, as empty text does.
  if (text.empty() || *end != '\0' || errno == ERANGE || value > INT32_MAX || value < INT32_MIN) return fallback;
  return static_cast<int32_t>(value);
}

}  // namespace copier
