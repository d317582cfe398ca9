// The start-up splash: product, series and version number on the maker's
// picture, with the company name of "Orvanell.Ini" as caption.
#pragma once
#include <string>

#include "gui/form.h"
#include "gui/label.h"

namespace formlib {

class TWelcomeForm : public gui::Form {
 public:
  TWelcomeForm() : Form("TWelcomeForm") {}

  // Bound when the form loads.
  gui::Label* ProductCodeLabel = nullptr;
  gui::Label* ProductSeriesLabel = nullptr;
  gui::Label* ProductLabel = nullptr;

 protected:
  void Loaded() override;
};

extern TWelcomeForm* WelcomeForm;

// Shows the splash (not modal) with the hourglass cursor, then runs the
// news check. The product record is only read, never created; any error
// while the splash is made or the record read shows the fatal error 1.
void ShowWelcomeSplash(const std::string& product, const std::string& version);
// Closes the splash and puts the default cursor back.
void CloseWelcomeSplash();

}  // namespace formlib
