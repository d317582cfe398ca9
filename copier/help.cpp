/*
 * Opens the program's help file. By default WinHelp is called; a test can install its own engine,
 * kept in a function-local static. When neither can start, an error box names the file so it can
 * be opened another way.
 */
#include "copier/help.h"

#include <utility>

#include "gui/application.h"
#include "gui/dialogs.h"
#include "gui/paths.h"
#include "gui/text.h"

namespace copier {

namespace {
HelpEngine& TestEngine() {
  static HelpEngine engine;
  return engine;
}

bool WindowsHelp(HWND owner, const std::string& file, UINT command, ULONG_PTR data) {
  return ::WinHelpW(owner, gui::Widen(file).c_str(), command, data) != FALSE;
}
}  // namespace

void OpenHelpContents() {
  gui::Application& app = gui::App();
  app.SetHelpFile(gui::ProgramFolder() + "Tr3.Hlp");
  // Without a main form, the help opens with no owner window.
  HWND owner = app.MainForm() ? app.MainForm()->Handle() : nullptr;
  const HelpEngine& engine = TestEngine();
  // An empty std::function tests false, so WinHelp is used unless a test has set an engine.
  const bool started = engine ? engine(owner, app.HelpFile(), HELP_CONTENTS, 0)
                              : WindowsHelp(owner, app.HelpFile(), HELP_CONTENTS, 0);
  if (!started) {
    gui::MessageBox("The help could not be opened: Windows Help is not available on this computer.\n"
                    "Install Windows Help, or read " + app.HelpFile() + " with another help viewer.",
                    app.Title(), MB_OK | MB_ICONERROR);
  }
}

void SetHelpEngineForTesting(HelpEngine engine) { TestEngine() = std::move(engine); }

}  // namespace copier
