// The copier's help: the contents of "Tr3.Hlp" in the program's folder.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace copier {

// Sets the application's help file to "Tr3.Hlp" in the program's folder and
// opens the help engine on its contents. When the engine cannot be started
// at all (no Windows Help on this machine), an error box says so.
void OpenHelpContents();

// The help engine: WinHelp's arguments; false when it could not be started.
using HelpEngine = std::function<bool(HWND owner, const std::string& file, UINT command, ULONG_PTR data)>;
// Tests: stand in for the help engine; an empty function goes back to WinHelp.
void SetHelpEngineForTesting(HelpEngine engine);

}  // namespace copier
