// The copier's secondary forms, laid out by their form resources; what they
// do while a copy runs comes with the copy job.
#pragma once
#include "gui/form.h"

namespace copier {

class TAboutForm : public gui::Form {
 public:
  TAboutForm() : Form("TAboutForm") {}
};

class TProgressForm : public gui::Form {
 public:
  TProgressForm() : Form("TProgressForm") {}
};

class TNextPageForm : public gui::Form {
 public:
  TNextPageForm() : Form("TNextPageForm") {}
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
