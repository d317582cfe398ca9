/*
 * Finds the running program's file and its folder.
 */
#include "gui/paths.h"

#include <windows.h>

#include <vector>

#include "gui/text.h"

namespace gui {

std::string ProgramPath() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
    // A result equal to the buffer size means the path was cut short, so the buffer doubles and
    // the call repeats.
    if (n < buf.size()) return Narrow(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

std::string ProgramFolder() {
  std::string p = ProgramPath();
  auto slash = p.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

}  // namespace gui
