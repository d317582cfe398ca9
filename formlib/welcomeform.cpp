/*
 * Shows the start-up splash, then runs the news check. ShowWelcomeSplash keeps product and version
 * in file-level strings and creates the form into WelcomeForm. It reads Version Number from the
 * product record, fills the labels bound in Loaded, sets the company-name caption and the
 * hourglass cursor, and shows the form. It then reads the language and checks for news.
 * CloseWelcomeSplash undoes the cursor change.
 */
#include "formlib/welcomeform.h"

#include <exception>

#include "formlib/fatalerrorform.h"
#include "formlib/news.h"
#include "formlib/product.h"
#include "gui/application.h"
#include "gui/inifile.h"
#include "gui/label.h"
#include "gui/registry.h"
#include "gui/screen.h"

namespace formlib {

TWelcomeForm* WelcomeForm = nullptr;

namespace {

constexpr int kSplashFailed = 1;

// Product and version of the last splash, for the news check.
std::string splashProduct, splashVersion;

}  // namespace

// The labels are null until bound here, and the captions set in ShowWelcomeSplash depend on them.
void TWelcomeForm::Loaded() {
  Form::Loaded();
  Bind(ProductCodeLabel, "ProductCodeLabel");
  Bind(ProductSeriesLabel, "ProductSeriesLabel");
  Bind(ProductLabel, "ProductLabel");
}

void ShowWelcomeSplash(const std::string& product, const std::string& version) {
  splashProduct = product;
  splashVersion = version;
  std::string versionNumber;
  try {
    gui::App().CreateForm<TWelcomeForm>(&WelcomeForm);
    gui::Registry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    // A missing record leaves versionNumber empty, so ProductLabel shows the product name followed
    // by a lone space.
    if (registry.OpenKeyReadOnly("Software\\Orvanell\\" + product + "\\" + version)) {
      versionNumber = registry.ReadString("Version Number");
    }
  } catch (const std::exception&) {
    ShowFatalError(kSplashFailed);
  }
  // If creation threw before WelcomeForm was set, the splash is skipped, but the news check below
  // still runs.
  if (WelcomeForm) {
    WelcomeForm->ProductCodeLabel->SetCaption(product);
    WelcomeForm->ProductSeriesLabel->SetCaption(version);
    WelcomeForm->ProductLabel->SetCaption(product + " " + versionNumber);
    WelcomeForm->SetCaption(gui::IniFile("Orvanell.Ini").ReadString("Organisation", "Company Name", ""));
    gui::Screen().SetCursor(gui::crHourGlass);
    WelcomeForm->Show();
    // Repaint draws the splash at once instead of waiting for the message loop.
    WelcomeForm->Repaint();
  }
  // ReadProductLanguage reports its own errors and then returns "", which still goes to the news
  // check.
  std::string language = ReadProductLanguage(product, version);
  CheckInternetMessage(language, splashProduct, splashVersion);
}

void CloseWelcomeSplash() {
  if (WelcomeForm) WelcomeForm->Close();
  gui::Screen().SetCursor(gui::crDefault);
}

}  // namespace formlib
