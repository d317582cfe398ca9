// The scanner probe: once per run the scanner library describes the
// scanner in its capability report, and the copier keeps the contrast
// range, the defaults and whether a document feeder exists.
#pragma once
#include <string>

#include "copier/capsreport.h"
#include "gui/form.h"

namespace copier {

class TCapsForm : public gui::Form {
 public:
  TCapsForm() : Form("TCapsForm") {}
  // Runs the probe once, then hides the form.
  void Timer1Timer(gui::Object* sender);

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
};

extern TCapsForm* CapsForm;

// The scanner library the copier loads by name: "TolkTW32.dll".
std::string ScannerLibrary();
// Tests: probe another library; "" goes back to "TolkTW32.dll".
void SetScannerLibraryForTesting(const std::string& library);

// Loads Library, calls its ordinal 1 (which writes "TolkTWCP.INI" into the
// Windows folder) and frees it; then reads the report. Without the library
// or its ordinal 1 the report an earlier run left is read, if there is
// one; with none the defaults apply.
ScannerCaps ProbeScanner(const std::string& library);

}  // namespace copier
