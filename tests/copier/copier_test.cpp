// The copier's start-up and scanner probe under Wine, as tables of the
// situations a machine can be in: product record, language and paper size
// files, printers, branding, capability reports.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "copier/capsform.h"
#include "tests/copier/forget_forms.h"
#include "copier/datafolder.h"
#include "copier/forms.h"
#include "copier/mainblock.h"
#include "copier/startup.h"
#include "copier/state.h"
#include "copier/trform.h"
#include "formlib/libraryform.h"
#include "formlib/messageform.h"
#include "formlib/welcomeform.h"
#include "formlib/wwwconnectform.h"
#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/checkbox.h"
#include "gui/dialogs.h"
#include "gui/groupbox.h"
#include "gui/image.h"
#include "gui/inifile.h"
#include "gui/label.h"
#include "gui/panel.h"
#include "gui/paths.h"
#include "gui/printer.h"
#include "gui/radiogroup.h"
#include "gui/registry.h"
#include "gui/speedbutton.h"
#include "gui/spinedit.h"
#include "gui/timer.h"

namespace copier {
namespace {

// Key under HKEY_LOCAL_MACHINE whose Language and Version Number values start-up reads into the
// copier state.
const char kRecord[] = "Software\\Orvanell\\Trevalex\\3";

// The whole file as bytes. A file that cannot be opened gives an empty string, which SetUp rejects
// for the shipped files.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode keeps the \r\n line ends exactly as they are written in the fixtures.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A 24-bit bottom-up BMP of the given size, all one colour.
std::string MakeBmp(int width, int height) {
  // Each pixel row is padded to a multiple of 4 bytes. For example, width 20 needs 60 bytes and
  // stays 60, while width 30 needs 90 bytes and becomes 92.
  int row = (width * 3 + 3) / 4 * 4;
  // 54 bytes of headers: the 14-byte file header plus the 40-byte info header.
  int size = 54 + row * height;
  std::string bmp(size, '\0');
  auto put32 = [&](int at, uint32_t v) { for (int i = 0; i < 4; ++i) bmp[at + i] = char(v >> (8 * i)); };
  auto put16 = [&](int at, uint16_t v) { bmp[at] = char(v); bmp[at + 1] = char(v >> 8); };
  bmp[0] = 'B';
  bmp[1] = 'M';
  // BMP header fields: file size at 2, pixel-data offset at 10, info header size at 14, width and
  // height at 18 and 22, planes at 26, bits per pixel at 28, image size at 34. A positive height
  // means rows are stored bottom-up.
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  put16(26, 1);
  put16(28, 24);
  put32(34, row * height);
  for (int i = 54; i < size; ++i) bmp[i] = char(0x80);
  return bmp;
}

// Deletes the key first, so no value from an earlier case survives. A missing record is just the
// delete.
void SetRecord(bool present, const std::string& language = "eng") {
  gui::Registry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.DeleteKey(kRecord);
  if (!present) return;
  ASSERT_TRUE(registry.OpenKey(kRecord, true));
  registry.WriteString("Language", language);
  registry.WriteString("Version Number", "3.5");
}

// What a start-up case may change from the machine the installer leaves.
struct Machine {
  // Defaults describe a machine with a present record, the eng language and one printer. Shipped()
  // also adds the installed language and paper files.
  bool record = true;
  std::string language = "eng";
  std::optional<std::string> tr3;   // nullopt: no "Tr3.Lng"
  std::optional<std::string> trc3;  // nullopt: no "Trc3.Lng"
  // Each entry is handed to SetPrintersForTesting, and currentPrinter indexes this list.
  std::vector<gui::PrinterObject::Entry> printers = {{"CopierPDF on CUPS:CopierPDF", ""}};
  int currentPrinter = 0;
  std::optional<std::string> brandBmp;
  std::optional<std::string> brandIni;
};

class StartUpTest : public ::testing::Test {
 protected:
  // Uses a folder under the temp path as the data folder. SetUp reads the shipped language and
  // paper files from the program folder and fails at once if they are missing, because later cases
  // copy them in.
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "copier_startup\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    shippedTr3_ = ReadFile(gui::ProgramFolder() + "Tr3.Lng");
    shippedTrc3_ = ReadFile(gui::ProgramFolder() + "Trc3.Lng");
    ASSERT_FALSE(shippedTr3_.empty());
    ASSERT_FALSE(shippedTrc3_.empty());
    gui::App().Initialize();
  }
  // Restores the machine for the next test: a present record, the default data folder and scanner
  // library, no report variable and the system printers. The placed files are deleted first
  // because RemoveDirectoryA removes only an empty folder.
  void TearDown() override {
    Forget();
    SetRecord(true);
    SetDataFolderForTesting("");
    SetScannerLibraryForTesting("");
    SetEnvironmentVariableA("FAKETOLK_REPORT", nullptr);
    gui::Printer().UseSystemPrinters();
    for (const char* name : {"Tr3.Lng", "Trc3.Lng", "Tr3Brand.bmp", "Tr3Brand.Ini", "report.ini"}) {
      DeleteFileA((folder_ + name).c_str());
    }
    RemoveDirectoryA(folder_.c_str());
  }

  // Drops the forms of an earlier start-up and the dialog log, so the next start finds neither.
  void Forget() {
    testing::ForgetCopierForms();
    dialogs_.clear();
  }

  Machine Shipped() {
    Machine m;
    m.tr3 = shippedTr3_;
    m.trc3 = shippedTrc3_;
    return m;
  }

