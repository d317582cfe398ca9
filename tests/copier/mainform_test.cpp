// The main form's own controls under Wine: keypad, collate, contrast, colour
// mode, printer set-up, help, exit, the logo links and the About and credits
// boxes. The forms come from the program's form resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "copier/capsform.h"
#include "copier/copiestext.h"
#include "copier/datafolder.h"
#include "copier/forms.h"
#include "copier/help.h"
#include "copier/links.h"
#include "copier/spintext.h"
#include "copier/state.h"
#include "copier/trform.h"
#include "formlib/fatalerrorform.h"
#include "formlib/httpprogressform.h"
#include "formlib/libraryform.h"
#include "formlib/maker.h"
#include "formlib/messageform.h"
#include "formlib/news.h"
#include "formlib/welcomeform.h"
#include "formlib/wwwconnectform.h"
#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/checkbox.h"
#include "gui/dialogs.h"
#include "gui/exception.h"
#include "gui/gauge.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/paths.h"
#include "gui/scrollbar.h"
#include "gui/simulate.h"
#include "gui/speedbutton.h"
#include "gui/spinedit.h"
#include "image/multiimage.h"

namespace copier {
namespace {

// Builds the main, About and credits forms fresh for each test and records every link the program
// would open in opened_ rather than opening it.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::App().Initialize();
    image::RegisterControls();
    // The state is cleared before the forms are created, so no form starts from a previous test's
    // values.
    State() = CopierState{};
    gui::App().CreateForm<TTRForm>(&TRForm);
    gui::App().CreateForm<TAboutForm>(&AboutForm);
    gui::App().CreateForm<TCreditsForm>(&CreditsForm);
    // The lambda captures this, so TearDown must clear the opener before the fixture is gone.
    SetLinkOpenerForTesting([this](const std::string& url) { opened_.push_back(url); });
  }
  // Removes every test hook and clears the global form pointers after Reset, so none still points
  // at a form from this test.
  void TearDown() override {
    SetLinkOpenerForTesting(nullptr);
    SetHelpEngineForTesting(nullptr);
    SetDataFolderForTesting("");
    gui::App().Reset();
    TRForm = nullptr;
    AboutForm = nullptr;
    CreditsForm = nullptr;
    State() = CopierState{};
  }

  template <class T>
  T* Main(const char* name) { return TRForm->Find<T>(name); }

  gui::SpinEdit* Copies() { return Main<gui::SpinEdit>("PrintCopiesSpinEdit"); }
  // Sets the edit text through Win32 directly, bypassing the keypad. Each char is widened on its
  // own, which is right only for ASCII text.
  void TypeCopies(const std::string& text) {
    ASSERT_NE(Copies()->EditHandle(), nullptr);
    SetWindowTextW(Copies()->EditHandle(), std::wstring(text.begin(), text.end()).c_str());
  }
  std::string CopiesText() { return SpinEditText(*Copies()); }

  std::vector<std::string> opened_;
};

