// Trevalex: the unit start-up, then the main block, then the unit shutdown.
#include <windows.h>

#include <exception>

#include "copier/mainblock.h"
#include "copier/unitlist.h"
#include "gui/application.h"
#include "gui/dialogs.h"
#include "win/trace.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  trace::Mark("startup.loaded");
  int exitCode = 0;
  try {
    gui::App().Initialize();
    copier::StartUnits();
    copier::MainBlock();
  } catch (const std::exception& e) {
    gui::MessageBox(std::string("Trevalex cannot go on: ") + e.what(), "Trevalex", MB_OK | MB_ICONERROR);
    exitCode = 1;
  }
  copier::StopUnits();
  return exitCode;
}
