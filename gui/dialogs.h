// Message boxes, common dialogs and the modal hook.
//
// Every modal dialog the library shows (Form::ShowModal, MessageBox,
// ShowMessage, PrinterSetupDialog::Execute, error boxes of the
// application object) first goes through one hook. Without a hook the
// real dialog is shown. A test installs a hook to see each dialog and close
// it, so no test ever blocks:
//
//   std::vector<std::string> seen;
//   gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
//     seen.push_back(d.Caption() + "|" + d.TextOf("MessageLabel"));
//     d.Click("OKButton");          // runs the button's handler
//   });
//
// For a form, the hook runs when the form is shown and its modal loop has
// started; if the hook neither closes it (Close, Click on a button that
// closes) nor calls KeepOpen, the form is closed with mrCancel. For a
// message box the real box is never shown: the result is what Close or
// Click chose, else IDOK (MB_OK), IDCANCEL (boxes with Cancel), IDNO (Yes/No).
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/object.h"

namespace gui {

class Form;

enum class ModalKind { Form, MessageBox, PrinterSetup };

class ModalDialog {
 public:
  using Texts = std::vector<std::pair<std::string, std::string>>;
  ModalDialog(ModalKind kind, std::string caption, Texts texts, Form* form, unsigned flags)
      : kind_(kind), caption_(std::move(caption)), texts_(std::move(texts)), form_(form), flags_(flags) {}

  ModalKind Kind() const { return kind_; }
  const std::string& Caption() const { return caption_; }
  // Name and text of each visible text the dialog shows: for a form every
  // control with a caption or text, by component name; for a message box
  // "Text"; for the printer set-up "Printer" (the current entry),
  // "Orientation" ("Portrait" or "Landscape") and "Paper" (the paper's name
  // as the printer gives it).
  const Texts& GetTexts() const { return texts_; }
  std::string TextOf(const std::string& name) const;
  Form* GetForm() const { return form_; }
  unsigned Flags() const { return flags_; }  // MB_* of a message box

  // Closes with this result (mrOk/IDOK, mrCancel/IDCANCEL, ...).
  void Close(int result);
  // A form: clicks the named control as a user would (its handler runs).
  // A message box or the printer set-up: "OK", "Cancel", "Yes", "No",
  // "Abort", "Retry", "Ignore".
  void Click(const std::string& name);
  // The printer set-up only: chooses "Orientation" or "Paper" as its
  // buttons and list would; the choice counts when the dialog ends with OK,
  // and one the printer does not offer makes Execute raise gui::Exception.
  void Choose(const std::string& name, const std::string& value);
  // A form only: leave it open; the program closes it later.
  void KeepOpen() { keepOpen_ = true; }

  bool Closed() const { return closed_; }
  int Result() const { return result_; }
  bool KeptOpen() const { return keepOpen_; }

 private:
  ModalKind kind_;
  std::string caption_;
  Texts texts_;
  Form* form_;
  unsigned flags_;
  bool closed_ = false;
  bool keepOpen_ = false;
  int result_ = 0;
};

using ModalHook = std::function<void(ModalDialog&)>;
// Installs the hook (an empty one: real dialogs again); returns the old one.
ModalHook SetModalHook(ModalHook hook);
const ModalHook& CurrentModalHook();

// Installs a hook for a scope and puts the previous one back.
class ScopedModalHook {
 public:
  explicit ScopedModalHook(ModalHook hook) : previous_(SetModalHook(std::move(hook))) {}
  ~ScopedModalHook() { SetModalHook(std::move(previous_)); }
  ScopedModalHook(const ScopedModalHook&) = delete;
  ScopedModalHook& operator=(const ScopedModalHook&) = delete;

 private:
  ModalHook previous_;
};

// A message box (MB_* flags); returns IDOK, IDCANCEL, ... The name is
// windows.h's macro name, so it reads gui::MessageBoxW to the compiler; this
// header includes windows.h so that every user sees the same name.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
// An information box with the application title and an OK button.
void ShowMessage(const std::string& text);

// The printer set-up common dialog. It opens with the current printer of
// gui::Printer() and the page settings kept for it; on OK the chosen
// printer becomes the current one and keeps the chosen settings.
class PrinterSetupDialog : public Object {
 public:
  const char* ClassName() const override { return "TPrinterSetupDialog"; }
  bool Execute();
  NotifyEvent onShow, onClose;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const HandlerTable& table, int line) override;
};

}  // namespace gui
