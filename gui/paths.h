// Folders the program uses.
#pragma once
#include <string>

#include "win/files.h"

namespace gui {

// Full path of the program file.
std::string ProgramPath();
// Folder of the program file, ending in a backslash.
std::string ProgramFolder();
// The Windows folder (where bare profile file names resolve), no trailing backslash.
std::string WindowsFolder();
using win::FileExists;

}  // namespace gui
