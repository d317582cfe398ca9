/*
 * Runs the copier's start-up in a fixed order. It reads the product record's language and version,
 * stopping if the application was told to end, then settings from INI files. It creates the main
 * form and applies the language texts, the current printer, the paper sizes, the defaults with the
 * fax search, and the branding. The forms that stay hidden are made, with their own texts, once
 * the main form shows. Each step sits in a trace span named after it, and ProbeState is left for
 * the main form's timer.
 */
#include "copier/startup.h"

#include <string>
#include <vector>

#include "copier/datafolder.h"
#include "copier/faxsearch.h"
#include "copier/forms.h"
#include "copier/iniprofile.h"
#include "copier/state.h"
#include "copier/trform.h"
#include "formlib/maker.h"
#include "formlib/product.h"
#include "formlib/welcomeform.h"
#include "formlib/wwwconnectform.h"
#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/checkbox.h"
#include "gui/exception.h"
#include "gui/gauge.h"
#include "gui/image.h"
#include "gui/inifile.h"
#include "gui/paths.h"
#include "gui/printer.h"
#include "gui/radiogroup.h"
#include "gui/scrollbar.h"
#include "gui/speedbutton.h"
#include "gui/spinedit.h"
#include "win/trace.h"
#include "image/multiimage.h"

namespace copier {

namespace {

// The product name and version passed to the product record readers and to the welcome splash.
const char kProduct[] = "Trevalex";
const char kVersion[] = "3";
// The text a control gets when its key is missing from the language file.
const char kMissingText[] = "Problem";

enum class Target { Caption, Hint };

// One text of "Tr3.Lng": the key, the form and component it goes to ("" is
// the form itself), and whether it is a caption or a hint.
struct LanguageText {
  const char* key;
  gui::Form* form;
  const char* component;
  Target target;
  // The text used when the key is absent from the language section.
  const char* fallback;
};

// The language names the section. An empty component name means the form itself, so "" sends the
// text to the form's own caption or hint.
void ApplyLanguageText(const gui::IniFile& file, const std::string& language, const LanguageText& text) {
  std::string value = file.ReadString(language, text.key, text.fallback);
  gui::Control* control = text.form;
  if (*text.component) control = text.form->Find<gui::Control>(text.component);
  if (text.target == Target::Caption) {
    control->SetCaption(value);
  } else {
    control->SetHint(value);
  }
}

void ApplyLanguageTexts(const gui::IniFile& file, const std::string& language) {
  using T = Target;
  const char* p = kMissingText;
  // The main form must already exist, because every entry takes its pointer from TRForm here.
  gui::Form* m = TRForm;
  // Keypad captions fall back to their own digit, and all other texts fall back to the
  // missing-text marker.
  const std::vector<LanguageText> texts = {
      {"Hint.TRForm", m, "", T::Hint, p},
      {"Hint.CopyPanel", m, "CopyPanel", T::Hint, p},
      {"Hint.CopyButton", m, "CopyBitBtn", T::Hint, p},
      {"Hint.PrintButton", m, "SelectPrinterBitBtn", T::Hint, p},
      {"Hint.AboutButton", m, "AboutBitBtn", T::Hint, p},
      {"Caption.AboutButton", m, "AboutBitBtn", T::Caption, p},
      {"Hint.HelpButton", m, "HelpBitBtn", T::Hint, p},
      {"Caption.HelpButton", m, "HelpBitBtn", T::Caption, p},
      {"Hint.ExitButton", m, "ExitBitBtn", T::Hint, p},
      {"Caption.ExitButton", m, "ExitBitBtn", T::Caption, p},
      {"Caption.SheetFeedCheckBox", m, "SheetFeedCheckBox", T::Caption, p},
      {"Hint.SheetFeedCheckBox", m, "SheetFeedCheckBox", T::Hint, p},
      {"Hint.PrintCopiesSpinEdit", m, "PrintCopiesSpinEdit", T::Hint, p},
      {"Caption.CollateCheckBox", m, "CollateCheckBox", T::Caption, p},
      {"Hint.CollateCheckBox", m, "CollateCheckBox", T::Hint, p},
      {"Caption.MultiPageCheckBox", m, "MultiPageCheckBox", T::Caption, p},
      {"Hint.MultiPageCheckBox", m, "MultiPageCheckBox", T::Hint, p},
      {"Hint.BWButton", m, "BWButton", T::Hint, p},
      {"Hint.GreyButton", m, "GreyButton", T::Hint, p},
      {"Hint.ColourButton", m, "ColourButton", T::Hint, p},
      {"Hint.PrinterButton", m, "PrinterButton", T::Hint, p},
      {"Hint.FaxButton", m, "FaxButton", T::Hint, p},
      {"Caption.CopySizeRadioGroup", m, "CopySizeRadioGroup", T::Caption, p},
      {"Hint.CopySizeRadioGroup", m, "CopySizeRadioGroup", T::Hint, p},
      {"Caption.PrintSizeRadioGroup", m, "PrintSizeRadioGroup", T::Caption, p},
      {"Hint.PrintSizeRadioGroup", m, "PrintSizeRadioGroup", T::Hint, p},
      {"Caption.ContrastChange", m, "ContrastChangeGroupBox", T::Caption, p},
      {"Hint.ContrastChange", m, "ContrastChangeGroupBox", T::Hint, p},
      {"Caption.SizeChange", m, "SizeChangeGroupBox", T::Caption, p},
      {"Hint.SizeChange", m, "SizeChangeGroupBox", T::Hint, p},
      {"Caption.Pad7Button", m, "Pad7Button", T::Caption, "7"},
      {"Caption.Pad8Button", m, "Pad8Button", T::Caption, "8"},
      {"Caption.Pad9Button", m, "Pad9Button", T::Caption, "9"},
      {"Caption.Pad4Button", m, "Pad4Button", T::Caption, "4"},
      {"Caption.Pad5Button", m, "Pad5Button", T::Caption, "5"},
      {"Caption.Pad6Button", m, "Pad6Button", T::Caption, "6"},
      {"Caption.Pad1Button", m, "Pad1Button", T::Caption, "1"},
      {"Caption.Pad2Button", m, "Pad2Button", T::Caption, "2"},
      {"Caption.Pad3Button", m, "Pad3Button", T::Caption, "3"},
      {"Caption.Pad0Button", m, "Pad0Button", T::Caption, "0"},
  };
  for (const LanguageText& text : texts) ApplyLanguageText(file, language, text);

  // Messages the copy job uses are kept in the state, read from the same language section.
  CopierState& state = State();
  state.PrintingMsg = file.ReadString(language, "Text.PrintingMsg", p);
  state.NextPage1Msg = file.ReadString(language, "Text.NextPage1Msg", p);
  state.NextPage2Msg = file.ReadString(language, "Text.NextPage2Msg", p);
  state.FaxSendingMsg = file.ReadString(language, "Text.FaxSendingMsg", p);
  state.PrnSendingMsg = file.ReadString(language, "Text.PrnSendingMsg", p);
}

// The texts of the forms that stay hidden until asked for.
void ApplyHiddenFormTexts(const gui::IniFile& file, const std::string& language) {
  using T = Target;
  const char* p = kMissingText;
  // The About OK key also serves the Credits form's OK button, and the progress caption key also
  // serves the next-page form.
  const std::vector<LanguageText> texts = {
      {"Hint.AboutForm", AboutForm, "", T::Hint, p},
      {"Caption.AboutForm", AboutForm, "", T::Caption, p},
      {"Caption.AboutCompanyLabel", AboutForm, "AboutCompanyLabel", T::Caption, p},
      {"Caption.AboutVersionLabel", AboutForm, "AboutVersionLabel", T::Caption, p},
      {"Caption.AboutOKButton", AboutForm, "AboutOKButton", T::Caption, p},
      {"Hint.AboutWarningLabel", AboutForm, "AboutWarningLabel", T::Hint, p},
      {"Caption.AboutWarningLabel", AboutForm, "AboutWarningLabel", T::Caption, p},
      {"Caption.AboutOKButton", CreditsForm, "OKButton", T::Caption, p},
      {"Caption.ProgressForm", ProgressForm, "", T::Caption, p},
      {"Caption.ProgressForm", NextPageForm, "", T::Caption, p},
      {"Hint.ProgressCancelButton", ProgressForm, "ProgressCancelBitBtn", T::Hint, p},
  };
  for (const LanguageText& text : texts) ApplyLanguageText(file, language, text);
}

// The forms that stay hidden until a button or a copy job asks for them,
// with their texts: nobody sees them before the main form shows, so they
// are made just after it.
void CreateHiddenForms() {
  // Each form is made in its own trace span. The texts are applied after all of them, because the
  // entries take the form pointers that CreateForm fills. The web connect form gets no texts here.
  gui::Application& app = gui::App();
  {
    trace::Span span("startup.form.AboutForm");
    app.CreateForm<TAboutForm>(&AboutForm);
  }
  {
    trace::Span span("startup.form.ProgressForm");
    app.CreateForm<TProgressForm>(&ProgressForm);
  }
  {
    trace::Span span("startup.form.NextPageForm");
    app.CreateForm<TNextPageForm>(&NextPageForm);
  }
  {
    trace::Span span("startup.form.CreditsForm");
    app.CreateForm<TCreditsForm>(&CreditsForm);
  }
  {
    trace::Span span("startup.form.WWWConnectForm");
    app.CreateForm<formlib::TWWWConnectForm>(&formlib::WWWConnectForm);
  }
  trace::Span span("startup.language_texts.hidden_forms");
  ApplyHiddenFormTexts(gui::IniFile(DataFolder() + "Tr3.Lng"), State().Language);
}

void OfferPaperSizes() {
  CopierState& state = State();
  // Paper sizes come from a second language file through the profile reader. The same item names
  // fill both radio groups, so an item index means the same slot in each.
  state.PaperSizeSlots = LoadPaperSizes(IniProfile(DataFolder() + "Trc3.Lng"), state.Language);
  std::vector<std::string> names = state.PaperSizeSlots.ItemNames();
  TRForm->CopySizeRadioGroup->SetItems(names);
  TRForm->PrintSizeRadioGroup->SetItems(names);
}

// "Tr3Brand.bmp" beside the program replaces the logo and brings the hint
// of "Tr3Brand.Ini"; a bitmap that cannot be read leaves the design logo.
void ApplyBranding() {
  std::string bitmapPath = DataFolder() + "Tr3Brand.bmp";
  // Without a bitmap the design logo and its hint stay as they are.
  if (!gui::FileExists(bitmapPath)) return;
  gui::Bitmap brand;
  try {
    brand.LoadFromFile(bitmapPath);
  } catch (const gui::Exception&) {
    return;
  }
  gui::Image* logo = TRForm->LogoImage;
  logo->Picture().Bitmap().Assign(brand);
  logo->PictureChanged();
  // The hint comes from key Hint of section Execute; if that key is absent, the maker's web
  // address is used.
  logo->SetHint(gui::IniFile(DataFolder() + "Tr3Brand.Ini").ReadString("Execute", "Hint", formlib::kMakerWebAddress));
}

}  // namespace

// A result is taken only when an index is found. Otherwise the fields keep what they held, so
// callers clear them first, as ResetCopierDefaults does.
void FindFaxPrinter() {
  CopierState& state = State();
  int index = FindFaxPrinterIndex(gui::Printer().Printers());
  if (index >= 0) {
    state.FaxPrinterIndex = index;
    state.FaxPrinterFound = true;
  }
}

void ResetCopierDefaults() {
  CopierState& state = State();
  TRForm->PrintCopiesSpinEdit->SetValue(1);
  TRForm->CollateCheckBox->SetChecked(false);
  TRForm->BWButton->SetDown(true);
  TRForm->PrinterButton->SetDown(true);

  // Needs OfferPaperSizes to have run, because the default item indexes the radio items it set.
  int item = state.PaperSizeSlots.DefaultItem();
  TRForm->CopySizeRadioGroup->SetItemIndex(item);
  TRForm->PrintSizeRadioGroup->SetItemIndex(item);

  // Both the box and the state get 100 percent, and the contrast slider and gauge both start at
  // the middle, 50.
  TRForm->SizeChangeSpinEdit->SetValue(100);
  state.NaturalSizePercent = 100;
  TRForm->ContrastScrollBar->SetPosition(50);
  TRForm->ContrastGauge->SetProgress(50);

  // Cleared before the search, which sets them only on a find, so an earlier find does not carry
  // over. With no printers there is no search, and the fax button hides.
  state.FaxPrinterFound = false;
  state.FaxPrinterIndex = 0;
  if (!gui::Printer().Printers().empty()) FindFaxPrinter();
  TRForm->FaxButton->SetVisible(state.FaxPrinterFound);
}

void StartUp() {
  CopierState& state = State();
  gui::Application& app = gui::App();
  {
    trace::Span span("startup.registry.language");
    // Reading the product record can end the application, and each check stops start-up before
    // anything more is made.
    state.Language = formlib::ReadProductLanguage(kProduct, kVersion);
  }
  if (app.Terminated()) return;
  {
    trace::Span span("startup.registry.version");
    state.VersionNumber = formlib::ReadProductVersion(kProduct, kVersion);
  }
  if (app.Terminated()) return;
  {
    trace::Span span("startup.ini.company_and_dpi");
    // The company name comes from one INI file. The dots per inch for each scan mode come from a
    // section of Win.Ini, with 300, 150 and 100 when absent.
    state.CompanyName = gui::IniFile("Orvanell.Ini").ReadString("Organisation", "Company Name", "Unknown");
    gui::IniFile winIni("Win.Ini");
    state.BWDpi = winIni.ReadInteger("Trevalex3", "BWDpi", 300);
    state.GreyDpi = winIni.ReadInteger("Trevalex3", "GreyDpi", 150);
    state.ColourDpi = winIni.ReadInteger("Trevalex3", "ColourDpi", 100);
  }
  // Opened now, but read only once the main form exists.
  gui::IniFile languageFile(DataFolder() + "Tr3.Lng");

  image::RegisterControls();
  {
    trace::Span span("startup.form.TRForm");
    // This call sets TRForm, and the language texts, paper sizes, defaults and branding below all
    // write to it.
    app.CreateForm<TTRForm>(&TRForm);
  }
  {
    trace::Span span("startup.splash.show");
    formlib::ShowWelcomeSplash(kProduct, kVersion);
  }
  // CreateHiddenForms runs only after the main form shows, so the About, progress and other hidden
  // forms are null until then.
  app.AfterMainFormShown(CreateHiddenForms);
  {
    trace::Span span("startup.language_texts");
    ApplyLanguageTexts(languageFile, state.Language);
  }
  {
    trace::Span span("startup.printer.current");
    state.NormalPrinterIndex = 0;
    // With no printers the index stays 0. Otherwise the current printer is recorded as the normal
    // one before the fax search.
    if (!gui::Printer().Printers().empty()) state.NormalPrinterIndex = gui::Printer().PrinterIndex();
  }
  {
    trace::Span span("startup.paper_sizes");
    // Must run before ResetCopierDefaults, whose default item indexes the radio items set here.
    OfferPaperSizes();
  }
  {
    trace::Span span("startup.defaults_and_fax_search");
    ResetCopierDefaults();
  }
  {
    trace::Span span("startup.splash.close");
    formlib::CloseWelcomeSplash();
  }
  {
    trace::Span span("startup.branding");
    ApplyBranding();
  }
  // Left for the main form's timer, whose first tick then shows the scanner probe form.
  state.ProbeState = kProbeNotStarted;
}

}  // namespace copier