// Keys: a digit presses that keypad button, '<' the backspace button. The
// box shows what the copy job will read after every key.
TEST_F(MainFormTest, KeypadKeepsTheCopiesFromOneTo99) {
  // typed is the box's text before the keys, keys the buttons pressed in order, after the text
  // shown after each key.
  struct Case {
    const char* typed;
    const char* keys;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"1", "57", {"15", "57"}},      // the third digit keeps the last two
      {"90", "0", {"1"}},             // 900 keeps 00, and no copies is one
      {"10", "0", {"1"}},
      {"99", "91", {"99", "91"}},     // 999 keeps 99, 991 keeps 91
      {"", "0", {"1"}},               // 0 on no count at all
      {"0", "0", {"1"}},
      {"", "3", {"3"}},
      {"7", "00", {"70", "1"}},
      {"05", "7", {"57"}},            // leading zeros are dropped
      {"5", "<", {"1"}},
      {"57", "<<", {"5", "1"}},
      {"", "<", {"1"}},
      {"x", "4", {"1"}},              // no number at all
      {"-5", "7<", {"1", "1"}},       // never a negative count
      {"-5", "<", {"1"}},
  };
  // The form is not rebuilt between cases; each case first overwrites the box text, so cases do
  // not leak into each other.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "', keys " + c.keys);
    TypeCopies(c.typed);
    std::vector<std::string> after;
    for (const char* key = c.keys; *key; ++key) {
      // A digit d maps to the button "Pad<d>Button"; '<' maps to "BackSpaceBitBtn".
      std::string button = *key == '<' ? "BackSpaceBitBtn" : std::string("Pad") + *key + "Button";
      gui::SimulateClick(*Main<gui::BitBtn>(button.c_str()));
      after.push_back(CopiesText());
    }
    EXPECT_EQ(after, c.after);
    // The spin edit's numeric value must agree with the text after the last key, e.g. "1" after
    // "90" then 0, where 900 keeps "00".
    EXPECT_EQ(Copies()->Value(), std::stoi(c.after.back()));
  }
}

TEST(CopiesText, HugeOrOddTextsBecomeOneCopy) {
  // Each text is either too large for 32 bits or no number at all; normalising it and pressing
  // backspace on it both give one copy.
  for (const char* text : {"99999999999", "12a", " ", "+"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(NormaliseCopiesText(text), "1");
    EXPECT_EQ(CopiesTextAfterBackspace(text), "1");
  }
  EXPECT_EQ(CopiesTextAfterDigit("4", 2), "42");
  EXPECT_EQ(NormaliseCopiesText("-57"), "1");
  // Any digit typed after a negative count resets it to one copy; the digit is not appended.
  EXPECT_EQ(CopiesTextAfterDigit("-5", 7), "1");
  EXPECT_EQ(CopiesTextAfterBackspace("-57"), "1");
}

// A box left with a text that is no number shows what a copy job takes
// from it: one copy, or printing at 100 %.
TEST_F(MainFormTest, SpinBoxesLeftWithNoNumberShowWhatTheJobUses) {
  struct Case {
    const char* box;
    const char* text;
    const char* shown;
  } cases[] = {
      {"PrintCopiesSpinEdit", "ab", "1"},
      {"PrintCopiesSpinEdit", "", "1"},
      {"SizeChangeSpinEdit", "abc", "100"},
      {"SizeChangeSpinEdit", "-", "100"},
      {"SizeChangeSpinEdit", "", "100"},
      {"SizeChangeSpinEdit", "-50", "-50"},
      {"SizeChangeSpinEdit", "70", "70"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " '" + c.text + "'");
    gui::SpinEdit* box = Main<gui::SpinEdit>(c.box);
    // Sending WM_KILLFOCUS after typing makes the box leave editing; the shown text is expected to
    // be corrected at that point.
    gui::SimulateTyping(box->EditHandle(), c.text);
    SendMessageW(box->EditHandle(), WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(SpinEditText(*box), c.shown);
  }
}

// Texts that fit in 32 bits are clamped to 1..99, so "2147483647" makes 99 copies. "99999999999"
// does not parse at all and falls back to one copy.
TEST(CopiesText, AJobMakesOneTo99CopiesWhateverTheText) {
  struct Case {
    const char* text;
    int32_t copies;
  } cases[] = {
      {"1", 1},   {"42", 42}, {"99", 99}, {"100", 99}, {"150", 99}, {"2147483647", 99},
      {"0", 1},   {"-3", 1},  {"", 1},    {"ab", 1},   {"99999999999", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CopiesToMake(c.text), c.copies) << '"' << c.text << '"';
}

TEST_F(MainFormTest, CheckingCollateChecksSeveralPagesOnly) {
  struct Case {
    bool multiBefore, collateBefore, collate, multiAfter;
  };
  const Case cases[] = {
      {false, false, true, true},
      {true, true, false, true},   // unchecking collate leaves several pages
      {false, true, false, false},
      {true, false, true, true},
  };
  auto* collate = Main<gui::CheckBox>("CollateCheckBox");
  auto* multi = Main<gui::CheckBox>("MultiPageCheckBox");
  // Collate is set before several-pages, so multiBefore is what holds when collate changes. In
  // case {false, true, false}, the first check of collate is overridden when several pages is then
  // set false.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.multiBefore << c.collateBefore << c.collate);
    collate->SetChecked(c.collateBefore);
    multi->SetChecked(c.multiBefore);
    collate->SetChecked(c.collate);
    EXPECT_EQ(collate->Checked(), c.collate);
    EXPECT_EQ(multi->Checked(), c.multiAfter);
  }
}

TEST_F(MainFormTest, ContrastGaugeFollowsTheSlider) {
  auto* slider = Main<gui::ScrollBar>("ContrastScrollBar");
  auto* gauge = Main<gui::Gauge>("ContrastGauge");
  // Both ends of the range and values in between are tried, in no particular order.
  for (int position : {73, 0, 100, 1}) {
    slider->SetPosition(position);
    EXPECT_EQ(gauge->Progress(), position);
  }
}

TEST_F(MainFormTest, BlackAndWhiteButtonTakesTheGroupBack) {
  auto* bw = Main<gui::SpeedButton>("BWButton");
  auto* grey = Main<gui::SpeedButton>("GreyButton");
  auto* colour = Main<gui::SpeedButton>("ColourButton");
  grey->Click();
  EXPECT_FALSE(bw->Down());
  bw->Click();
  EXPECT_TRUE(bw->Down());
  EXPECT_FALSE(grey->Down());
  // Pressing the down button again does not release it, so one of the group always stays down.
  bw->Click();  // pressing it again keeps it down
  EXPECT_TRUE(bw->Down());
  EXPECT_FALSE(colour->Down());
}

TEST_F(MainFormTest, PrinterButtonShowsThePrinterSetup) {
  std::vector<gui::ModalKind> shown;
  // The hook sees each modal dialog the click opens and cancels it. The test expects exactly one,
  // the printer set-up.
  gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
    shown.push_back(d.Kind());
    d.Close(IDCANCEL);
  });
  gui::SimulateClick(*Main<gui::BitBtn>("SelectPrinterBitBtn"));
  EXPECT_EQ(shown, std::vector<gui::ModalKind>{gui::ModalKind::PrinterSetup});
}

