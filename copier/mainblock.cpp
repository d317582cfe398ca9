#include "copier/mainblock.h"

#include "formlib/libraryform.h"
#include "gui/application.h"
#include "gui/trace.h"

namespace copier {

const char kApplicationTitle[] = "Trevalex 3.5.0.0";
const char kApplicationHelpFile[] = "tr3.hlp";

void PrepareApplication() {
  gui::Application& app = gui::App();
  app.Initialize();
  app.SetTitle(kApplicationTitle);
  app.SetHelpFile(kApplicationHelpFile);
  trace::Span span("startup.form.LibraryForm");
  if (!app.Terminated()) app.CreateForm<formlib::TLibraryForm>(&formlib::LibraryForm);
}

void MainBlock() {
  PrepareApplication();
  gui::App().Run();
}

}  // namespace copier
