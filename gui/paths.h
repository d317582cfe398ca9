// Folders the program uses.
#pragma once
#include <string>

#include "win/files.h"

namespace gui {

// Full path of the program file.
std::string ProgramPath();
// Folder of the program file, ending in a backslash.
std::string ProgramFolder();
using win::FileExists;
using win::WindowsFolder;

}  // namespace gui
