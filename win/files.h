// Files by name: names are UTF-8 (ANSI text that is not UTF-8 is read in
// the ANSI code page), asked of Windows in UTF-16.
#pragma once
#include <windows.h>

#include <string_view>

#include "win/text.h"

namespace win {

// True when `path` names a file (a folder is not one).
inline bool FileExists(std::string_view path) {
  const DWORD a = ::GetFileAttributesW(Widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace win
