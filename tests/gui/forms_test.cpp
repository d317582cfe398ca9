// Forms built from form resources, their controls driven by the messages a
// user's actions cause, the modal hook and the application's loops.
#include "tests/gui/test_support.h"

#include <commctrl.h>

#include <map>
#include <optional>
#include <stdexcept>

namespace {

// Test form whose handlers are bound by name from its form resource; each handler counts its calls
// in calls, except CopySizeClick, which records the radio group's index at each click, and
// throwOnCopy makes the copy handler throw.
class TGuiTestForm : public gui::Form {
 public:
  // The class name passed to Form must match the class of the root object; CreateForm<TDialogForm>
  // failing at the end of the load-error test shows it also selects the resource.
  TGuiTestForm() : Form("TGuiTestForm") {}
  std::map<std::string, int> calls;
  std::vector<int> sizeIndexes;
  bool throwOnCopy = false;

  // operator[] inserts 0 for a name not yet seen, so counts of handlers that never ran read as 0.
  void Record(const char* what) { ++calls[what]; }
  void FormCreate(gui::Object*) { Record("FormCreate"); }
  void FormShow(gui::Object*) { Record("FormShow"); }
  void CopyPanelClick(gui::Object*) { Record("CopyPanelClick"); }
  void CopyBitBtnClick(gui::Object*) {
    Record("CopyBitBtnClick");
    if (throwOnCopy) throw gui::Exception("the copy went wrong");
  }
  void ColourModeClick(gui::Object*) { Record("ColourModeClick"); }
  void CopiesChange(gui::Object*) { Record("CopiesChange"); }
  void CopySizeClick(gui::Object* sender) {
    // The sender is the radio group that changed; its index is read at the time of the event.
    sizeIndexes.push_back(static_cast<gui::RadioGroup*>(sender)->ItemIndex());
  }
  void ContrastChange(gui::Object*) { Record("ContrastChange"); }
  void CollateClick(gui::Object*) { Record("CollateClick"); }
  void LogoImageDblClick(gui::Object*) { Record("LogoImageDblClick"); }
  void Timer1Timer(gui::Object*) { Record("Timer1Timer"); }
  void ExitClick(gui::Object*) { Record("ExitClick"); }

 protected:
  // Maps the handler names used in OnXxx properties to members; a name the form text uses but this
  // table lacks fails the load with "no handler".
  void BindHandlers(gui::HandlerTable& t) override {
    t.Add("FormCreate", this, &TGuiTestForm::FormCreate);
    t.Add("FormShow", this, &TGuiTestForm::FormShow);
    t.Add("CopyPanelClick", this, &TGuiTestForm::CopyPanelClick);
    t.Add("CopyBitBtnClick", this, &TGuiTestForm::CopyBitBtnClick);
    t.Add("ColourModeClick", this, &TGuiTestForm::ColourModeClick);
    t.Add("CopiesChange", this, &TGuiTestForm::CopiesChange);
    t.Add("CopySizeClick", this, &TGuiTestForm::CopySizeClick);
    t.Add("ContrastChange", this, &TGuiTestForm::ContrastChange);
    t.Add("CollateClick", this, &TGuiTestForm::CollateClick);
    t.Add("LogoImageDblClick", this, &TGuiTestForm::LogoImageDblClick);
    t.Add("Timer1Timer", this, &TGuiTestForm::Timer1Timer);
    t.Add("ExitClick", this, &TGuiTestForm::ExitClick);
  }
};

// A small dialog built from text.
class TDialogForm : public gui::Form {
 public:
  TDialogForm() : Form("TDialogForm") {}
  int okClicks = 0;
  // Closes without setting a modal result, so ShowModal ends with mrCancel after this handler.
  void OKButtonClick(gui::Object*) {
    ++okClicks;
    Close();
  }
  // Asks the application to end; a modal loop that sees this returns at once.
  void TerminateClick(gui::Object*) { gui::App().Terminate(); }

 protected:
  void BindHandlers(gui::HandlerTable& t) override {
    t.Add("OKButtonClick", this, &TDialogForm::OKButtonClick);
    t.Add("TerminateClick", this, &TDialogForm::TerminateClick);
  }
};

// OKButton closes through its handler, YesButton ends a modal showing by its ModalResult alone,
// and TerminateButton ends the application.
const char kDialogForm[] = R"(
object DialogForm: TDialogForm
  BorderStyle = bsDialog
  Caption = 'Notice'
  ClientWidth = 200
  ClientHeight = 100
  object MessageLabel: TLabel
    Left = 8
    Top = 8
    Caption = 'Paper is out'
  end
  object OKButton: TBitBtn
    Left = 60
    Top = 60
    Caption = 'OK'
    OnClick = OKButtonClick
  end
  object YesButton: TBitBtn
    Left = 140
    Top = 60
    Caption = 'Yes'
    ModalResult = mrYes
  end
  object TerminateButton: TBitBtn
    Left = 8
    Top = 60
    Caption = 'End'
    OnClick = TerminateClick
  end
end
)";

