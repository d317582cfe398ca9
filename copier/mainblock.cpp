#include "copier/mainblock.h"

#include "formlib/libraryform.h"
#include "gui/application.h"
#include "win/trace.h"

namespace copier {

const char kApplicationTitle[] = "Trevalex 3.5.0.0";
const char kApplicationHelpFile[] = "tr3.hlp";

void PrepareApplication() {
  gui::Application& app = gui::App();
  app.Initialize();
  app.SetTitle(kApplicationTitle);
  app.SetHelpFile(kApplicationHelpFile);
  // The library's form stays hidden until a download asks for it: it is
  // made once the main form shows.
  if (!app.Terminated()) {
    app.AfterMainFormShown([] {
      trace::Span span("startup.form.LibraryForm");
      gui::App().CreateForm<formlib::TLibraryForm>(&formlib::LibraryForm);
    });
  }
}

void MainBlock() {
  PrepareApplication();
  gui::App().Run();
}

}  // namespace copier