TEST_F(MainFormTest, HelpOpensTheContentsOfTheHelpFileBesideTheProgram) {
  struct Call {
    std::string file;
    UINT command;
    ULONG_PTR data;
  };
  const std::string helpFile = gui::ProgramFolder() + "Tr3.Hlp";
  // The help engine's return value is faked: when it reports failure the program is expected to
  // show one message box naming the help file. Either way, the application's help file is set and
  // the contents are requested once.
  for (bool engineStarts : {true, false}) {
    SCOPED_TRACE(engineStarts ? "engine starts" : "no help engine");
    std::vector<Call> calls;
    SetHelpEngineForTesting([&](HWND, const std::string& file, UINT command, ULONG_PTR data) {
      calls.push_back({file, command, data});
      return engineStarts;
    });
    std::vector<std::string> boxes;
    gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
      boxes.push_back(d.TextOf("Text"));
      d.Close(IDOK);
    });
    gui::SimulateClick(*Main<gui::BitBtn>("HelpBitBtn"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, helpFile);
    EXPECT_EQ(calls[0].command, UINT{HELP_CONTENTS});
    EXPECT_EQ(calls[0].data, 0u);
    EXPECT_EQ(gui::App().HelpFile(), helpFile);
    if (engineStarts) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("Tr3.Hlp"), std::string::npos) << boxes[0];
    }
  }
}

TEST_F(MainFormTest, ExitCancelsTheRunningJobAndEndsTheProgram) {
  State().CopyBusy = true;
  gui::SimulateClick(*Main<gui::BitBtn>("ExitBitBtn"));
  EXPECT_TRUE(State().CancelRequested);
  EXPECT_TRUE(gui::App().Terminated());
}