// Each test starts with the resource-built TGuiTestForm, which becomes the main form because it is
// created first.
class FormTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    gui::App().CreateForm(&form);
    ASSERT_NE(form, nullptr);
  }
  // Typed lookup by component name; it throws EFormError for a missing name or a component of
  // another class.
  template <class T>
  T* Get(const char* name) {
    return form->Find<T>(name);
  }
  TGuiTestForm* form = nullptr;
};

TEST_F(FormTest, ResourceBuildsTheFormWithItsLayoutAndProperties) {
  EXPECT_EQ(gui::App().MainForm(), form);
  // FormCreate runs once during CreateForm, before any Show.
  EXPECT_EQ(form->calls["FormCreate"], 1);
  EXPECT_EQ(form->Caption(), "Gui test");
  EXPECT_EQ(form->ClientWidth(), 455);
  EXPECT_EQ(form->ClientHeight(), 386);
  EXPECT_FALSE(form->Visible());

  form->Show();
  EXPECT_EQ(form->calls["FormShow"], 1);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  RECT work, r;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(form->Handle(), &r);
  // Centred on the work area: the left and right gaps, and the top and bottom gaps, may differ by
  // one pixel when the spare space is odd.
  EXPECT_NEAR(r.left - work.left, work.right - r.right, 1) << "centred on the screen";
  EXPECT_NEAR(r.top - work.top, work.bottom - r.bottom, 1);
  form->Show();
  EXPECT_EQ(form->calls["FormShow"], 1) << "OnShow only when it becomes visible";

  auto* copyPanel = Get<gui::Panel>("CopyPanel");
  EXPECT_EQ(copyPanel->GetColor(), gui::clYellow);
  // The button's window is a child of the panel's window, and its Left of 8 is relative to the
  // panel.
  EXPECT_EQ(GetParent(Get<gui::BitBtn>("CopyBitBtn")->Handle()), copyPanel->Handle());
  EXPECT_EQ(Get<gui::BitBtn>("CopyBitBtn")->Left(), 8);
  EXPECT_EQ(form->DefaultButton(), Get<gui::BitBtn>("CopyBitBtn"));
  EXPECT_EQ(form->CancelButton(), Get<gui::BitBtn>("ExitBitBtn"));

  // Fonts: a control inherits what it does not set itself.
  EXPECT_EQ(Get<gui::Label>("MessageLabel")->GetFont().name, "Arial");
  EXPECT_EQ(Get<gui::Label>("MessageLabel")->GetFont().size, 14);
  EXPECT_EQ(Get<gui::Label>("WrapLabel")->GetFont().size, 10);
  EXPECT_EQ(Get<gui::SpinEdit>("PrintCopiesSpinEdit")->GetFont().height, -47);
  // A label inherits the colour of its parent.
  EXPECT_EQ(Get<gui::Label>("MessageLabel")->GetColor(), gui::clWhite);

  EXPECT_EQ(Get<gui::Memo>("InfoMemo")->Lines(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Get<gui::Edit>("NumberEdit")->Text(), "1");
  EXPECT_EQ(Get<gui::ProgressBar>("JobProgress")->Position(), 3);
  // The position is also set on the native progress control, as PBM_GETPOS reads back 3.
  EXPECT_EQ(SendMessageW(Get<gui::ProgressBar>("JobProgress")->Handle(), PBM_GETPOS, 0, 0), 3);
  EXPECT_EQ(Get<gui::Image>("LogoImage")->Picture().Width(), 4);
  EXPECT_EQ(Get<gui::Gauge>("ContrastGauge")->PercentDone(), 50);

  // Hints become tooltips: the panel, the image (ShowHint inherited from the form).
  EXPECT_EQ(SendMessageW(form->ToolTip(), TTM_GETTOOLCOUNT, 0, 0), 2);

  // Typed lookup refuses a missing name and the wrong class.
  EXPECT_THROW(Get<gui::Panel>("NoSuchPanel"), gui::EFormError);
  EXPECT_THROW(Get<gui::Panel>("CopyBitBtn"), gui::EFormError);
  // FindComponent matches names without case.
  EXPECT_EQ(form->FindComponent("copypanel"), copyPanel);
}

TEST_F(FormTest, UserActionsFireTheBoundHandlers) {
  form->Show();
  SendMessageW(Get<gui::BitBtn>("CopyBitBtn")->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(form->calls["CopyBitBtnClick"], 1);

  HWND panel = Get<gui::Panel>("CopyPanel")->Handle();
  // A press and a release within the panel make one click.
  SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(form->calls["CopyPanelClick"], 1);
  // Pressed on the panel, released outside it: no click.
  SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
  EXPECT_EQ(form->calls["CopyPanelClick"], 1);

  gui::SimulateDblClick(*Get<gui::Image>("LogoImage"));
  EXPECT_EQ(form->calls["LogoImageDblClick"], 1);

  auto* collate = Get<gui::CheckBox>("CollateCheckBox");
  SendMessageW(collate->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(collate->Checked());
  // The first SetChecked(false) changes the state and fires OnClick; the second changes nothing
  // and fires nothing.
  collate->SetChecked(false);
  collate->SetChecked(false);
  EXPECT_EQ(form->calls["CollateClick"], 2) << "one click by the user, one change in code";

  // The timer is disabled at design: ticks do nothing until it is enabled.
  auto* timer = form->Find<gui::Timer>("Timer1");
  gui::SimulateTick(*timer);
  EXPECT_EQ(form->calls["Timer1Timer"], 0);
  timer->SetInterval(10);
  timer->SetEnabled(true);
  // At most 500 rounds with a 5 ms sleep, so about 2.5 s before giving up.
  for (int i = 0; i < 500 && form->calls["Timer1Timer"] < 2; ++i) {
    gui::App().ProcessMessages();
    Sleep(5);
  }
  EXPECT_GE(form->calls["Timer1Timer"], 2) << "real timer ticks arrive through the message loop";
  timer->SetEnabled(false);

  // Enter in the form clicks the default button.
  Get<gui::Edit>("NumberEdit")->SetFocus();
  // Return is dispatched through the application rather than sent to the edit's window, and it
  // ends in a second click of the copy button, the form's default.
  MSG msg{Get<gui::Edit>("NumberEdit")->Handle(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  gui::App().DispatchOne(msg);
  EXPECT_EQ(form->calls["CopyBitBtnClick"], 2);
}

TEST_F(FormTest, SpeedButtonsKeepOneDownPerGroup) {
  auto* bw = Get<gui::SpeedButton>("BWButton");
  auto* grey = Get<gui::SpeedButton>("GreyButton");
  auto* colour = Get<gui::SpeedButton>("ColourButton");
  auto* printer = Get<gui::SpeedButton>("PrinterButton");
  auto* fax = Get<gui::SpeedButton>("FaxButton");
  // downs shows the colour group (B, G, C), then the output group (P, F), with a letter where the
  // button is down; the resource starts with B and P down.
  auto downs = [&] {
    return std::string() + (bw->Down() ? "B" : "-") + (grey->Down() ? "G" : "-") + (colour->Down() ? "C" : "-") +
           "/" + (printer->Down() ? "P" : "-") + (fax->Down() ? "F" : "-");
  };
  EXPECT_EQ(downs(), "B--/P-");
  gui::SimulateClick(*grey);
  EXPECT_EQ(downs(), "-G-/P-");
  gui::SimulateClick(*grey);  // a down button of a group without AllowAllUp stays down
  EXPECT_EQ(downs(), "-G-/P-");
  // Both clicks on the grey button ran the handler, even the second one that left the group as it
  // was.
  EXPECT_EQ(form->calls["ColourModeClick"], 2);
  grey->SetDown(false);  // not even in code
  EXPECT_EQ(downs(), "-G-/P-");
  colour->SetDown(true);
  EXPECT_EQ(downs(), "--C/P-");
  gui::SimulateClick(*fax);  // the other group is on its own
  EXPECT_EQ(downs(), "--C/-F");
  gui::SimulateClick(*fax);  // AllowAllUp: a click raises the down one
  EXPECT_EQ(downs(), "--C/--");
}

// Trace of sizeIndexes: the user's click gives 1, SetItemIndex(2) gives 2, the repeated 2 and the
// click on the already checked button give nothing, and 7 gives -1.
TEST_F(FormTest, RadioGroupClickFiresOnEveryIndexChange) {
  auto* group = Get<gui::RadioGroup>("CopySizeRadioGroup");
  EXPECT_EQ(group->ItemIndex(), -1);
  SendMessageW(group->ButtonHandle(1), BM_CLICK, 0, 0);  // the user picks A5
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_EQ(SendMessageW(group->ButtonHandle(1), BM_GETCHECK, 0, 0), BST_CHECKED);
  group->SetItemIndex(2);  // code picks Letter
  EXPECT_EQ(SendMessageW(group->ButtonHandle(1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  group->SetItemIndex(2);  // no change, no click
  SendMessageW(group->ButtonHandle(2), BM_CLICK, 0, 0);
  group->SetItemIndex(7);  // out of range selects none
  EXPECT_EQ(form->sizeIndexes, (std::vector<int>{1, 2, -1}));
  form->sizeIndexes.clear();
  group->SetItemIndex(2);
  // Shrinking the items clamps the index to the last remaining item: 2 becomes 1 with two items,
  // then 0 with one, and the dropped buttons' handles become null.
  group->SetItems({"A3", "B4"});
  EXPECT_EQ(group->Items().size(), 2u);
  EXPECT_EQ(group->ItemIndex(), 1) << "kept at the last item";
  EXPECT_EQ(SendMessageW(group->ButtonHandle(1), BM_GETCHECK, 0, 0), BST_CHECKED);
  group->SetItems({"A3"});
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_NE(group->ButtonHandle(0), nullptr);
  EXPECT_EQ(group->ButtonHandle(1), nullptr);
  EXPECT_EQ(form->sizeIndexes, (std::vector<int>{2})) << "changing the items never clicks";
}

TEST_F(FormTest, SpinEditKeepsItsValueInRange) {
  auto* spin = Get<gui::SpinEdit>("PrintCopiesSpinEdit");
  EXPECT_EQ(spin->Value(), 1);
  // EM_GETLIMITTEXT reads a limit of two characters, enough for 1 to 99.
  EXPECT_EQ(SendMessageW(spin->EditHandle(), EM_GETLIMITTEXT, 0, 0), 2);
  // Values below MinValue 1, text that is no number, empty text and a negative number all end at
  // 1.
  struct Case {
    const char* typed;
    int value;
  } typed[] = {{"42", 42}, {"0", 1}, {"99", 99}, {"abc", 1}, {"", 1}, {"-5", 1}};
  for (const auto& c : typed) {
    gui::SimulateTyping(spin->EditHandle(), c.typed);
    EXPECT_EQ(spin->Value(), c.value) << "typed '" << c.typed << "'";
  }
  EXPECT_GE(form->calls["CopiesChange"], 4);
  // SetValue clamps into 1..99 on both sides.
  spin->SetValue(150);
  EXPECT_EQ(spin->Value(), 99);
  spin->SetValue(-3);
  EXPECT_EQ(spin->Value(), 1);
  // The arrows step within the range.
  spin->SetValue(98);
  // A UDN_DELTAPOS with iDelta -1 moves the value up here; three steps from 98 stop at MaxValue
  // 99.
  NMUPDOWN up{};
  up.hdr.hwndFrom = FindWindowExW(spin->Handle(), nullptr, UPDOWN_CLASSW, nullptr);
  up.hdr.code = UDN_DELTAPOS;
  up.iDelta = -1;
  for (int i = 0; i < 3; ++i) SendMessageW(spin->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&up));
  EXPECT_EQ(spin->Value(), 99);
  // Min equal to Max: no limits.
  spin->SetMinValue(0);
  spin->SetMaxValue(0);
  spin->SetValue(-500);
  EXPECT_EQ(spin->Value(), -500);
}

// Keys typed into the box, as the keyboard delivers them to its edit.
void SendKeys(HWND edit, const std::wstring& chars) {
  // Each character goes as WM_CHAR with a repeat count of 1 in lParam, as the keyboard would
  // deliver it.
  for (wchar_t c : chars) SendMessageW(edit, WM_CHAR, c, 1);
}

TEST_F(FormTest, SpinEditTakesOnlyTheCharactersOfANumber) {
  auto* spin = Get<gui::SpinEdit>("PrintCopiesSpinEdit");
  // The length limit is lifted, so results of three characters such as 153 are not cut to two.
  spin->SetMaxLength(0);
  struct Case {
    int min, max;
    const wchar_t* typed;
    const char* shown;
  } cases[] = {
      {1, 99, L"4a2", "42"},
      {1, 99, L"-7", "7"},         // no minus sign while the range has no negatives
      {1, 99, L"1.5e+3 x", "153"},
      {-500, 500, L"-5x0", "-50"},
      {-500, 500, L"12\b3", "13"},  // Backspace still edits
      {0, 0, L"-8", "-8"},         // no limits: negatives too
  };
  // Traces: "4a2" drops the letter; "1.5e+3 x" keeps only the digits 1, 5 and 3; with negatives in
  // range, "-5x0" keeps the minus and gives -50; "12\b3" types 12, Backspace removes the 2, and 3
  // gives 13.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typed));
    spin->SetMinValue(c.min);
    spin->SetMaxValue(c.max);
    // The edit is emptied directly, so each case types into a blank box.
    SetWindowTextW(spin->EditHandle(), L"");
    SendKeys(spin->EditHandle(), c.typed);
    char text[32] = {};
    GetWindowTextA(spin->EditHandle(), text, sizeof text);
    EXPECT_STREQ(text, c.shown);
  }
}

// Case "abc": the text reads as the fallback, which is MinValue 1 because no fallback is set, and
// Up adds 1 to give 2. With increment 5: 10 goes up to 15, then down twice to 5. Left and Right do
// not step.
TEST_F(FormTest, SpinEditStepsWithTheUpAndDownKeys) {
  auto* spin = Get<gui::SpinEdit>("PrintCopiesSpinEdit");
  struct Case {
    const char* text;
    int increment;
    std::vector<WPARAM> keys;
    int value;
  } cases[] = {
      {"5", 1, {VK_UP}, 6},
      {"5", 1, {VK_DOWN, VK_DOWN}, 3},
      {"97", 1, {VK_UP, VK_UP, VK_UP}, 99},  // never past MaxValue
      {"2", 1, {VK_DOWN, VK_DOWN}, 1},       // nor below MinValue
      {"10", 5, {VK_UP, VK_DOWN, VK_DOWN}, 5},
      {"abc", 1, {VK_UP}, 2},                // a text that is no number reads as the fallback
      {"7", 1, {VK_LEFT, VK_RIGHT}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    spin->SetIncrement(c.increment);
    // lParam 0xC0000001 on WM_KEYUP sets the previous-state and transition bits with a repeat
    // count of 1, as a real key release carries.
    gui::SimulateTyping(spin->EditHandle(), c.text);
    for (WPARAM key : c.keys) {
      SendMessageW(spin->EditHandle(), WM_KEYDOWN, key, 1);
      SendMessageW(spin->EditHandle(), WM_KEYUP, key, 0xC0000001);
    }
    EXPECT_EQ(spin->Value(), c.value);
  }
  // A read-only box ignores the Up key, while SetValue still sets it.
  spin->SetReadOnly(true);
  spin->SetValue(5);
  SendMessageW(spin->EditHandle(), WM_KEYDOWN, VK_UP, 1);
  EXPECT_EQ(spin->Value(), 5) << "a read-only box keeps its value";
}

// Leaving the box shows the value its text reads as.
TEST_F(FormTest, SpinEditShowsTheValueOfItsTextWhenLeft) {
  // The first four rows run before any fallback is set, so text that reads as no number shows
  // MinValue. 123 clamps to 99, and 9999999999, past int range, shows the fallback of 100.
  auto* spin = Get<gui::SpinEdit>("PrintCopiesSpinEdit");
  spin->SetMaxLength(0);
  struct Case {
    int min, max;
    std::optional<int> fallback;
    const char* text;
    const char* shown;
  } cases[] = {
      {1, 99, {}, "abc", "1"},       // MinValue until a fallback is set
      {1, 99, {}, "", "1"},
      {1, 99, {}, "0", "1"},
      {1, 99, {}, "123", "99"},
      {-500, 500, 100, "abc", "100"},
      {-500, 500, 100, "-", "100"},
      {-500, 500, 100, "", "100"},
      {-500, 500, 100, "-50", "-50"},
      {-500, 500, 100, "9999999999", "100"},
      {-500, 500, 900, "x", "500"},  // the fallback is kept in range too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    spin->SetMinValue(c.min);
    spin->SetMaxValue(c.max);
    if (c.fallback) spin->SetFallbackValue(*c.fallback);
    gui::SimulateTyping(spin->EditHandle(), c.text);
    // WM_KILLFOCUS is sent straight to the edit, as when focus moves elsewhere.
    SendMessageW(spin->EditHandle(), WM_KILLFOCUS, 0, 0);
    char text[32] = {};
    GetWindowTextA(spin->EditHandle(), text, sizeof text);
    EXPECT_STREQ(text, c.shown);
  }
}

TEST_F(FormTest, ScrollBarReportsPositionChanges) {
  auto* bar = Get<gui::ScrollBar>("ContrastScrollBar");
  EXPECT_EQ(bar->Position(), 50);
  HWND parent = GetParent(bar->Handle());
  // Scroll bar controls report to their parent with WM_HSCROLL and their own handle in lParam; one
  // line step moves from 50 to 51, both in the object and in the native control.
  SendMessageW(parent, WM_HSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar->Handle()));
  EXPECT_EQ(bar->Position(), 51);
  EXPECT_EQ(GetScrollPos(bar->Handle(), SB_CTL), 51);
  bar->SetPosition(500);
  EXPECT_EQ(bar->Position(), 100);
  bar->SetPosition(100);
  // Two events: the line step to 51 and the clamped move to 100; setting 100 again changes
  // nothing.
  EXPECT_EQ(form->calls["ContrastChange"], 2);
  auto* gauge = Get<gui::Gauge>("ContrastGauge");
  // The gauge clamps 120 to 100.
  gauge->SetProgress(120);
  EXPECT_EQ(gauge->Progress(), 100);
}

TEST_F(FormTest, LabelsFitTheirText) {
  auto* label = Get<gui::Label>("MessageLabel");
  int shortWidth = label->Width();
  label->SetCaption("A much longer message than before");
  EXPECT_GT(label->Width(), shortWidth);
  auto* wrap = Get<gui::Label>("WrapLabel");
  wrap->SetAutoSize(true);
  EXPECT_EQ(wrap->Width(), 60) << "a wrapping label keeps its width";
  EXPECT_GT(wrap->Height(), 40) << "and grows downwards";
}

TEST_F(FormTest, AnExceptionInAHandlerIsShownAndTheLoopGoesOn) {
  std::vector<std::string> boxes;
  // The hook stands in for the error box, recording its text and checking that it carries the
  // error icon.
  gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
    EXPECT_EQ(d.Kind(), gui::ModalKind::MessageBox);
    EXPECT_EQ(d.Flags() & MB_ICONMASK, unsigned(MB_ICONERROR));
    boxes.push_back(d.TextOf("Text"));
  });
  form->throwOnCopy = true;
  HWND button = Get<gui::BitBtn>("CopyBitBtn")->Handle();
  // Sent, so the handler runs and throws inside this call; the exception is shown as a box instead
  // of leaving SendMessageW.
  SendMessageW(button, BM_CLICK, 0, 0);
  form->throwOnCopy = false;
  // Posted with the flag cleared, so the second click runs through ProcessMessages without error:
  // one box, two calls.
  PostMessageW(button, BM_CLICK, 0, 0);
  gui::App().ProcessMessages();
  EXPECT_EQ(boxes, std::vector<std::string>{"the copy went wrong"});
  EXPECT_EQ(form->calls["CopyBitBtnClick"], 2);
}

TEST_F(FormTest, ClosingTheMainFormEndsRun) {
  // WM_CLOSE waits in the queue, so Run shows the main form, handles the close and returns.
  PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  gui::App().Run();  // shows the main form, returns once it closes
  EXPECT_EQ(form->calls["FormShow"], 1);
  EXPECT_TRUE(gui::App().Terminated());
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(gui::App().Forms().size(), 1u) << "the application still owns the closed form";
}

TEST_F(FormTest, WorkPutOffUntilTheMainFormShowsRunsOnceBeforeAnyMessage) {
  HWND button = Get<gui::BitBtn>("CopyBitBtn")->Handle();
  PostMessageW(button, BM_CLICK, 0, 0);  // the user clicked while the program started
  PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  std::vector<std::string> steps;
  // Work queued before Run: the first step sees the form shown and OnShow fired, but the posted
  // click not yet handled; the steps run in the order they were queued.
  gui::App().AfterMainFormShown([&] {
    steps.push_back("first: shown " + std::to_string(form->Visible()) + ", shows " +
                    std::to_string(form->calls["FormShow"]) + ", clicks " +
                    std::to_string(form->calls["CopyBitBtnClick"]));
  });
  gui::App().AfterMainFormShown([&] { steps.push_back("second"); });
  EXPECT_TRUE(steps.empty()) << "nothing before the main form shows";
  gui::App().Run();
  EXPECT_EQ(steps, (std::vector<std::string>{"first: shown 1, shows 1, clicks 0", "second"}));
  EXPECT_EQ(form->calls["CopyBitBtnClick"], 1) << "the waiting click is handled after the work";
  // Calling DoShownWork again finds the queue already emptied.
  gui::App().DoShownWork();
  EXPECT_EQ(steps.size(), 2u) << "done once";
}

TEST_F(FormTest, WorkPutOffStopsWhenTheApplicationEnds) {
  std::vector<int> steps;
  gui::App().AfterMainFormShown([&] {
    steps.push_back(1);
    // Terminate inside the first step stops the rest of the queued work and Run itself.
    gui::App().Terminate();
  });
  gui::App().AfterMainFormShown([&] { steps.push_back(2); });
  gui::App().Run();  // ends after the first step
  EXPECT_EQ(steps, std::vector<int>{1});
  EXPECT_TRUE(gui::App().Terminated());
}

// --- modal hook ------------------------------------------------------------------

TEST_F(FormTest, ModalHookSeesAndClosesShowModal) {
  TDialogForm* dialog = nullptr;
  // Built from the kDialogForm text rather than a resource; the pointer is filled in only when the
  // load succeeds.
  gui::App().CreateFormFromText(kDialogForm, &dialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gui::App().MainForm(), form) << "only the first form is the main form";

  std::vector<std::string> seen;
  {
    // The hook runs while the dialog is showing modally and the main form is disabled; Click
    // presses a named control, here the OK button whose handler closes the dialog.
    gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
      EXPECT_EQ(d.Kind(), gui::ModalKind::Form);
      EXPECT_EQ(d.GetForm(), dialog);
      EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
      EXPECT_FALSE(IsWindowEnabled(form->Handle())) << "the other forms wait";
      seen.push_back(d.Caption() + "|" + d.TextOf("MessageLabel"));
      d.Click("OKButton");
    });
    form->Show();
    EXPECT_EQ(dialog->ShowModal(), gui::mrCancel);  // OK closes without a result: Cancel
    EXPECT_EQ(dialog->okClicks, 1);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  }
  {
    // YesButton has no handler; its ModalResult alone ends the showing with mrYes.
    gui::ScopedModalHook hook([&](gui::ModalDialog& d) { d.Click("YesButton"); });
    EXPECT_EQ(dialog->ShowModal(), gui::mrYes);
  }
  {
    // Close ends the showing with the result it is given.
    gui::ScopedModalHook hook([&](gui::ModalDialog& d) { d.Close(gui::mrOk); });
    EXPECT_EQ(dialog->ShowModal(), gui::mrOk);
  }
  {
    gui::ScopedModalHook hook([&](gui::ModalDialog& d) { seen.push_back("left open"); });
    EXPECT_EQ(dialog->ShowModal(), gui::mrCancel) << "a dialog the hook leaves is closed, never blocks";
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Notice|Paper is out", "left open"}));
  // A Click on a name the dialog lacks throws EFormError out of ShowModal; afterwards the dialog
  // is no longer modal.
  EXPECT_THROW(
      {
        gui::ScopedModalHook hook([&](gui::ModalDialog& d) { d.Click("NoSuchButton"); });
        dialog->ShowModal();
      },
      gui::EFormError);
  EXPECT_FALSE(dialog->Modal());
}

TEST_F(FormTest, ModalHookAnswersMessageBoxes) {
  struct Case {
    unsigned flags;
    const char* click;  // nullptr: the hook does nothing
    int result;
  } cases[] = {
      {MB_OK, nullptr, IDOK},         {MB_OKCANCEL, nullptr, IDCANCEL}, {MB_YESNO, nullptr, IDNO},
      {MB_YESNO, "Yes", IDYES},       {MB_OKCANCEL, "OK", IDOK},        {MB_RETRYCANCEL, "Retry", IDRETRY},
  };
  for (const auto& c : cases) {
    std::string seen;
    // Left alone, each box ends with the answer in its row: OK for MB_OK, Cancel for MB_OKCANCEL
    // and No for MB_YESNO; Click picks a button by its caption.
    gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
      seen = d.Caption() + "|" + d.TextOf("Text");
      EXPECT_EQ(d.Flags(), c.flags);
      if (c.click) d.Click(c.click);
    });
    EXPECT_EQ(gui::MessageBox("Out of paper", "Trevalex", c.flags), c.result) << c.flags << " " << (c.click ? c.click : "");
    EXPECT_EQ(seen, "Trevalex|Out of paper");
  }
  // ShowMessage takes its caption from the application title.
  gui::App().SetTitle("Trevalex 3.5");
  std::string caption;
  gui::ScopedModalHook hook([&](gui::ModalDialog& d) { caption = d.Caption(); });
  gui::ShowMessage("hello");
  EXPECT_EQ(caption, "Trevalex 3.5");
}

TEST_F(FormTest, TerminateEndsModalLoopsNowAndLater) {
  TDialogForm* dialog = nullptr;
  gui::App().CreateFormFromText(kDialogForm, &dialog);
  int shown = 0;
  // KeepOpen leaves the dialog open after the hook returns, so the posted click is handled by the
  // modal loop; its handler calls Terminate, which ends the loop with mrCancel.
  gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
    ++shown;
    d.KeepOpen();
    // The user presses a button whose handler asks the application to end.
    PostMessageW(d.GetForm()->Find<gui::BitBtn>("TerminateButton")->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(dialog->ShowModal(), gui::mrCancel);
  EXPECT_TRUE(gui::App().Terminated());
  EXPECT_EQ(dialog->ShowModal(), gui::mrCancel) << "after Terminate a modal form ends at once";
  EXPECT_EQ(shown, 2) << "each is still seen";
  gui::App().Run();  // returns at once
  EXPECT_FALSE(dialog->Visible());
}

// --- load errors -------------------------------------------------------------------

TEST_F(GuiTest, LoadErrorsNameTheProblemAndDropTheForm) {
  // Each row must fail with a message containing the given words; afterwards the out pointer is
  // null and the application holds no form and no main form, so a failed load leaves nothing
  // behind.
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"unknown class", "object DialogForm: TDialogForm\n object X: TFrobnicator\n end\nend", "unknown class TFrobnicator"},
      {"unknown property", "object DialogForm: TDialogForm\n Colour = clRed\nend", "unknown property Colour"},
      {"unknown control property", "object DialogForm: TDialogForm\n object P: TPanel\n  Checked = True\n end\nend",
       "unknown property Checked of TPanel"},
      {"missing handler", "object DialogForm: TDialogForm\n OnShow = FormShow\nend", "no handler 'FormShow'"},
      {"unknown event", "object DialogForm: TDialogForm\n object P: TPanel\n  OnTimer = OKButtonClick\n end\nend",
       "unknown event OnTimer"},
      {"wrong value kind", "object DialogForm: TDialogForm\n Width = 'wide'\nend", "expected an integer"},
      {"misspelt name", "object DialogForm: TDialogForm\n object P: TPanel\n  Alignment = taCentre\n end\nend",
       "line 3: unknown alignment 'taCentre'"},
      {"duplicate name", "object DialogForm: TDialogForm\n object P: TPanel\n end\n object P: TLabel\n end\nend",
       "a second component named P"},
      {"other form class", "object AboutForm: TAboutForm\nend", "describes TAboutForm"},
      {"missing bitmap", "object DialogForm: TDialogForm\n object I: TImage\n  Picture.Data = 'NOPE'\n end\nend",
       "NOPE"},
      {"syntax", "object DialogForm: TDialogForm\n Width = 5", "missing 'end'"},
  };
  for (const auto& c : cases) {
    // Preset to a non-null sentinel so the test sees the pointer reset to nullptr on failure; it
    // is never dereferenced.
    TDialogForm* dialog = reinterpret_cast<TDialogForm*>(1);
    try {
      gui::App().CreateFormFromText(c.text, &dialog);
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const gui::EFormError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_EQ(dialog, nullptr) << c.name;
    EXPECT_TRUE(gui::App().Forms().empty()) << c.name;
    EXPECT_EQ(gui::App().MainForm(), nullptr) << c.name;
  }
  // A form class whose resource is not in the program.
  EXPECT_THROW(gui::App().CreateForm<TDialogForm>(), gui::EFormError);
}

TEST_F(GuiTest, AlignedControlsFillWhatTheirParentLeaves) {
  TDialogForm* dialog = nullptr;
  gui::App().CreateFormFromText(R"(
object DialogForm: TDialogForm
  ClientWidth = 300
  ClientHeight = 200
  object Top: TPanel
    Align = alTop
    Height = 30
  end
  object Box: TGroupBox
    Align = alClient
    Caption = 'Message'
    object Text: TLabel
      Align = alClient
      WordWrap = True
      Caption = 'fills the box'
    end
  end
end
)",
                                &dialog);
  // Top takes the full client width of 300 at its height of 30; Box fills the remaining 200 - 30 =
  // 170 below it; Text fills the box at 296 wide, 4 pixels narrower than the box's 300.
  auto* top = dialog->Find<gui::Panel>("Top");
  auto* box = dialog->Find<gui::GroupBox>("Box");
  auto* text = dialog->Find<gui::Label>("Text");
  EXPECT_EQ(top->Width(), 300);
  EXPECT_EQ(box->Top(), 30);
  EXPECT_EQ(box->Height(), 170);
  EXPECT_EQ(text->Top(), 15) << "below the group box caption";
  EXPECT_EQ(text->Width(), 296);
  // Changing the client width to 400 aligns the children again: 400 - 4 = 396 for Text.
  dialog->SetClientWidth(400);
  EXPECT_EQ(text->Width(), 396) << "aligned again when the form changes size";
}

