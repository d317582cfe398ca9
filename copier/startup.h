// The copier's start-up: settings, language texts, paper sizes, forms and
// branding, up to the moment the main form is ready to be shown.
#pragma once

namespace copier {

// Reads the product record, the settings and the language and paper size
// files, creates the main form and applies everything to it. The forms that
// stay hidden until asked for are made, with their texts, once the main
// form shows (gui::Application::AfterMainFormShown). A missing product
// record ends here: the program then ends.
void StartUp();

// The default settings on the main form; runs the fax printer search.
void ResetCopierDefaults();

// Sets FaxPrinterIndex and FaxPrinterFound from the printer list; the
// current printer stays as it is.
void FindFaxPrinter();

}  // namespace copier
