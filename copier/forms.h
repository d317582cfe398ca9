// The copier's secondary forms, laid out by their form resources.
#pragma once
#include "gui/form.h"

namespace copier {

class TAboutForm : public gui::Form {
 public:
  TAboutForm() : Form("TAboutForm") {}
};

// The copy progress: printing text, gauge and Cancel.
class TProgressForm : public gui::Form {
 public:
  TProgressForm() : Form("TProgressForm") {}
  // Cancels the copy job; the print loops stop at their next test.
  void ProgressCancelBitBtnClick(gui::Object* sender);
  void FormClose(gui::Object* sender);

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
};

// Asks for the next page of a multi-page copy without a sheet feeder.
class TNextPageForm : public gui::Form {
 public:
  TNextPageForm() : Form("TNextPageForm") {}
  void OKBitBtnClick(gui::Object* sender);
  void CancelBitBtnClick(gui::Object* sender);
  void FormShow(gui::Object* sender);

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
};

class TCreditsForm : public gui::Form {
 public:
  TCreditsForm() : Form("TCreditsForm") {}
};

extern TAboutForm* AboutForm;
extern TProgressForm* ProgressForm;
extern TNextPageForm* NextPageForm;
extern TCreditsForm* CreditsForm;

}  // namespace copier