// A control another subsystem adds: registered by class name, handling its
// own messages and properties.
class CounterControl : public gui::Control {
 public:
  // The same name as the registration in the tests below, which the form text uses.
  const char* ClassName() const override { return "TCounter"; }
  int userMessages = 0, paints = 0, step = 1;
  bool throwOnPaint = false;
  HDC paintDc = nullptr;
  // Handles Step itself and hands every other name to Control::SetProperty, whose result says
  // whether the name was known.
  bool SetProperty(const std::string& name, const gui::formfile::Value& v) override {
    if (name == "Step") step = v.AsInt();
    else return Control::SetProperty(name, v);
    return true;
  }

 protected:
  // Only message number 1038 is handled: it adds step to the count and sets 7 as the result
  // SendMessageW returns; any other message is reported as not handled.
  bool OnMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) override {
    if (msg != 1038) return false;
    userMessages += step;
    result = 7;
    return true;
  }
  void OnPaint(gui::Canvas& canvas, const RECT& dirty) override {
    ++paints;
    // Keeps the paint DC so the test below can check that it was released.
    paintDc = canvas.Handle();
    if (throwOnPaint) throw gui::Exception("the paint went wrong");
  }
};

TEST_F(GuiTest, OtherSubsystemsRegisterTheirControls) {
  // Registration lets form text name the class TCounter.
  gui::RegisterComponentClass<CounterControl>("TCounter");
  TDialogForm* dialog = nullptr;
  gui::App().CreateFormFromText(
      "object DialogForm: TDialogForm\n object Counter1: TCounter\n  Width = 17\n  Height = 17\n  Step = 3\n  Visible = "
      "False\n end\nend",
      &dialog);
  auto* counter = dialog->Find<CounterControl>("Counter1");
  EXPECT_FALSE(IsWindowVisible(counter->Handle()));
  // With Step 3 from the form text, one message adds 3.
  EXPECT_EQ(SendMessageW(counter->Handle(), 1038, 0, 0), 7);
  EXPECT_EQ(counter->userMessages, 3);
  dialog->Show();
  counter->Show();
  counter->Repaint();
  EXPECT_GE(counter->paints, 1);
}