  // Prepares the machine, runs the start-up, notes each dialog it shows and
  // presses its OK button.
  void Start(const Machine& m) {
    // Clears forms and dialogs left by any earlier Start in the same test, so each start is
    // checked on its own.
    Forget();
    SetRecord(m.record, m.language);
    // Writes the file, or deletes it when the Machine has none, so a file an earlier case wrote
    // cannot linger.
    auto place = [&](const char* name, const std::optional<std::string>& text) {
      std::string path = folder_ + name;
      if (text) {
        WriteFile(path, *text);
      } else {
        DeleteFileA(path.c_str());
      }
    };
    place("Tr3.Lng", m.tr3);
    place("Trc3.Lng", m.trc3);
    place("Tr3Brand.bmp", m.brandBmp);
    place("Tr3Brand.Ini", m.brandIni);
    SetDataFolderForTesting(folder_);
    gui::Printer().SetPrintersForTesting(m.printers, m.currentPrinter);
    // Lives until Start returns. For each modal dialog it records "caption|message label text",
    // then presses OK so start-up goes on instead of waiting.
    gui::ScopedModalHook hook([this](gui::ModalDialog& d) {
      dialogs_.push_back(d.Caption() + "|" + d.TextOf("MessageLabel"));
      d.Click("OKButton");
    });
    StartUp();
    gui::App().DoShownWork();  // what Run does once the main form shows
  }

  // Looks up a named control on the main form. TRForm must exist, which is why the tests assert it
  // before calling this.
  template <class T>
  T* Main(const char* name) { return TRForm->Find<T>(name); }

  std::string folder_;
  std::string shippedTr3_, shippedTrc3_;
  std::vector<std::string> dialogs_;
};

TEST_F(StartUpTest, ProductRecordPresentOrMissing) {
  Start(Shipped());
  // The message indexes dialogs_[0] only when the check fails, that is, only when a dialog was
  // shown.
  EXPECT_TRUE(dialogs_.empty()) << dialogs_[0];
  EXPECT_FALSE(gui::App().Terminated());
  ASSERT_NE(TRForm, nullptr);
  EXPECT_EQ(gui::App().MainForm(), TRForm);
  EXPECT_EQ(State().Language, "eng");
  EXPECT_EQ(State().VersionNumber, "3.5");
  EXPECT_EQ(State().CompanyName, "Orvanell Systems");
  EXPECT_EQ(State().ProbeState, kProbeNotStarted);
  EXPECT_FALSE(formlib::WelcomeForm->Visible()) << "the splash closes at the end";
  for (gui::Form* form : std::vector<gui::Form*>{AboutForm, ProgressForm, NextPageForm, CreditsForm,
                                                 formlib::WWWConnectForm}) {
    ASSERT_NE(form, nullptr);
  }

  // Runs twice, so a second start on a missing record also shows exactly one dialog and leaves no
  // forms, and nothing carries over from the first.
  for (int run = 0; run < 2; ++run) {
    Machine m = Shipped();
    m.record = false;
    Start(m);
    ASSERT_EQ(dialogs_.size(), 1u) << "run " << run;
    EXPECT_NE(dialogs_[0].find("registry record is missing"), std::string::npos) << dialogs_[0];
    EXPECT_TRUE(gui::App().Terminated());
    EXPECT_EQ(TRForm, nullptr) << "no copier forms after message 63";
  }
}

// Replaces first Language and then Version Number with an integer. Start-up must not throw, and it
// must show one Environment Error dialog and end the program.
TEST_F(StartUpTest, RecordValueOfAnotherTypeShowsFatalErrorOneAndEnds) {
  for (const char* value : {"Language", "Version Number"}) {
    SCOPED_TRACE(value);
    Forget();
    // Rewrites the record with its string values before overwriting one of them, so only one value
    // has the wrong type per pass.
    SetRecord(true);
    gui::Registry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(kRecord, false));
    registry.WriteInteger(value, 35);
    registry.CloseKey();
    dialogs_.clear();
    SetDataFolderForTesting(folder_);
    // This hook keeps only the caption, which is all the check needs.
    gui::ScopedModalHook hook([this](gui::ModalDialog& d) {
      dialogs_.push_back(d.Caption());
      d.Click("OKButton");
    });
    EXPECT_NO_THROW(StartUp());
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0], "Environment Error");
    EXPECT_TRUE(gui::App().Terminated());
    EXPECT_EQ(TRForm, nullptr);
  }
}

TEST_F(StartUpTest, MainBlockSetsTitleHelpFileAndTheHiddenLibraryForm) {
  Start(Shipped());
  ASSERT_NE(TRForm, nullptr);
  // PrepareApplication runs after StartUp and sets the title from the version and the help file.
  // It also creates LibraryForm hidden, without taking over the main form.
  PrepareApplication();
  gui::App().DoShownWork();
  EXPECT_EQ(gui::App().Title(), "Trevalex 3.5.0.0");
  EXPECT_EQ(gui::App().HelpFile(), "tr3.hlp");
  ASSERT_NE(formlib::LibraryForm, nullptr);
  EXPECT_FALSE(formlib::LibraryForm->Visible());
  EXPECT_EQ(gui::App().MainForm(), TRForm) << "the first form created stays the main form";

  // After a start that ended on a missing record, PrepareApplication creates no library form and
  // adds no second dialog.
  Machine m = Shipped();
  m.record = false;
  Start(m);
  PrepareApplication();
  gui::App().DoShownWork();
  EXPECT_EQ(formlib::LibraryForm, nullptr) << "a program that is ending makes no more forms";
  EXPECT_EQ(dialogs_.size(), 1u);
}