// The main form's logo takes the link from the Directory key of the [Execute] section in
// Tr3Brand.Ini in the data folder, or the maker's address without it. The About logo always opens
// the maker's address.
TEST_F(MainFormTest, LogosOpenTheBrandingLinkOrTheMakersAddress) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "copier_mainform\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string ini = folder + "Tr3Brand.Ini";
  struct Case {
    const char* name;
    std::optional<std::string> ini;
    const char* link;
  };
  const Case cases[] = {
      {"branded", "[Execute]\r\nDirectory=http://shop.example/copiers\r\n", "http://shop.example/copiers"},
      {"ini without the key", "[Execute]\r\nHint=Our shop\r\n", formlib::kMakerWebAddress},
      {"no ini", std::nullopt, formlib::kMakerWebAddress},
  };
  SetDataFolderForTesting(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ini from the previous case is deleted first, so the "no ini" case really finds none.
    DeleteFileA(ini.c_str());
    // Binary mode keeps the "\r\n" line ends exactly as written.
    if (c.ini) std::ofstream(ini, std::ios::binary) << *c.ini;
    opened_.clear();
    gui::SimulateDblClick(*Main<gui::Image>("LogoImage"));
    gui::SimulateDblClick(*AboutForm->Find<gui::Image>("LogoImage"));
    // Each case expects two opened links, in click order: main form logo first, then About logo.
    EXPECT_EQ(opened_, (std::vector<std::string>{c.link, formlib::kMakerWebAddress}));
  }
  DeleteFileA(ini.c_str());
  RemoveDirectoryA(folder.c_str());
}

// Opens About, notes what it shows, goes on to the credits and closes both.
TEST_F(MainFormTest, AboutShowsCompanyAndVersionAndLeadsToTheCredits) {
  struct Case {
    const char* language;
    const char* company;
    const char* version;
    const char* creditsCaption;
    const char* okCaption;
  };
  const Case cases[] = {
      {"eng", "Acme Copy Shop", "3.5", "Credits", "&OK"},
      {"xyz", "Second Licensee", "3.6", "Problem", "Problem"},  // no such section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    State().Language = c.language;
    State().CompanyName = c.company;
    State().VersionNumber = c.version;
    std::vector<std::string> seen;
    int creditsWidth = 0, creditsHeight = 0;
    // The same hook runs again while it is inside About's handler: clicking AuthorButton opens the
    // credits modally, the else-if branch closes them, and control returns to the About branch.
    gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
      if (d.GetForm() == AboutForm) {
        seen.push_back("about|" + d.TextOf("AboutCompanyField") + "|" + d.TextOf("AboutVersionField"));
        d.Click("AuthorButton");
        EXPECT_FALSE(d.Closed()) << "the credits close, the About box stays";
        d.Click("AboutOKButton");
      } else if (d.GetForm() == CreditsForm) {
        seen.push_back("credits|" + d.Caption() + "|" + d.TextOf("OKButton"));
        creditsWidth = CreditsForm->Width();
        creditsHeight = CreditsForm->Height();
        d.Click("OKButton");
      } else {
        seen.push_back("other|" + d.Caption());
        d.Close(IDCANCEL);
      }
    });
    gui::SimulateClick(*Main<gui::BitBtn>("AboutBitBtn"));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        std::string("about|") + c.company + "|Trevalex " + c.version,
                        std::string("credits|") + c.creditsCaption + "|" + c.okCaption}));
    // The credits size is taken while the credits box is showing.
    EXPECT_EQ(creditsWidth, 409);
    EXPECT_EQ(creditsHeight, 310);
    EXPECT_FALSE(AboutForm->Visible());
    EXPECT_FALSE(CreditsForm->Visible());
  }
}

