#include "gui/dialogs.h"

#include <commdlg.h>

#include <cstring>

#include "gui/application.h"
#include "gui/form.h"
#include "gui/printer.h"
#include "gui/simulate.h"
#include "gui/text.h"

namespace gui {

namespace {
ModalHook& Hook() {
  static ModalHook hook;
  return hook;
}

int ButtonId(const std::string& name) {
  static const struct { const char* name; int id; } kButtons[] = {
      {"OK", IDOK},       {"Cancel", IDCANCEL}, {"Yes", IDYES},       {"No", IDNO},
      {"Abort", IDABORT}, {"Retry", IDRETRY},   {"Ignore", IDIGNORE},
  };
  for (const auto& b : kButtons)
    if (name == b.name) return b.id;
  throw Exception("a message box has no button '" + name + "'");
}

int DefaultBoxResult(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
  }
}

HWND ActiveOwner() {
  HWND active = ::GetActiveWindow();
  if (active) return active;
  Form* main = App().MainForm();
  return main ? main->Handle() : nullptr;
}
}  // namespace

std::string ModalDialog::TextOf(const std::string& name) const {
  for (const auto& t : texts_)
    if (t.first == name) return t.second;
  return {};
}

void ModalDialog::Close(int result) {
  closed_ = true;
  result_ = result;
  if (kind_ == ModalKind::Form && form_) form_->SetModalResult(result ? result : mrCancel);
}

void ModalDialog::Click(const std::string& name) {
  if (kind_ == ModalKind::Form && form_) {
    SimulateClick(*form_->Find<Control>(name));
    if (form_->GetModalResult() != mrNone) {
      closed_ = true;
      result_ = form_->GetModalResult();
    }
    return;
  }
  Close(ButtonId(name));
}

ModalHook SetModalHook(ModalHook hook) {
  ModalHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

const ModalHook& CurrentModalHook() { return Hook(); }

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  if (const ModalHook& hook = Hook()) {
    ModalDialog dialog(ModalKind::MessageBox, caption, {{"Text", text}}, nullptr, flags);
    ModalHook copy = hook;
    copy(dialog);
    return dialog.Closed() ? dialog.Result() : DefaultBoxResult(flags);
  }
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
    if (index >= 0 && index < int(list.size())) current = list[index];
    ModalDialog dialog(ModalKind::PrinterSetup, "Print Setup", {{"Printer", current}}, nullptr, 0);
    ModalHook copy = hook;
    copy(dialog);
    ok = dialog.Closed() && dialog.Result() == IDOK;
  } else {
    // Hand the current printer to the dialog, read the chosen one back.
    std::wstring device = Widen(Printer().DeviceName());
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
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = ActiveOwner();
    pd.hDevNames = device.empty() ? nullptr : names.Release();
    pd.Flags = PD_PRINTSETUP;
    ok = ::PrintDlgW(&pd) != FALSE;
    GlobalHandle chosenNames(pd.hDevNames), chosenMode(pd.hDevMode);
    if (ok && chosenNames) {
      GlobalLockGuard lock(chosenNames.Get());
      auto* dn = lock.As<DEVNAMES>();
      std::string chosen = Narrow(reinterpret_cast<const wchar_t*>(dn) + dn->wDeviceOffset);
      Printer().SelectDevice(chosen);
    }
  }
  if (onClose) onClose(this);
  return ok;
}

bool PrinterSetupDialog::BindEvent(const std::string& event, const std::string& handler,
                                   const HandlerTable& table, int line) {
  if (event == "OnShow") onShow = table.Get<void(Object*)>(handler, event, line);
  else if (event == "OnClose") onClose = table.Get<void(Object*)>(handler, event, line);
  else return Object::BindEvent(event, handler, table, line);
  return true;
}

}  // namespace gui
