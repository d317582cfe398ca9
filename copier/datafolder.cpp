/*
 * Returns the folder the shipped files are read from. A file-local string chosen by a test
 * overrides the program's folder.
 */
#include "copier/datafolder.h"

#include "gui/paths.h"

namespace copier {

namespace {
std::string testFolder;
}

std::string DataFolder() { return testFolder.empty() ? gui::ProgramFolder() : testFolder; }

void SetDataFolderForTesting(const std::string& folder) { testFolder = folder; }

}  // namespace copier
