// Where the copier finds the files shipped beside the program ("Tr3.Lng",
// "Trc3.Lng", "Tr3Brand.bmp", "Tr3Brand.Ini").
#pragma once
#include <string>

namespace copier {

// The program's folder, ending in a backslash, unless a test chose another.
std::string DataFolder();
// Tests: read the shipped files from Folder (ending in a backslash); "" goes
// back to the program's folder.
void SetDataFolderForTesting(const std::string& folder);

}  // namespace copier