// A paint handler that throws is shown once and the paint still ends: its
// DC is given back (a second release finds nothing to release) and the
// window is valid again, so it is not asked to paint (and fail) again.
TEST_F(GuiTest, APaintHandlerThatThrowsStillEndsThePaint) {
  gui::RegisterComponentClass<CounterControl>("TCounter");
  TDialogForm* dialog = nullptr;
  gui::App().CreateFormFromText(
      "object DialogForm: TDialogForm\n object Counter1: TCounter\n  Width = 17\n  Height = 17\n end\nend", &dialog);
  auto* counter = dialog->Find<CounterControl>("Counter1");
  dialog->Show();
  // Pending paints are handled before paints is reset, so the count below sees only the forced
  // paint.
  gui::App().ProcessMessages();
  std::vector<std::string> boxes;
  gui::ScopedModalHook hook([&](gui::ModalDialog& d) { boxes.push_back(d.TextOf("Text")); });
  counter->throwOnPaint = true;
  counter->paints = 0;
  ::InvalidateRect(counter->Handle(), nullptr, FALSE);
  // A bounded pump: a paint that is never ended would come back for ever.
  MSG msg;
  for (int i = 0; i < 20 && ::PeekMessageW(&msg, counter->Handle(), 0, 0, PM_REMOVE); ++i) ::DispatchMessageW(&msg);
  EXPECT_EQ(counter->paints, 1);
  EXPECT_EQ(boxes, std::vector<std::string>{"the paint went wrong"});
  // No update region remains, so the window was validated despite the throw.
  EXPECT_FALSE(::GetUpdateRect(counter->Handle(), nullptr, FALSE));
  ASSERT_NE(counter->paintDc, nullptr);
  EXPECT_EQ(::ReleaseDC(counter->Handle(), counter->paintDc), 0) << "the paint's DC was never given back";
}

}  // namespace
