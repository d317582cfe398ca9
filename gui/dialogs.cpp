/*
 * Implements message boxes, the printer set-up dialog and the single modal hook they share. The
 * hook lives in one function-local static that SetModalHook swaps and CurrentModalHook exposes.
 * MessageBox and PrinterSetupDialog::Execute check it first. With a hook installed they build a
 * ModalDialog describing the dialog and run the hook on a copy of itself. The dialog's Closed,
 * Result and, for the printer set-up, its Orientation and Paper texts then decide the outcome.
 * Without a hook the real Win32 dialog is shown, owned by the active window or the main form, and
 * page settings travel as raw DEVMODEW bytes patched in place.
 */
#include "gui/dialogs.h"

#include <commdlg.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "gui/application.h"
#include "gui/exception.h"
#include "gui/form.h"
#include "gui/printer.h"
#include "gui/simulate.h"
#include "gui/text.h"

namespace gui {

namespace {
// A function-local static is built on first use, so the hook exists before any caller reaches it,
// whatever the static initialisation order.
ModalHook& Hook() {
  static ModalHook hook;
  return hook;
}

// Maps the button names that Click accepts for message boxes and the printer set-up to Win32 IDs.
// Matching is case-sensitive, and an unknown name throws gui::Exception instead of closing the
// dialog.
int ButtonId(const std::string& name) {
  static const struct { const char* name; int id; } kButtons[] = {
      {"OK", IDOK},       {"Cancel", IDCANCEL}, {"Yes", IDYES},       {"No", IDNO},
      {"Abort", IDABORT}, {"Retry", IDRETRY},   {"Ignore", IDIGNORE},
  };
  for (const auto& b : kButtons)
    if (name == b.name) return b.id;
  throw Exception("a message box has no button '" + name + "'");
}

// The result of a hooked message box the hook left open. MB_OK gives IDOK, Yes/No gives IDNO and
// Abort/Retry/Ignore gives IDABORT. Every other button set, such as OK/Cancel or Yes/No/Cancel,
// gives IDCANCEL.
int DefaultBoxResult(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
  }
}

const char kPortrait[] = "Portrait";
const char kLandscape[] = "Landscape";

// Paper sizes a printer offers: DMPAPER_* numbers and their names.
struct Paper {
  WORD id;
  std::string name;
};

// Queries the driver three times: once for the count, then for the ids and the names into buffers
// sized from it. A count of zero or less, or a later call that reports a different count, gives an
// empty list.
std::vector<Paper> PapersOf(const std::string& device) {
  const std::wstring name = Widen(device);
  const int count = ::DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
  if (count <= 0) return {};
  // DC_PAPERNAMES writes each name into a fixed slot of 64 wide characters.
  constexpr size_t kNameLength = 64;
  std::vector<WORD> ids(count);
  std::vector<wchar_t> names(count * kNameLength);
  if (::DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERS, reinterpret_cast<wchar_t*>(ids.data()), nullptr) !=
          count ||
      ::DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERNAMES, names.data(), nullptr) != count)
    return {};
  std::vector<Paper> papers;
  for (int i = 0; i < count; ++i) {
    // Slot i starts at i * 64, so the third name starts at index 128. A name that fills its slot
    // has no terminator, hence wcsnlen bounded by the slot width.
    const wchar_t* text = names.data() + i * kNameLength;
    papers.push_back({ids[i], Narrow(std::wstring(text, ::wcsnlen(text, kNameLength)))});
  }
  return papers;
}

