// Files by name: names are UTF-8 (ANSI text that is not UTF-8 is read in
// the ANSI code page), asked of Windows in UTF-16.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "win/text.h"

namespace win {

// True when `path` names a file (a folder is not one).
inline bool FileExists(std::string_view path) {
  const DWORD a = ::GetFileAttributesW(Widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The Windows folder (where bare profile file names resolve), no trailing
// backslash.
inline std::string WindowsFolder() {
  wchar_t buf[MAX_PATH];
  const UINT n = ::GetWindowsDirectoryW(buf, MAX_PATH);
  return Narrow(std::wstring_view(buf, n < MAX_PATH ? n : 0));
}

// A file in the Windows folder.
inline std::string WindowsFile(std::string_view name) {
  return WindowsFolder() + "\\" + std::string(name);
}

}  // namespace win