// Reads resolutions from the Trevalex3 section of Win.Ini, with defaults of 300, 150 and 100. A
// value that is not a number, such as lots, falls back to its default.
TEST_F(StartUpTest, ResolutionsComeFromWinIniWithDefaults) {
  gui::IniFile winIni("Win.Ini");
  Start(Shipped());
  EXPECT_EQ(State().BWDpi, 300);
  EXPECT_EQ(State().GreyDpi, 150);
  EXPECT_EQ(State().ColourDpi, 100);
  winIni.WriteString("Trevalex3", "BWDpi", "600");
  winIni.WriteString("Trevalex3", "ColourDpi", "lots");
  Start(Shipped());
  // Removes the section as soon as start-up has read it, so no later start sees these values.
  winIni.EraseSection("Trevalex3");
  EXPECT_EQ(State().BWDpi, 600);
  EXPECT_EQ(State().GreyDpi, 150);
  EXPECT_EQ(State().ColourDpi, 100);
}

// Only the shipped file with eng gives real texts. A missing file, a missing section, an empty
// language or a section without the keys turns every listed text into Problem.
TEST_F(StartUpTest, LanguageTextsOrProblem) {
  struct Case { const char* name; bool shipped; bool fileThere; const char* language; };
  const Case cases[] = {
      {"shipped file", true, true, "eng"},
      {"no file", false, false, "eng"},
      {"no section for the language", true, true, "xyz"},
      {"empty language", true, true, ""},
      {"file without keys", false, true, "eng"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = Shipped();
    m.language = c.language;
    // For these cases the language file is either absent or has an [eng] section that holds none
    // of the keys.
    if (!c.shipped) m.tr3 = c.fileThere ? std::optional<std::string>("[eng]\r\nUnrelated=1\r\n") : std::nullopt;
    Start(m);
    ASSERT_NE(TRForm, nullptr);
    std::vector<std::string> texts = {
        TRForm->Hint(),
        Main<gui::Panel>("CopyPanel")->Hint(),
        Main<gui::BitBtn>("CopyBitBtn")->Hint(),
        Main<gui::BitBtn>("SelectPrinterBitBtn")->Hint(),
        Main<gui::BitBtn>("AboutBitBtn")->Caption(),
        Main<gui::BitBtn>("ExitBitBtn")->Hint(),
        Main<gui::CheckBox>("SheetFeedCheckBox")->Caption(),
        Main<gui::SpinEdit>("PrintCopiesSpinEdit")->Hint(),
        Main<gui::SpeedButton>("FaxButton")->Hint(),
        Main<gui::RadioGroup>("PrintSizeRadioGroup")->Caption(),
        Main<gui::GroupBox>("ContrastChangeGroupBox")->Caption(),
        Main<gui::GroupBox>("SizeChangeGroupBox")->Hint(),
        AboutForm->Caption(),
        AboutForm->Find<gui::Label>("AboutWarningLabel")->Caption(),
        CreditsForm->Find<gui::BitBtn>("OKButton")->Caption(),
        ProgressForm->Caption(),
        NextPageForm->Caption(),
        ProgressForm->Find<gui::BitBtn>("ProgressCancelBitBtn")->Hint(),
        State().PrintingMsg,
        State().PrnSendingMsg,
    };
    for (size_t i = 0; i < texts.size(); ++i) {
      if (c.shipped && std::string(c.language) == "eng") {
        EXPECT_NE(texts[i], "Problem") << "text " << i;
        EXPECT_FALSE(texts[i].empty()) << "text " << i;
      } else {
        EXPECT_EQ(texts[i], "Problem") << "text " << i;
      }
    }
    // Both forms take their caption from the single key Caption.ProgressForm, as the key table
    // shows.
    EXPECT_EQ(ProgressForm->Caption(), NextPageForm->Caption());
    const char* pads[] = {"Pad0Button", "Pad1Button", "Pad2Button", "Pad3Button", "Pad4Button",
                          "Pad5Button", "Pad6Button", "Pad7Button", "Pad8Button", "Pad9Button"};
    // The pad buttons show their digits in every case, including those where all the other texts
    // became Problem.
    for (int digit = 0; digit < 10; ++digit) {
      EXPECT_EQ(Main<gui::BitBtn>(pads[digit])->Caption(), std::to_string(digit));
    }
  }
}

// Where each key of "Tr3.Lng" lands: form ('M' main, 'A' About, 'C' credits,
// 'P' progress, 'N' next page, 'S' the copier state), component ("" is the
// form itself) and whether it is the caption or the hint.
struct LanguageKey {
  // Name of the key in the language's section of Tr3.Lng.
  const char* key;
  char form;
  const char* component;
  // For 'S' keys this flag is not used, because the value lands in a state field.
  bool caption;
};

// Caption.AboutOKButton and Caption.ProgressForm each appear twice, because one key sets controls
// on two forms.
const LanguageKey kLanguageKeys[] = {
    {"Hint.TRForm", 'M', "", false},
    {"Hint.CopyPanel", 'M', "CopyPanel", false},
    {"Hint.CopyButton", 'M', "CopyBitBtn", false},
    {"Hint.PrintButton", 'M', "SelectPrinterBitBtn", false},
    {"Hint.AboutButton", 'M', "AboutBitBtn", false},
    {"Caption.AboutButton", 'M', "AboutBitBtn", true},
    {"Hint.HelpButton", 'M', "HelpBitBtn", false},
    {"Caption.HelpButton", 'M', "HelpBitBtn", true},
    {"Hint.ExitButton", 'M', "ExitBitBtn", false},
    {"Caption.ExitButton", 'M', "ExitBitBtn", true},
    {"Caption.SheetFeedCheckBox", 'M', "SheetFeedCheckBox", true},
    {"Hint.SheetFeedCheckBox", 'M', "SheetFeedCheckBox", false},
    {"Hint.PrintCopiesSpinEdit", 'M', "PrintCopiesSpinEdit", false},
    {"Caption.CollateCheckBox", 'M', "CollateCheckBox", true},
    {"Hint.CollateCheckBox", 'M', "CollateCheckBox", false},
    {"Caption.MultiPageCheckBox", 'M', "MultiPageCheckBox", true},
    {"Hint.MultiPageCheckBox", 'M', "MultiPageCheckBox", false},
    {"Hint.BWButton", 'M', "BWButton", false},
    {"Hint.GreyButton", 'M', "GreyButton", false},
    {"Hint.ColourButton", 'M', "ColourButton", false},
    {"Hint.PrinterButton", 'M', "PrinterButton", false},
    {"Hint.FaxButton", 'M', "FaxButton", false},
    {"Caption.CopySizeRadioGroup", 'M', "CopySizeRadioGroup", true},
    {"Hint.CopySizeRadioGroup", 'M', "CopySizeRadioGroup", false},
    {"Caption.PrintSizeRadioGroup", 'M', "PrintSizeRadioGroup", true},
    {"Hint.PrintSizeRadioGroup", 'M', "PrintSizeRadioGroup", false},
    {"Caption.ContrastChange", 'M', "ContrastChangeGroupBox", true},
    {"Hint.ContrastChange", 'M', "ContrastChangeGroupBox", false},
    {"Caption.SizeChange", 'M', "SizeChangeGroupBox", true},
    {"Hint.SizeChange", 'M', "SizeChangeGroupBox", false},
    {"Caption.Pad7Button", 'M', "Pad7Button", true},
    {"Caption.Pad8Button", 'M', "Pad8Button", true},
    {"Caption.Pad9Button", 'M', "Pad9Button", true},
    {"Caption.Pad4Button", 'M', "Pad4Button", true},
    {"Caption.Pad5Button", 'M', "Pad5Button", true},
    {"Caption.Pad6Button", 'M', "Pad6Button", true},
    {"Caption.Pad1Button", 'M', "Pad1Button", true},
    {"Caption.Pad2Button", 'M', "Pad2Button", true},
    {"Caption.Pad3Button", 'M', "Pad3Button", true},
    {"Caption.Pad0Button", 'M', "Pad0Button", true},
    {"Hint.AboutForm", 'A', "", false},
    {"Caption.AboutForm", 'A', "", true},
    {"Caption.AboutCompanyLabel", 'A', "AboutCompanyLabel", true},
    {"Caption.AboutVersionLabel", 'A', "AboutVersionLabel", true},
    {"Caption.AboutOKButton", 'A', "AboutOKButton", true},
    {"Hint.AboutWarningLabel", 'A', "AboutWarningLabel", false},
    {"Caption.AboutWarningLabel", 'A', "AboutWarningLabel", true},
    {"Caption.AboutOKButton", 'C', "OKButton", true},
    {"Caption.ProgressForm", 'P', "", true},
    {"Caption.ProgressForm", 'N', "", true},
    {"Hint.ProgressCancelButton", 'P', "ProgressCancelBitBtn", false},
    {"Text.PrintingMsg", 'S', "PrintingMsg", false},
    {"Text.NextPage1Msg", 'S', "NextPage1Msg", false},
    {"Text.NextPage2Msg", 'S', "NextPage2Msg", false},
    {"Text.FaxSendingMsg", 'S', "FaxSendingMsg", false},
    {"Text.PrnSendingMsg", 'S', "PrnSendingMsg", false},
};

// The text a key of "Tr3.Lng" set after start-up.
std::string LanguageTextOf(const LanguageKey& k) {
  // 'S' keys map to CopierState string fields. Any component not matched earlier falls through to
  // PrnSendingMsg.
  if (k.form == 'S') {
    const CopierState& s = State();
    const std::string field = k.component;
    if (field == "PrintingMsg") return s.PrintingMsg;
    if (field == "NextPage1Msg") return s.NextPage1Msg;
    if (field == "NextPage2Msg") return s.NextPage2Msg;
    if (field == "FaxSendingMsg") return s.FaxSendingMsg;
    return s.PrnSendingMsg;
  }
  // Any letter other than M, A, C or P selects NextPageForm.
  gui::Form* form = k.form == 'M' ? static_cast<gui::Form*>(TRForm)
                    : k.form == 'A' ? static_cast<gui::Form*>(AboutForm)
                    : k.form == 'C' ? static_cast<gui::Form*>(CreditsForm)
                    : k.form == 'P' ? static_cast<gui::Form*>(ProgressForm)
                                    : static_cast<gui::Form*>(NextPageForm);
  // An empty component name means the form itself.
  gui::Control* control = *k.component ? form->Find<gui::Control>(k.component) : form;
  return k.caption ? control->Caption() : control->Hint();
}

// Every key reaches its own control: a file whose values are their own key
// names shows each name exactly where it belongs; the shipped file has a
// text of its own for every key.
TEST_F(StartUpTest, EveryLanguageKeyReachesItsControl) {
  // Each value equals its own key name, so a key that lands on the wrong control shows up as the
  // wrong name.
  std::string selfNamed = "[eng]\r\n";
  for (const LanguageKey& k : kLanguageKeys) selfNamed += std::string(k.key) + "=" + k.key + "\r\n";
  Machine m = Shipped();
  m.tr3 = selfNamed;
  Start(m);
  ASSERT_NE(TRForm, nullptr);
  for (const LanguageKey& k : kLanguageKeys) EXPECT_EQ(LanguageTextOf(k), k.key) << k.key;

  // The second half requires the shipped file to hold a non-empty text for every key, and each
  // control to show exactly that text.
  Start(Shipped());
  ASSERT_NE(TRForm, nullptr);
  gui::IniFile shipped(gui::ProgramFolder() + "Tr3.Lng");
  for (const LanguageKey& k : kLanguageKeys) {
    std::string text = shipped.ReadString("eng", k.key, "");
    EXPECT_FALSE(text.empty()) << k.key << " is missing from the shipped file";
    EXPECT_EQ(LanguageTextOf(k), text) << k.key;
  }
}

// Tr3.Lng's companion Trc3.Lng lists sizes as Size.N slots in the language section, plus a
// DefaultSize slot number. Names come from [Paper Name], and widths and heights in millimetres
// from [Paper Size]. An empty slot or a size with zero width is left out. A gap in the slot
// numbers does not end the list. A default beyond the last item selects the last item, and a
// default below 1 selects the first. Without the file, or with an empty first id, A4 is offered at
// 210 × 296 instead of the file's 297.
TEST_F(StartUpTest, PaperSizesFillBothGroupsAndSelectTheDefault) {
  struct Case {
    const char* name;
    std::optional<std::string> trc3;  // nullopt: no file; "shipped" is the shipped one
    std::vector<std::string> items;
    // Index of the selected item, not its slot number: slot 4 (Letter) after a gap is item 2.
    int selected;
    int widthMm, heightMm;  // of the selected copy size
  };
  const std::string names =
      "[Paper Name]\r\nA4=A4\r\nA5=A5\r\nLetter=Letter\r\n"
      "[Paper Size]\r\nA4Width=210\r\nA4Height=297\r\nA5Width=148\r\nA5Height=210\r\n"
      "LetterWidth=216\r\nLetterHeight=279\r\nBadWidth=0\r\nBadHeight=100\r\n";
  const Case cases[] = {
      {"shipped", std::string("shipped"), {"A4", "A5", "A3", "Letter", "Legal"}, 0, 210, 297},
      {"no file", std::nullopt, {"A4"}, 0, 210, 296},
      {"two sizes, empty third, default 1",
       "[eng]\r\nSize.1=A4\r\nSize.2=A5\r\nSize.3=\r\nDefaultSize=1\r\n" + names, {"A4", "A5"}, 0, 210, 297},
      {"gap before Letter, default on Letter",
       "[eng]\r\nSize.1=A4\r\nSize.2=A5\r\nSize.4=Letter\r\nDefaultSize=4\r\n" + names,
       {"A4", "A5", "Letter"}, 2, 216, 279},
      {"bad size not offered", "[eng]\r\nSize.1=Bad\r\nSize.2=A5\r\nSize.3=A4\r\nDefaultSize=1\r\n" + names,
       {"A5", "A4"}, 0, 148, 210},
      {"empty first id still offers A4",
       "[eng]\r\nSize.1=\r\nSize.2=A5\r\nDefaultSize=1\r\n" + names, {"A4", "A5"}, 0, 210, 296},
      {"default past the end", "[eng]\r\nSize.1=A4\r\nSize.2=A5\r\nDefaultSize=7\r\n" + names,
       {"A4", "A5"}, 1, 148, 210},
      {"default below 1", "[eng]\r\nSize.1=A4\r\nSize.2=A5\r\nDefaultSize=0\r\n" + names,
       {"A4", "A5"}, 0, 210, 297},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = Shipped();
    // The marker "shipped" is swapped for the shipped file's contents. Every other value is used
    // as given.
    m.trc3 = c.trc3 && *c.trc3 == "shipped" ? shippedTrc3_ : c.trc3;
    Start(m);
    ASSERT_NE(TRForm, nullptr);
    auto* copy = Main<gui::RadioGroup>("CopySizeRadioGroup");
    auto* print = Main<gui::RadioGroup>("PrintSizeRadioGroup");
    EXPECT_EQ(copy->Items(), c.items);
    EXPECT_EQ(print->Items(), c.items);
    EXPECT_EQ(copy->ItemIndex(), c.selected);
    EXPECT_EQ(print->ItemIndex(), c.selected);
    EXPECT_NEAR(State().CopyWidthInches, c.widthMm * 0.0394632991318074191, 1e-9);
    EXPECT_NEAR(State().CopyHeightInches, c.heightMm * 0.0394632991318074191, 1e-9);
    // In every case, start-up leaves the size change and the natural size at 100 percent.
    EXPECT_EQ(Main<gui::SpinEdit>("SizeChangeSpinEdit")->Value(), 100);
    EXPECT_EQ(State().NaturalSizePercent, 100);
  }
}

// The items are A4 from slot 1 and A5 from slot 3. A click must use the slot an item shows, not
// its position in the list.
TEST_F(StartUpTest, RadioItemsFollowTheSlotTheyShowWhenClicked) {
  Machine m = Shipped();
  m.trc3 = "[eng]\r\nSize.1=A4\r\nSize.3=A5\r\nDefaultSize=1\r\n"
           "[Paper Name]\r\nA4=A4\r\nA5=A5\r\n"
           "[Paper Size]\r\nA4Width=210\r\nA4Height=297\r\nA5Width=148\r\nA5Height=210\r\n";
  Start(m);
  ASSERT_NE(TRForm, nullptr);
  // Printing an A4 copy on A5 gives 70 percent, both in the spin edit and in the state.
  Main<gui::RadioGroup>("PrintSizeRadioGroup")->SetItemIndex(1);  // A5, from slot 3
  EXPECT_EQ(Main<gui::SpinEdit>("SizeChangeSpinEdit")->Value(), 70);
  EXPECT_EQ(State().NaturalSizePercent, 70);
  // Choosing A5 as the copy size too makes the sizes equal again, so the percentage returns to 100
  // and the copy width becomes A5's 148 mm.
  Main<gui::RadioGroup>("CopySizeRadioGroup")->SetItemIndex(1);
  EXPECT_NEAR(State().CopyWidthInches, 148 * 0.0394632991318074191, 1e-9);
  EXPECT_EQ(State().NaturalSizePercent, 100);
}

// By the cases: names containing fax in any letter case, or FACTORY, count as fax printers. The
// last such printer in the list becomes FaxPrinterIndex, and the fax button is shown only when one
// is found. NormalPrinterIndex follows the current printer, for example 2 for Laser. With no
// printers, both indexes are 0.
TEST_F(StartUpTest, PrintersAndTheFaxButton) {
  struct Case {
    const char* name;
    std::vector<gui::PrinterObject::Entry> printers;
    int current;
    bool faxFound;
    int faxIndex;
    int normalIndex;
  };
  const Case cases[] = {
      {"no printer", {}, -1, false, 0, 0},
      {"one normal printer", {{"CopierPDF on CUPS:CopierPDF", ""}}, 0, false, 0, 0},
      {"a fax printer", {{"CopierPDF on CUPS:CopierPDF", ""}, {"Fax on CUPS:Fax", ""}}, 0, true, 1, 0},
      {"last fax wins", {{"Fax", ""}, {"My fax", ""}, {"Laser", ""}}, 2, true, 1, 2},
      {"FACTORY counts", {{"Laser", ""}, {"FACTORY printer", ""}}, 0, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = Shipped();
    m.printers = c.printers;
    m.currentPrinter = c.current;
    Start(m);
    ASSERT_NE(TRForm, nullptr);
    EXPECT_EQ(State().FaxPrinterFound, c.faxFound);
    EXPECT_EQ(State().FaxPrinterIndex, c.faxIndex);
    EXPECT_EQ(State().NormalPrinterIndex, c.normalIndex);
    EXPECT_EQ(Main<gui::SpeedButton>("FaxButton")->Visible(), c.faxFound);
    // Only checked when there are printers, since the empty list has a current index of −1.
    if (!c.printers.empty()) {
      EXPECT_EQ(gui::Printer().PrinterIndex(), c.current) << "the current printer stays";
    }
    // The printer and black-and-white buttons are down whatever printers exist.
    EXPECT_TRUE(Main<gui::SpeedButton>("PrinterButton")->Down());
    EXPECT_TRUE(Main<gui::SpeedButton>("BWButton")->Down());
  }
}

// A loadable Tr3Brand.bmp replaces the logo at its own size, and only then is the hint read from
// [Execute] Hint in Tr3Brand.Ini, with the default hint when that file is missing. A missing, cut
// or foreign file leaves the 88 × 41 logo and the default hint.
TEST_F(StartUpTest, BrandingPresentAbsentOrDamaged) {
  struct Case {
    const char* name;
    std::optional<std::string> bmp;
    std::optional<std::string> ini;
    int logoWidth, logoHeight;
    const char* hint;
  };
  // 40 bytes cut a valid bitmap inside its 54-byte headers.
  const std::string damaged = MakeBmp(20, 10).substr(0, 40);
  const Case cases[] = {
      {"absent", std::nullopt, std::string("[Execute]\r\nHint=Not read\r\n"), 88, 41,
       "http://www.orvanell.example/"},
      {"present", MakeBmp(20, 10), std::string("[Execute]\r\nHint=Our shop\r\n"), 20, 10, "Our shop"},
      {"present without its ini", MakeBmp(30, 12), std::nullopt, 30, 12, "http://www.orvanell.example/"},
      {"damaged", damaged, std::string("[Execute]\r\nHint=Not read\r\n"), 88, 41,
       "http://www.orvanell.example/"},
      {"not a bitmap at all", std::string("GIF89a nonsense"), std::nullopt, 88, 41,
       "http://www.orvanell.example/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = Shipped();
    m.brandBmp = c.bmp;
    m.brandIni = c.ini;
    Start(m);
    ASSERT_NE(TRForm, nullptr);
    // No branding state raises a dialog or stops start-up before its end.
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(State().ProbeState, kProbeNotStarted) << "start-up went to its end";
    auto* logo = Main<gui::Image>("LogoImage");
    EXPECT_EQ(logo->Picture().Width(), c.logoWidth);
    EXPECT_EQ(logo->Picture().Height(), c.logoHeight);
    EXPECT_EQ(logo->Hint(), c.hint);
  }
}

TEST_F(StartUpTest, MainFormLayout) {
  Start(Shipped());
  ASSERT_NE(TRForm, nullptr);
  EXPECT_EQ(TRForm->ClientWidth(), 455);
  EXPECT_EQ(TRForm->ClientHeight(), 386);
  struct Case { const char* name; int left, top, width, height; };
  const Case cases[] = {
      {"Panel2", 8, 8, 345, 81},          {"Pad7Button", 8, 8, 17, 17},
      {"Pad8Button", 24, 8, 17, 17},      {"Pad9Button", 40, 8, 17, 17},
      {"Pad4Button", 8, 24, 17, 17},      {"Pad5Button", 24, 24, 17, 17},
      {"Pad6Button", 40, 24, 17, 17},     {"Pad1Button", 8, 40, 17, 17},
      {"Pad2Button", 24, 40, 17, 17},
      {"Pad3Button", 40, 40, 17, 17},     {"Pad0Button", 8, 56, 33, 17},
      {"BWButton", 215, 7, 50, 23},       {"GreyButton", 215, 29, 50, 23},
      {"PrinterButton", 287, 7, 50, 23},  {"CopySizeRadioGroup", 8, 8, 201, 105},
      {"SizeChangeGroupBox", 8, 4, 201, 57}, {"AboutBitBtn", 197, 336, 80, 25},
      {"HelpBitBtn", 283, 336, 80, 25},
      {"BackSpaceBitBtn", 40, 56, 17, 17}, {"PrintCopiesSpinEdit", 80, 8, 113, 65},
      {"ColourButton", 215, 51, 50, 23},  {"FaxButton", 287, 29, 50, 23},
      {"CopyPanel", 360, 8, 89, 81},      {"CopyBitBtn", 8, 8, 73, 65},
      {"Panel1", 8, 96, 441, 33},         {"Panel3", 8, 136, 441, 121},
      {"PrintSizeRadioGroup", 232, 8, 201, 105}, {"Panel4", 8, 264, 441, 65},
      {"ContrastChangeGroupBox", 232, 4, 201, 57}, {"SelectPrinterBitBtn", 112, 336, 80, 25},
      {"ExitBitBtn", 369, 336, 80, 25},   {"LogoImage", 9, 340, 88, 41},
  };
  for (const Case& c : cases) {
    auto* control = Main<gui::Control>(c.name);
    EXPECT_EQ(control->Left(), c.left) << c.name;
    EXPECT_EQ(control->Top(), c.top) << c.name;
    EXPECT_EQ(control->Width(), c.width) << c.name;
    EXPECT_EQ(control->Height(), c.height) << c.name;
  }
  EXPECT_EQ(TRForm->GetFont().name, "Arial");
  auto* copies = Main<gui::SpinEdit>("PrintCopiesSpinEdit");
  EXPECT_EQ(copies->GetFont().height, -47);
  // The copies spin edit allows 1 to 99 with at most 2 characters. The size change spin edit
  // allows −500 to 500 with at most 3.
  EXPECT_EQ(copies->MinValue(), 1);
  EXPECT_EQ(copies->MaxValue(), 99);
  EXPECT_EQ(copies->MaxLength(), 2);
  auto* sizeChange = Main<gui::SpinEdit>("SizeChangeSpinEdit");
  EXPECT_EQ(sizeChange->MinValue(), -500);
  EXPECT_EQ(sizeChange->MaxValue(), 500);
  EXPECT_EQ(sizeChange->MaxLength(), 3);
  EXPECT_TRUE(Main<gui::BitBtn>("CopyBitBtn")->Default());
  EXPECT_EQ(Main<gui::Panel>("CopyPanel")->GetColor(), gui::clYellow);
  EXPECT_FALSE(Main<gui::CheckBox>("SheetFeedCheckBox")->Enabled());
  auto* timer = Main<gui::Timer>("Timer1");
  // Timer1 stays off after start-up, with a 250 ms interval, until the main form is shown.
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 250u);
}

// The probe against stand-in libraries: FakeTolk.dll writes the report
// fixture it is given (or none, as without TWAIN); a report from an earlier
// run is left in the Windows folder beforehand.
class ProbeTest : public StartUpTest {
 protected:
  // The probe reads TolkTWCP.INI from the Windows folder.
  static std::string ReportPath() { return gui::WindowsFolder() + "\\TolkTWCP.INI"; }
  // Removes the report before the base clean-up, so no report survives into another test.
  void TearDown() override {
    DeleteFileA(ReportPath().c_str());
    StartUpTest::TearDown();
  }
  // A report from an earlier run: contrast −7 to 7 in steps of 7 with default 1, brightness 5 and
  // a feeder.
  void LeaveStaleReport() {
    WriteFile(ReportPath(),
              "[ICAP_CONTRAST]\r\nMinValue=-7\r\nMaxValue=7\r\nStepValue=7\r\nDefaultValue=1\r\n"
              "[ICAP_BRIGHTNESS]\r\nDefaultValue=5\r\n[MISC]\r\nCAP_FEEDERENABLED=TRUE\r\n");
  }
  // Points FakeTolk.dll at a fixture through FAKETOLK_REPORT. nullptr unsets the variable, so the
  // library writes nothing.
  void GiveReport(const char* report) {
    if (report) {
      WriteFile(folder_ + "report.ini", report);
      SetEnvironmentVariableA("FAKETOLK_REPORT", (folder_ + "report.ini").c_str());
    } else {
      SetEnvironmentVariableA("FAKETOLK_REPORT", nullptr);
    }
  }
};

// Steps are counted from the range: −100 to 100 by 1 gives 201, −50 to 50 by 5 gives 21, and 0 to
// 255 by 2 gives 129. A step of 0 leaves the range unknown with min and max at 0, while a negative
// step counts by its size. 9999 is expected wherever the report gives no such value, and a
// lowercase true does not enable the feeder. Once the library has run, the earlier report is not
// used. When the library or its ordinal 1 is missing, the earlier report is used.
TEST_F(ProbeTest, ReportsAsTheCopierReadsThem) {
  struct Case {
    const char* name;
    const char* library;
    const char* report;  // what the library writes; nullptr: nothing
    int32_t min, max, step, def, steps;
    bool known;
    int32_t brightness;
    bool feeder;
    // Only the last case turns this off, to show the result when neither a library nor an earlier
    // report exists.
    bool earlierReport = true;  // a report of an earlier run is in the Windows folder
  };
  const Case cases[] = {
      {"range -100..100", "FakeTolk.dll",
       "[ICAP_CONTRAST]\r\nMinValue=-100\r\nMaxValue=100\r\nStepValue=1\r\nDefaultValue=0\r\n"
       "[ICAP_BRIGHTNESS]\r\nDefaultValue=10\r\n[MISC]\r\nCAP_FEEDERENABLED=TRUE\r\n",
       -100, 100, 1, 0, 201, true, 10, true},
      {"range 0..255 step 2", "FakeTolk.dll",
       "[ICAP_CONTRAST]\r\nMinValue=0\r\nMaxValue=255\r\nStepValue=2\r\nDefaultValue=128\r\n",
       0, 255, 2, 128, 129, true, 9999, false},
      {"step 0", "FakeTolk.dll",
       "[ICAP_CONTRAST]\r\nMinValue=0\r\nMaxValue=100\r\nStepValue=0\r\nDefaultValue=50\r\n",
       0, 0, 0, 50, 0, false, 9999, false},
      {"negative step", "FakeTolk.dll",
       "[ICAP_CONTRAST]\r\nMinValue=-50\r\nMaxValue=50\r\nStepValue=-5\r\n",
       -50, 50, 5, 9999, 21, true, 9999, false},
      {"true in lower case", "FakeTolk.dll", "[MISC]\r\nCAP_FEEDERENABLED=true\r\n",
       0, 0, 0, 9999, 0, false, 9999, false},
      {"library ran, no report", "FakeTolk.dll", nullptr, 0, 0, 0, 9999, 0, false, 9999, false},
      // Without the library or its ordinal 1 the report of the earlier run
      // still describes the scanner.
      {"no library", "NoSuchTolk.dll", nullptr, -7, 7, 7, 1, 3, true, 5, true},
      {"library without ordinal 1", "FakeTolkNoCaps.dll", nullptr, -7, 7, 7, 1, 3, true, 5, true},
      {"no library, no earlier report", "NoSuchTolk.dll", nullptr, 0, 0, 0, 9999, 0, false, 9999, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case without any report, then leaves the earlier one only where the case asks
    // for it.
    DeleteFileA(ReportPath().c_str());
    if (c.earlierReport) LeaveStaleReport();
    GiveReport(c.report);
    ScannerCaps caps = ProbeScanner(c.library);
    EXPECT_EQ(caps.contrastMin, c.min);
    EXPECT_EQ(caps.contrastMax, c.max);
    EXPECT_EQ(caps.contrastStep, c.step);
    EXPECT_EQ(caps.contrastDefault, c.def);
    EXPECT_EQ(caps.contrastSteps, c.steps);
    EXPECT_EQ(caps.contrastRangeKnown, c.known);
    EXPECT_EQ(caps.brightnessDefault, c.brightness);
    EXPECT_EQ(caps.feederAvailable, c.feeder);
  }
}

// Showing the main form sets its caption and starts Timer1. The first tick starts the probe and
// creates CapsForm. While the probe waits in kProbeFormShown, main timer ticks change nothing
// until CapsForm's own timer ticks. Once the probe has finished, a main tick stops the timer,
// turns the copy panel lime and enables and checks the sheet feed, and checks multi-page, only
// when a feeder was found.
TEST_F(ProbeTest, TimersTakeTheCopierFromStartUpToReady) {
  struct Case { const char* name; const char* report; bool feeder; };
  const Case cases[] = {
      {"with a feeder", "[MISC]\r\nCAP_FEEDERENABLED=TRUE\r\n[ICAP_CONTRAST]\r\nMinValue=0\r\n"
                        "MaxValue=10\r\nStepValue=1\r\nDefaultValue=5\r\n", true},
      {"without a feeder", "[MISC]\r\nCAP_FEEDERENABLED=FALSE\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(Shipped());
    ASSERT_NE(TRForm, nullptr);
    // Setting the library after Start is enough, because the probe runs from the timer and not
    // from start-up.
    SetScannerLibraryForTesting("FakeTolk.dll");
    GiveReport(c.report);
    TRForm->Show();
    EXPECT_EQ(TRForm->Caption(), "Trevalex 3.5");
    auto* timer = Main<gui::Timer>("Timer1");
    EXPECT_TRUE(timer->Enabled());
    EXPECT_FALSE(Main<gui::CheckBox>("SheetFeedCheckBox")->Enabled());

    timer->Tick();
    ASSERT_NE(State().ProbeState, kProbeNotStarted);
    ASSERT_NE(CapsForm, nullptr);
    EXPECT_EQ(CapsForm->Caption(), "Checking Scanner");
    // The probe may finish within the first tick. Only when it is still waiting does CapsForm's
    // own timer need a tick.
    if (State().ProbeState == kProbeFormShown) {
      EXPECT_TRUE(CapsForm->Visible());
      timer->Tick();  // the probe has not finished: nothing happens
      EXPECT_EQ(Main<gui::Panel>("CopyPanel")->GetColor(), gui::clYellow);
      CapsForm->Find<gui::Timer>("Timer1")->Tick();
    }
    EXPECT_EQ(State().ProbeState, kProbeFinished);
    EXPECT_FALSE(CapsForm->Visible());
    EXPECT_EQ(State().FeederAvailable, c.feeder);

    // The main timer may already have stopped. Either way it must be off afterwards.
    if (timer->Enabled()) timer->Tick();
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(Main<gui::Panel>("CopyPanel")->GetColor(), gui::clLime);
    EXPECT_EQ(State().FeederShown, c.feeder);
    EXPECT_EQ(Main<gui::CheckBox>("SheetFeedCheckBox")->Enabled(), c.feeder);
    EXPECT_EQ(Main<gui::CheckBox>("SheetFeedCheckBox")->Checked(), c.feeder);
    EXPECT_EQ(Main<gui::CheckBox>("MultiPageCheckBox")->Checked(), c.feeder);
  }
}

}  // namespace
}  // namespace copier