// What the printer set-up shows of page settings: orientation and paper.
ModalDialog::Texts PageTexts(const std::vector<BYTE>& bytes, const std::vector<Paper>& papers) {
  std::string orientation = kPortrait, paper;
  // Bytes too short for a DEVMODEW give "Portrait" and an empty paper name.
  if (bytes.size() >= sizeof(DEVMODEW)) {
    const auto* mode = reinterpret_cast<const DEVMODEW*>(bytes.data());
    if ((mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE) orientation = kLandscape;
    for (const Paper& p : papers)
      if ((mode->dmFields & DM_PAPERSIZE) && p.id == mode->dmPaperSize) paper = p.name;
  }
  // Execute later inserts "Printer" in front of these two entries.
  return {{"Orientation", orientation}, {"Paper", paper}};
}

// The settings with what the printer set-up's user chose.
void ApplyPageTexts(const ModalDialog& dialog, const std::vector<Paper>& papers, std::vector<BYTE>& bytes) {
  // Throws EPrinter when the bytes are too short for a DEVMODEW.
  if (bytes.size() < sizeof(DEVMODEW)) throw EPrinter("The printer gives no page settings");
  auto* mode = reinterpret_cast<DEVMODEW*>(bytes.data());
  // Any orientation text other than the two names throws before anything is written.
  const std::string orientation = dialog.TextOf("Orientation");
  if (orientation != kPortrait && orientation != kLandscape)
    throw Exception("the printer set-up has no orientation '" + orientation + "'");
  mode->dmOrientation = orientation == kLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  mode->dmFields |= DM_ORIENTATION;
  const std::string paper = dialog.TextOf("Paper");
  // An empty paper name leaves the paper fields as they were.
  if (paper.empty()) return;
  for (const Paper& p : papers)
    if (p.name == paper) {
      // The first paper whose name matches exactly wins.
      mode->dmPaperSize = short(p.id);
      // The paper number alone says the size.
      mode->dmFields = (mode->dmFields | DM_PAPERSIZE) & ~DWORD(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
      return;
    }
  // An unknown paper name throws after the orientation has already been written into the bytes.
  throw Exception("the printer has no paper '" + paper + "'");
}

// The owner of real dialogs is this thread's active window, else the main form's window, else
// null.
HWND ActiveOwner() {
  HWND active = ::GetActiveWindow();
  if (active) return active;
  Form* main = App().MainForm();
  return main ? main->Handle() : nullptr;
}
}  // namespace

// The first entry with that name wins. A missing name returns an empty string, which cannot be
// told apart from an empty text.
std::string ModalDialog::TextOf(const std::string& name) const {
  for (const auto& t : texts_)
    if (t.first == name) return t.second;
  return {};
}

// For a form the result is passed on as the form's modal result. A zero result becomes mrCancel
// for the form, while result_ keeps 0.
void ModalDialog::Close(int result) {
  closed_ = true;
  result_ = result;
  if (kind_ == ModalKind::Form && form_) form_->SetModalResult(result ? result : mrCancel);
}

// For a form the click runs the control's handler. The dialog only counts as closed if that
// handler left a modal result other than mrNone.
void ModalDialog::Click(const std::string& name) {
  if (kind_ == ModalKind::Form && form_) {
    SimulateClick(*form_->Find<Control>(name));
    if (form_->GetModalResult() != mrNone) {
      closed_ = true;
      result_ = form_->GetModalResult();
    }
    return;
  }
  // For message boxes and the printer set-up the name becomes a button ID and closes the dialog.
  Close(ButtonId(name));
}

// Only replaces the text of an existing entry and does not check the value; ApplyPageTexts checks
// it when Execute ends with OK.
void ModalDialog::Choose(const std::string& name, const std::string& value) {
  if (kind_ != ModalKind::PrinterSetup || (name != "Orientation" && name != "Paper"))
    throw Exception("the dialog has no choice '" + name + "'");
  for (auto& t : texts_)
    if (t.first == name) t.second = value;
}

// Moves the current hook out before installing the new one, so the returned hook is the one
// ScopedModalHook puts back.
ModalHook SetModalHook(ModalHook hook) {
  ModalHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

const ModalHook& CurrentModalHook() { return Hook(); }

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  if (const ModalHook& hook = Hook()) {
    ModalDialog dialog(ModalKind::MessageBox, caption, {{"Text", text}}, nullptr, flags);
    // The hook runs through a copy, so it can replace or clear the installed hook while running
    // without destroying the function being executed.
    ModalHook copy = hook;
    copy(dialog);
    // A box the hook did not close gets the default for its button set.
    return dialog.Closed() ? dialog.Result() : DefaultBoxResult(flags);
  }
  // The real box blocks until the user closes it, and its return value is passed through.
  return ::MessageBoxW(ActiveOwner(), Widen(text).c_str(), Widen(caption).c_str(), flags);
}

void ShowMessage(const std::string& text) {
  MessageBox(text, App().Title(), MB_OK | MB_ICONINFORMATION);
}

bool PrinterSetupDialog::Execute() {
  if (onShow) onShow(this);
  bool ok = false;
  if (const ModalHook& hook = Hook()) {
    std::string current;
    auto list = Printer().Printers();
    int index = Printer().PrinterIndex();
    // An out-of-range printer index leaves the "Printer" text empty.
    if (index >= 0 && index < int(list.size())) current = list[index];
    std::vector<BYTE> mode = Printer().DeviceMode();
    // The paper list is read once here and reused both to show the current paper and to apply the
    // chosen one.
    const std::vector<Paper> papers = PapersOf(Printer().DeviceName());
    ModalDialog::Texts texts = PageTexts(mode, papers);
    texts.insert(texts.begin(), {"Printer", current});
    ModalDialog dialog(ModalKind::PrinterSetup, "Print Setup", std::move(texts), nullptr, 0);
    ModalHook copy = hook;
    copy(dialog);
    // Only a hooked dialog closed with IDOK counts as OK; one left open counts as cancelled.
    ok = dialog.Closed() && dialog.Result() == IDOK;
    // With no page settings nothing is applied, so the hook's choices are dropped.
    if (ok && !mode.empty()) {
      ApplyPageTexts(dialog, papers, mode);
      Printer().SetDeviceMode(*reinterpret_cast<const DEVMODEW*>(mode.data()));
    }
  } else {
    // Hand the current printer and its page settings to the dialog, read
    // the chosen ones back.
    std::wstring device = Widen(Printer().DeviceName());
    // Holds a DEVNAMES header followed by the device name and two wide nulls; offsets count wide
    // characters. For device "P1", bytes = 8 + 4 * 2 = 16, the device offset is 4, and the driver
    // and output offsets are both 6, a zero-filled null, so both strings are empty.
    size_t bytes = sizeof(DEVNAMES) + (device.size() + 2) * sizeof(wchar_t);
    GlobalHandle names(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
    if (names) {
      GlobalLockGuard lock(names.Get());
      auto* dn = lock.As<DEVNAMES>();
      dn->wDriverOffset = sizeof(DEVNAMES) / sizeof(wchar_t) + WORD(device.size());
      dn->wDeviceOffset = sizeof(DEVNAMES) / sizeof(wchar_t);
      dn->wOutputOffset = dn->wDriverOffset;
      std::memcpy(reinterpret_cast<wchar_t*>(dn) + dn->wDeviceOffset, device.c_str(),
                  device.size() * sizeof(wchar_t));
    }
    const std::vector<BYTE> mode = Printer().DeviceMode();
    // The page settings are copied into movable global memory, the form PrintDlgW takes them in.
    GlobalHandle settings(mode.empty() ? nullptr : ::GlobalAlloc(GMEM_MOVEABLE, mode.size()));
    if (settings) {
      GlobalLockGuard lock(settings.Get());
      std::memcpy(lock.As<BYTE>(), mode.data(), mode.size());
    }
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = ActiveOwner();
    // With no current device name neither handle is passed, so the dialog opens on its own default
    // printer.
    pd.hDevNames = device.empty() ? nullptr : names.Release();
    pd.hDevMode = device.empty() ? nullptr : settings.Release();
    pd.Flags = PD_PRINTSETUP;
    ok = ::PrintDlgW(&pd) != FALSE;
    // The dialog may replace the handles it was given, so the ones it left in pd are wrapped here.
    GlobalHandle chosenNames(pd.hDevNames), chosenMode(pd.hDevMode);
    if (ok && chosenNames) {
      GlobalLockGuard lock(chosenNames.Get());
      auto* dn = lock.As<DEVNAMES>();
      std::string chosen = Narrow(reinterpret_cast<const wchar_t*>(dn) + dn->wDeviceOffset);
      // The chosen settings are applied only if the chosen device could be selected and the dialog
      // returned settings.
      if (Printer().SelectDevice(chosen) && chosenMode) {
        GlobalLockGuard modeLock(chosenMode.Get());
        Printer().SetDeviceMode(*modeLock.As<DEVMODEW>());
      }
    }
  }
  if (onClose) onClose(this);
  return ok;
}

// Only OnShow and OnClose are bound here; any other event goes to Object.
bool PrinterSetupDialog::BindEvent(const std::string& event, const std::string& handler,
                                   const HandlerTable& table, int line) {
  if (event == "OnShow") onShow = table.Get<void(Object*)>(handler, event, line);
  else if (event == "OnClose") onClose = table.Get<void(Object*)>(handler, event, line);
  else return Object::BindEvent(event, handler, table, line);
  return true;
}

}  // namespace gui
