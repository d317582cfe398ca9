/*
 * Probes the scanner once. The timer handler disables its timer and clears the scanner fields of
 * the copier state. It then loads the scanner library, calls its ordinal 1, reads the capability
 * report into the state and closes the form. A test library name can replace the default one.
 */
#include "copier/capsform.h"

#include <windows.h>

#include "copier/iniprofile.h"
#include "copier/state.h"
#include "gui/application.h"
#include "gui/handles.h"
#include "gui/timer.h"

namespace copier {

TCapsForm* CapsForm = nullptr;

namespace {

using GetCapsEntry = void(__cdecl*)();
constexpr WORD kGetCapsOrdinal = 1;
std::string testLibrary;

bool RunGetCaps(const std::string& library) {
  gui::ModuleHandle module(LoadLibraryA(library.c_str()));
  // Returns false when the library or its ordinal 1 is missing; ProbeScanner ignores the result
  // and reads the report anyway.
  if (!module) return false;
  auto entry = reinterpret_cast<GetCapsEntry>(
      reinterpret_cast<void*>(GetProcAddress(module.Get(), MAKEINTRESOURCEA(kGetCapsOrdinal))));
  if (!entry) return false;
  entry();
  return true;
}

}  // namespace

std::string ScannerLibrary() { return testLibrary.empty() ? "TolkTW32.dll" : testLibrary; }

void SetScannerLibraryForTesting(const std::string& library) { testLibrary = library; }

ScannerCaps ProbeScanner(const std::string& library) {
  // Without the library (or its ordinal 1) the report an earlier run left,
  // if any, still describes the scanner.
  RunGetCaps(library);
  gui::App().ProcessMessages();
  IniProfile report("TolkTWCP.INI");
  return ReadScannerCaps(&report);
}

void TCapsForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("Timer1Timer", this, &TCapsForm::Timer1Timer);
}

void TCapsForm::Timer1Timer(gui::Object*) {
  // The timer is disabled first, so the probe runs only once per firing sequence.
  Find<gui::Timer>("Timer1")->SetEnabled(false);
  gui::App().ProcessMessages();
  CopierState& state = State();
  state.FeederAvailable = false;
  state.ContrastRangeKnown = false;
  // These fields are cleared before the new caps are applied, and the probe is marked finished
  // only after that.
  state.ContrastDefault = 0;
  state.BrightnessDefault = 0;
  state.ApplyScannerCaps(ProbeScanner(ScannerLibrary()));
  state.ProbeState = kProbeFinished;
  Close();
}

}  // namespace copier