// The form file text of a form resource of the program.
std::string FormResource(const char* className) {
  // Form texts are stored as RCDATA resources named by the form's class.
  HRSRC res = FindResourceA(nullptr, className, MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  HGLOBAL data = res ? LoadResource(nullptr, res) : nullptr;
  const char* text = data ? static_cast<const char*>(LockResource(data)) : nullptr;
  if (!text) return {};
  std::string form(text, SizeofResource(nullptr, res));
  while (!form.empty() && form.back() == '\0') form.pop_back();
  return form;
}

// Wraps each form type in a plain function, so the case table can hold one loader per row.
template <class F>
void LoadForm(const std::string& text) {
  gui::App().CreateFormFromText<F>(text);
}

// The controls the code of a form (the copier's or the form library's)
// works with are bound when the form loads: a form file that lacks one
// fails there, naming it, and not in the middle of a copy. The shipped
// file loads; the same file with the control renamed does not.
TEST(FormBinding, AFormFileWithoutABoundControlFailsToLoad) {
  struct Case {
    const char* form;
    void (*load)(const std::string&);
    const char* control;
  };
  const Case cases[] = {
      {"TTRForm", LoadForm<TTRForm>, "CopyPanel"},
      {"TTRForm", LoadForm<TTRForm>, "Panel4"},
      {"TTRForm", LoadForm<TTRForm>, "MultiPageCheckBox"},
      {"TTRForm", LoadForm<TTRForm>, "PMultiImage1"},
      {"TTRForm", LoadForm<TTRForm>, "Timer1"},
      {"TProgressForm", LoadForm<TProgressForm>, "ProgressGauge"},
      {"TProgressForm", LoadForm<TProgressForm>, "FaxImage"},
      {"TNextPageForm", LoadForm<TNextPageForm>, "NextPageLabel"},
      {"TAboutForm", LoadForm<TAboutForm>, "AboutVersionField"},
      {"TCapsForm", LoadForm<TCapsForm>, "Timer1"},
      {"TCreditsForm", LoadForm<TCreditsForm>, "CreditsPanel"},
      {"TMessageForm", LoadForm<formlib::TMessageForm>, "MessageLabel"},
      {"TFatalErrorForm", LoadForm<formlib::TFatalErrorForm>, "FatalErrNo"},
      {"TWelcomeForm", LoadForm<formlib::TWelcomeForm>, "ProductLabel"},
      {"TLibraryForm", LoadForm<formlib::TLibraryForm>, "HTTPClient"},
      {"THttpProgressForm", LoadForm<formlib::THttpProgressForm>, "ProgressBar"},
      {"TInternetMessageForm", LoadForm<formlib::TInternetMessageForm>, "CharTimer"},
      {"TWWWConnectForm", LoadForm<formlib::TWWWConnectForm>, "ConnectLabel"},
  };
  gui::App().Initialize();
  image::RegisterControls();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " without " + c.control);
    const std::string shipped = FormResource(c.form);
    // The trailing ':' keeps a control name from matching the start of a longer one, e.g. "Timer1"
    // would otherwise also match "Timer10".
    const std::string declaration = std::string("object ") + c.control + ":";
    const size_t at = shipped.find(declaration);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NO_THROW(c.load(shipped));
    std::string renamed = shipped;
    // Inserts just before the ':', turning "object CopyPanel:" into "object CopyPanelRenamed:".
    // Only the first declaration is renamed.
    renamed.insert(at + declaration.size() - 1, "Renamed");
    try {
      c.load(renamed);
      ADD_FAILURE() << "loaded";
    } catch (const gui::EFormError& e) {
      // The error text must name the missing control in single quotes. Exceptions of any other
      // type leave the test and fail it.
      EXPECT_NE(std::string(e.what()).find(std::string("'") + c.control + "'"), std::string::npos) << e.what();
    }
    // The shipped and renamed forms both stay registered until here; TRForm is cleared because
    // loading a TTRForm may set it.
    gui::App().Reset();
    TRForm = nullptr;
  }
}

}  // namespace
}  // namespace copier
