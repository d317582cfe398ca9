// Trevalex: the unit start-up, then the main block, then the unit shutdown.
#include <windows.h>

#include <exception>

#include "copier/unitlist.h"
#include "formlib/libraryform.h"
#include "gui/application.h"
#include "gui/dialogs.h"

namespace {

void MainBlock() {
  gui::Application& app = gui::App();
  app.Initialize();
  app.SetTitle("Trevalex 3.5.0.0");
  app.SetHelpFile("tr3.hlp");
  if (!app.Terminated()) app.CreateForm<formlib::TLibraryForm>(&formlib::LibraryForm);
  app.Run();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int exitCode = 0;
  try {
    gui::App().Initialize();
    copier::StartUnits();
    MainBlock();
  } catch (const std::exception& e) {
    gui::MessageBox(std::string("Trevalex cannot go on: ") + e.what(), "Trevalex", MB_OK | MB_ICONERROR);
    exitCode = 1;
  }
  copier::StopUnits();
  return exitCode;
}
