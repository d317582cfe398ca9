// Profile files, the registry, the printer list and bitmap files, against
// the real Windows services of the prefix.
#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <functional>
#include <map>

#include "tests/gui/test_support.h"
#include "tests/lib/pdf_pages.h"

namespace {

using Services = GuiTest;

TEST_F(Services, IniFileReadsAndWritesThroughTheProfileApi) {
  const std::string bare = "GuiTestProfile.ini";
  const std::string inWindows = gui::WindowsFolder() + "\\" + bare;
  // Deleting the file first makes the first read below see no file at all, so only the default can
  // come back.
  std::remove(inWindows.c_str());
  gui::IniFile ini(bare);
  EXPECT_EQ(ini.ReadString("Trevalex3", "BWDpi", "300"), "300") << "no file: the default";
  // Writing creates the file; the bare name given to IniFile is expected to resolve to the Windows
  // folder, not the current directory.
  ini.WriteString("Trevalex3", "BWDpi", "600");
  EXPECT_TRUE(gui::FileExists(inWindows)) << "a bare name lives in the Windows folder";

  // Each text is written and then read back with 99 as the default: surrounding spaces and a hex
  // prefix are accepted (0x1F gives 31), while words, trailing junk, an empty value and a number
  // past the int range all fall back to 99.
  struct Case {
    const char* text;
    int value;
  } numbers[] = {{"600", 600}, {" 42 ", 42}, {"-7", -7}, {"0x1F", 31}, {"twelve", 99}, {"12abc", 99},
                 {"", 99},     {"99999999999", 99}};
  for (const auto& c : numbers) {
    ini.WriteString("Numbers", "N", c.text);
    EXPECT_EQ(ini.ReadInteger("Numbers", "N", 99), c.value) << "'" << c.text << "'";
  }
  // A key never written returns the default passed in, here 150.
  EXPECT_EQ(ini.ReadInteger("Numbers", "Missing", 150), 150);
  // The bool is written with WriteBool but the false value with WriteInteger 0; ReadBool must
  // treat the integer 0 as false, so both writers share one representation.
  ini.WriteBool("Flags", "On", true);
  ini.WriteInteger("Flags", "Off", 0);
  EXPECT_TRUE(ini.ReadBool("Flags", "On", false));
  EXPECT_FALSE(ini.ReadBool("Flags", "Off", true));
  EXPECT_TRUE(ini.ReadBool("Flags", "Missing", true));

  // At 5000 characters the value is far longer than any small read buffer, so a truncated read
  // would show here.
  std::string longText(5000, 'x');
  ini.WriteString("Long", "Text", longText);
  EXPECT_EQ(ini.ReadString("Long", "Text", ""), longText) << "no fixed buffer";

  // ReadSection lists the keys in the order they were written, On before Off.
  EXPECT_EQ(ini.ReadSection("Flags"), (std::vector<std::string>{"On", "Off"}));
  // Key lookup ignores case: "off" finds the key written as "Off".
  EXPECT_TRUE(ini.ValueExists("Flags", "off"));
  EXPECT_TRUE(ini.SectionExists("Trevalex3"));
  ini.EraseSection("Flags");
  EXPECT_FALSE(ini.SectionExists("Flags"));
  std::remove(inWindows.c_str());

  // A file beside the program is named by its full path.
  const std::string beside = gui::ProgramFolder() + "GuiTestBeside.ini";
  { std::ofstream(beside) << "[eng]\r\nCaption.OKButton=Fine\r\n"; }
  // The eng section exists in the file written above, so its value comes back; fra is absent, so
  // the default does.
  EXPECT_EQ(gui::IniFile(beside).ReadString("eng", "Caption.OKButton", "Problem"), "Fine");
  EXPECT_EQ(gui::IniFile(beside).ReadString("fra", "Caption.OKButton", "Problem"), "Problem");
  std::remove(beside.c_str());
}

// The setup object deletes the key before and after the test, apart from reg, so reg's open handle
// never stands in the way of the final delete.
TEST_F(Services, RegistryReadsStringsAndRefusesOtherTypes) {
  const std::string path = "Software\\Orvanell\\GuiTest\\1";
  gui::Registry setup;
  setup.SetRootKey(HKEY_CURRENT_USER);
  setup.DeleteKey(path);
  gui::Registry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // Opening with canCreate false on a deleted key fails rather than creating it.
  EXPECT_FALSE(reg.OpenKey(path, false)) << "not created without canCreate";
  EXPECT_FALSE(reg.OpenKeyReadOnly(path));
  // Reading with no key open yields an empty string instead of throwing.
  EXPECT_EQ(reg.ReadString("Language"), "") << "no open key: empty";
  // The leading backslash is accepted and names the same key, since the read-only open below finds
  // the values written here.
  ASSERT_TRUE(reg.OpenKey("\\" + path, true));
  reg.WriteString("Language", "eng");
  reg.WriteInteger("Count", 3);
  const unsigned char bytes[] = {1, 2, 3};
  reg.WriteBinaryData("State", bytes, sizeof bytes);
  reg.CloseKey();

  ASSERT_TRUE(reg.OpenKeyReadOnly(path));
  EXPECT_EQ(reg.ReadString("Language"), "eng");
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_TRUE(reg.ValueExists("Count"));
  EXPECT_FALSE(reg.ValueExists("Missing"));
  EXPECT_EQ(reg.ReadInteger("Count"), 3);
  EXPECT_EQ(reg.ReadBinaryData("State"), (std::vector<unsigned char>{1, 2, 3}));
  // Count was written as an integer and State as binary data, so ReadString must throw for both,
  // with a message that names the value.
  for (const char* other : {"Count", "State"}) {
    try {
      reg.ReadString(other);
      ADD_FAILURE() << other << " read as a string";
    } catch (const gui::ERegistryException& e) {
      EXPECT_NE(std::string(e.what()).find(other), std::string::npos);
    }
  }
  // A key opened with OpenKeyReadOnly rejects writes by throwing.
  EXPECT_THROW(reg.WriteString("Language", "fra"), gui::ERegistryException) << "opened read-only";
  reg.CloseKey();
  // DeleteKey reports true because the key exists at this point.
  EXPECT_TRUE(setup.DeleteKey(path));
}

// Each list entry has the form "name on port", with the CUPS printers shown through the CUPS port.
TEST_F(Services, PrinterListShowsTheCupsPrinters) {
  auto list = gui::Printer().Printers();
  // find returns the entry's position, or -1 when it is absent, which the ASSERT_GE checks turn
  // into a failure.
  auto find = [&](const std::string& entry) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == entry) return int(i);
    return -1;
  };
  int pdf = find("CopierPDF on CUPS:CopierPDF");
  int fax = find("Fax on CUPS:Fax");
  ASSERT_GE(pdf, 0) << "printers: " << ::testing::PrintToString(list);
  ASSERT_GE(fax, 0);
  EXPECT_EQ(gui::Printer().PrinterIndex(), pdf) << "the default printer is current";
  gui::Printer().SetPrinterIndex(fax);
  EXPECT_EQ(gui::Printer().DeviceName(), "Fax");
  // An index equal to the list size is one past the end; the throw must leave the current printer
  // at fax.
  EXPECT_THROW(gui::Printer().SetPrinterIndex(int(list.size())), gui::EPrinter);
  EXPECT_EQ(gui::Printer().PrinterIndex(), fax);
  // Index -1 falls back to the default printer, CopierPDF.
  gui::Printer().SetPrinterIndex(-1);
  EXPECT_EQ(gui::Printer().PrinterIndex(), pdf);
  // The PDF printer reports 300 dpi, and its default portrait page is taller than wide.
  EXPECT_EQ(gui::Printer().XResolution(), 300);
  EXPECT_GT(gui::Printer().PageHeight(), gui::Printer().PageWidth());
}

// One job on the PDF printer arrives as a PDF named after the title.
TEST_F(Services, PrintJobReachesThePrinter) {
  // The tick count makes the title unique, so the PDF found later belongs to this run and not an
  // earlier one.
  const std::string title = "GuiJob" + std::to_string(GetTickCount());
  auto& printer = gui::Printer();
  printer.SetTitle(title);
  printer.BeginDoc();
  EXPECT_TRUE(printer.Printing());
  // SetPrinterIndex is refused while Printing() is true.
  EXPECT_THROW(printer.SetPrinterIndex(0), gui::EPrinter) << "no change of printer during a job";
  printer.GetCanvas().FillRect(RECT{300, 300, 900, 900}, gui::clBlack);
  printer.NewPage();
  printer.GetCanvas().TextOut(300, 300, "page two");
  // NewPage started the second page, so the count is 2 before EndDoc.
  EXPECT_EQ(printer.PageNumber(), 2);
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  // cups-pdf writes into its Out folder (Z: is the host's root).
  // The file appears before cups-pdf has written it: wait for its content.
  WIN32_FIND_DATAW found{};
  bool seen = false;
  std::wstring pattern = L"Z:\\var\\spool\\cups-pdf\\out\\" + gui::Widen(title) + L"*.pdf";
  // Polls every 100 ms for up to 300 rounds, about 30 seconds, and stops once a matching file
  // exists with a non-zero size.
  for (int i = 0; i < 300 && !(seen && found.nFileSizeLow > 0); ++i) {
    Sleep(100);
    HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    seen = h != INVALID_HANDLE_VALUE;
    if (seen) FindClose(h);
  }
  ASSERT_TRUE(seen) << "no PDF for " << title;
  EXPECT_GT(found.nFileSizeLow, 0u);
  // The file is deleted by the name actually found, since the pattern's wildcard allows text after
  // the title.
  DeleteFileW((L"Z:\\var\\spool\\cups-pdf\\out\\" + std::wstring(found.cFileName)).c_str());
}

TEST_F(Services, PrinterListCanBeReplacedForTests) {
  // Entries have an empty second field, the device; the final argument 1 makes the second entry
  // current.
  gui::Printer().SetPrintersForTesting({{"My fax on LPT1:", ""}, {"Laser on LPT2:", ""}}, 1);
  EXPECT_EQ(gui::Printer().Printers(), (std::vector<std::string>{"My fax on LPT1:", "Laser on LPT2:"}));
  EXPECT_EQ(gui::Printer().PrinterIndex(), 1);
  // Both BeginDoc attempts throw: the first because the current entry has no device, the second
  // because the list is empty.
  EXPECT_THROW(gui::Printer().BeginDoc(), gui::EPrinter) << "an entry without a device cannot print";
  EXPECT_FALSE(gui::Printer().Printing());
  // An empty list leaves no valid entry, so the index becomes -1.
  gui::Printer().SetPrintersForTesting({});
  EXPECT_TRUE(gui::Printer().Printers().empty());
  EXPECT_EQ(gui::Printer().PrinterIndex(), -1);
  EXPECT_THROW(gui::Printer().BeginDoc(), gui::EPrinter);
  // Restores the real list so later tests again see the CUPS printers through the shared printer
  // object.
  gui::Printer().UseSystemPrinters();
  EXPECT_FALSE(gui::Printer().Printers().empty());
}

TEST_F(Services, PrinterSetupGoesThroughTheHook) {
  gui::PrinterSetupDialog dialog;
  std::string shown;
  // The hook stands in for the modal dialog: it reads what would be shown and clicks OK, so
  // Execute returns true without any window.
  gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
    EXPECT_EQ(d.Kind(), gui::ModalKind::PrinterSetup);
    shown = d.TextOf("Printer");
    d.Click("OK");
  });
  EXPECT_TRUE(dialog.Execute());
  // The dialog's Printer field shows the current printer's list entry.
  EXPECT_EQ(shown, gui::Printer().Printers()[gui::Printer().PrinterIndex()]);
}

// The printer set-up as the hook sees it, with one choice made (empty: none).
struct PageChoice {
  const char* name;
  const char* value;
};

// Collects every text the dialog shows as it opens, before the choice is made, then applies the
// choice and ends with the given button; Execute is expected to return true only for OK.
std::map<std::string, std::string> ShowPrinterSetup(PageChoice choice, const char* button) {
  gui::PrinterSetupDialog dialog;
  std::map<std::string, std::string> shown;
  gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
    for (const auto& [name, text] : d.GetTexts()) shown[name] = text;
    // An empty name means no choice is made and the dialog is only read.
    if (*choice.name) d.Choose(choice.name, choice.value);
    d.Click(button);
  });
  EXPECT_EQ(dialog.Execute(), std::string(button) == "OK");
  return shown;
}

// Prints one page on the current printer; the page as the PDF shows it.
testpdf::ShownPage PrintOnePage(const std::string& title) {
  auto& printer = gui::Printer();
  printer.SetTitle(title);
  printer.BeginDoc();
  printer.GetCanvas().TextOut(100, 100, title);
  printer.EndDoc();
  // The PDF is taken by title; when no page is found an empty ShownPage is returned, so the size
  // checks fail instead of indexing past the end.
  const std::vector<testpdf::ShownPage> pages = testpdf::ShownPages(testpdf::TakePdf(title));
  EXPECT_EQ(pages.size(), 1u) << "one page for " << title;
  return pages.empty() ? testpdf::ShownPage{} : pages[0];
}

// What the printer set-up's user chooses stays with the printer: the
// dialog opens with it again, the page size and the printed page follow it.
TEST_F(Services, PrinterSetupKeepsOrientationAndPaper) {
  auto& printer = gui::Printer();
  ASSERT_EQ(printer.DeviceName(), "CopierPDF");
  const int pdf = printer.PrinterIndex();
  // Widths and heights are in points: A4 is 595 by 842 and A5 is 420 by 595, with landscape
  // swapping the two.
  struct Case {
    PageChoice choice;
    const char* button;
    const char* orientation;  // shown when the dialog opens next
    const char* paper;
    double width, height;  // of the printed page, in points
  } cases[] = {
      {{"", ""}, "OK", "Portrait", "A4", 595, 842},
      {{"Orientation", "Landscape"}, "OK", "Landscape", "A4", 842, 595},
      {{"Paper", "A5"}, "OK", "Landscape", "A5", 595, 420},
      {{"Orientation", "Portrait"}, "Cancel", "Landscape", "A5", 595, 420},  // Cancel keeps them
      {{"Orientation", "Portrait"}, "OK", "Portrait", "A5", 420, 595},
  };
  // Opening with Cancel reads the current settings without changing them; at the start these are
  // the printer's defaults.
  std::map<std::string, std::string> shown = ShowPrinterSetup({"", ""}, "Cancel");
  EXPECT_EQ(shown["Printer"], "CopierPDF on CUPS:CopierPDF");
  EXPECT_EQ(shown["Orientation"], "Portrait");
  EXPECT_EQ(shown["Paper"], "A4") << "the printer's default paper";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice.name) + " " + c.choice.value + " " + c.button);
    // Each case first applies its choice, then reopens with Cancel to see what was kept; the
    // cancelled fourth case must leave Landscape A5 in place.
    ShowPrinterSetup(c.choice, c.button);
    shown = ShowPrinterSetup({"", ""}, "Cancel");
    EXPECT_EQ(shown["Orientation"], c.orientation);
    EXPECT_EQ(shown["Paper"], c.paper);
    EXPECT_EQ(printer.PageWidth() > printer.PageHeight(), c.width > c.height);
    // The counter n keeps titles distinct when the tick count has not moved between cases.
    const testpdf::ShownPage page = PrintOnePage("GuiSetup" + std::to_string(GetTickCount()) + "n" + std::to_string(++n));
    // A tolerance of 2 points allows for rounding between printer units and PDF points.
    EXPECT_NEAR(page.width, c.width, 2);
    EXPECT_NEAR(page.height, c.height, 2);
  }
  // Another printer has its own settings; going back finds them kept.
  ASSERT_TRUE(printer.SelectDevice("Fax"));
  // Fax still shows A4, its own default, while CopierPDF keeps the A5 from the last case.
  EXPECT_EQ(ShowPrinterSetup({"", ""}, "Cancel")["Paper"], "A4");
  printer.SetPrinterIndex(pdf);
  EXPECT_EQ(ShowPrinterSetup({"", ""}, "Cancel")["Paper"], "A5");
  // Choices the printer does not have are refused, and change nothing.
  for (PageChoice wrong : {PageChoice{"Paper", "Napkin"}, PageChoice{"Orientation", "Sideways"}}) {
    SCOPED_TRACE(wrong.value);
    gui::PrinterSetupDialog dialog;
    gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
      d.Choose(wrong.name, wrong.value);
      d.Click("OK");
    });
    // An option the printer lacks makes Execute throw, and the paper shown afterwards is still A5.
    EXPECT_THROW(dialog.Execute(), gui::Exception);
    EXPECT_EQ(ShowPrinterSetup({"", ""}, "Cancel")["Paper"], "A5");
  }
}

// The common dialog itself, driven through its window: the orientation and
// paper chosen there reach the printer, and the dialog opens with them.
struct SetupWindow {
  bool landscape = false;
  std::string paper;
};

// While the next Print Setup dialog of this thread is open: Act runs on it
// once, then the dialog is ended with OK (Act returned true) or Cancel.
std::function<bool(HWND)> g_setupAct;
// Counts timer ticks that found no dialog; DriveSetupDialog gives up after 100 of them, about 10
// seconds.
int g_setupTicks = 0;

// The enumeration callback stops at the first visible window of the standard dialog class #32770
// and stores it through out; other windows let enumeration continue.
BOOL CALLBACK FindDialogWindow(HWND h, LPARAM out) {
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(h)) return TRUE;
  *reinterpret_cast<HWND*>(out) = h;
  return FALSE;
}

HWND OpenSetupDialog() {
  HWND found = nullptr;
  // Only windows of the current thread are searched, which is the thread running the modal dialog;
  // the result stays null when none is open.
  EnumThreadWindows(GetCurrentThreadId(), FindDialogWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Runs from the modal dialog's message loop on each WM_TIMER.
void CALLBACK DriveSetupDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = OpenSetupDialog();
  if (!dialog) {
    if (++g_setupTicks > 100) KillTimer(nullptr, timer);  // it never came
    return;
  }
  // The timer is killed before Act runs, so Act runs exactly once even if it pumps messages.
  KillTimer(nullptr, timer);
  const bool ok = g_setupAct(dialog);
  // Sending WM_COMMAND with BN_CLICKED from the OK or Cancel button ends the dialog as a real
  // click would.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(ok ? IDOK : IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, ok ? IDOK : IDCANCEL)));
}

bool RunSetupDialog(std::function<bool(HWND)> act) {
  gui::ScopedModalHook real(nullptr);
  g_setupAct = std::move(act);
  g_setupTicks = 0;
  // The timer must be set before Execute, which blocks until the dialog closes; with no window it
  // posts to this thread's queue, which the dialog's loop dispatches.
  SetTimer(nullptr, 0, 100, DriveSetupDialog);
  gui::PrinterSetupDialog dialog;
  return dialog.Execute();
}

SetupWindow ReadSetupWindow(HWND dialog) {
  SetupWindow w;
  // In the print setup template rad2 is the landscape button and cmb2 the paper size list.
  w.landscape = IsDlgButtonChecked(dialog, rad2) == BST_CHECKED;
  wchar_t paper[64] = {};
  GetDlgItemTextW(dialog, cmb2, paper, 64);
  w.paper = gui::Narrow(paper);
  return w;
}

TEST_F(Services, PrinterSetupWindowOpensWithTheKeptSettings) {
  auto& printer = gui::Printer();
  ASSERT_EQ(printer.DeviceName(), "CopierPDF");
  SetupWindow before;
  EXPECT_TRUE(RunSetupDialog([&](HWND dialog) {
    before = ReadSetupWindow(dialog);
    // Setting the check alone does not notify the dialog, so the BN_CLICKED message that follows
    // records the orientation change.
    CheckRadioButton(dialog, rad1, rad2, rad2);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(rad2, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, rad2)));
    // CB_SELECTSTRING with -1 searches the whole list, but it sends no CBN_SELCHANGE, hence the
    // explicit notification next.
    SendDlgItemMessageW(dialog, cmb2, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(L"A5"));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb2, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, cmb2)));
    return true;
  }));
  EXPECT_FALSE(before.landscape);
  EXPECT_EQ(before.paper, "A4");
  SetupWindow after;
  // Returning false ends the dialog with Cancel, so Execute reports false and nothing changes.
  EXPECT_FALSE(RunSetupDialog([&](HWND dialog) {
    after = ReadSetupWindow(dialog);
    return false;
  }));
  EXPECT_TRUE(after.landscape) << "the dialog opens with the orientation chosen before";
  EXPECT_EQ(after.paper, "A5");
  // Landscape A5 prints as 595 by 420 points.
  const testpdf::ShownPage page = PrintOnePage("GuiSetupWindow" + std::to_string(GetTickCount()));
  EXPECT_NEAR(page.width, 595, 2);
  EXPECT_NEAR(page.height, 420, 2);
}

// Bitmap files: good ones load, damaged ones raise EInvalidGraphic and never
// crash.
TEST_F(Services, BitmapFilesAreCheckedBeforeUse) {
  // Builds a 14-byte file header and a 40-byte info header, 54 bytes in all, followed by colors
  // four-byte palette entries; put writes n bytes little-endian.
  auto header = [](int32_t w, int32_t h, uint16_t bpp, uint32_t colors, uint32_t offBits, size_t pixels) {
    std::string d = "BM";
    auto put = [&d](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) d += char((v >> (8 * i)) & 0xFF);
    };
    // The stated file size is 54 plus the palette plus pixels, e.g. 54 + 0 + 16 = 70 for the 2x2
    // 24-bit case.
    put(uint32_t(54 + colors * 4 + pixels), 4);
    put(0, 4);
    put(offBits, 4);
    put(40, 4);
    put(uint32_t(w), 4);
    put(uint32_t(h), 4);
    put(1, 2);
    put(bpp, 2);
    // Compression 0 means uncompressed pixels; 2835 pixels per metre is about 72 dpi.
    put(0, 4);
    put(uint32_t(pixels), 4);
    put(2835, 4);
    put(2835, 4);
    put(colors, 4);
    put(0, 4);
    d += std::string(colors * 4, '\x7f');
    return d;
  };
  // Pixel sizes follow four-byte row padding: a 2-wide 24-bit row is 6 bytes padded to 8, so two
  // rows take 16; a negative height marks a top-down image.
  struct Case {
    const char* name;
    std::string bytes;
    bool good;
  } cases[] = {
      {"24-bit 2x2", header(2, 2, 24, 0, 54, 16) + std::string(16, '\x10'), true},
      {"8-bit top-down", header(4, -2, 8, 256, 54 + 1024, 8) + std::string(8, '\x01'), true},
      {"pixels cut short", header(2, 2, 24, 0, 54, 16) + std::string(10, '\x10'), false},
      {"huge size", header(100000, 100000, 24, 0, 54, 16) + std::string(16, '\x10'), false},
      {"zero width", header(0, 2, 24, 0, 54, 16) + std::string(16, '\x10'), false},
      {"palette past the end", header(2, 2, 8, 256, 54, 0).substr(0, 60), false},
      {"offset past the end", header(2, 2, 24, 0, 1u << 31, 16) + std::string(16, '\x10'), false},
      {"odd bit depth", header(2, 2, 7, 0, 54, 16) + std::string(16, '\x10'), false},
      {"not a bitmap", std::string("GIF89a") + std::string(100, '\0'), false},
      {"empty", std::string(), false},
  };
  // Each case's bytes overwrite the same file before it is loaded.
  const std::string path = gui::ProgramFolder() + "GuiTestPicture.bmp";
  for (const auto& c : cases) {
    { std::ofstream(path, std::ios::binary) << c.bytes; }
    gui::Bitmap bmp;
    if (c.good) {
      EXPECT_NO_THROW(bmp.LoadFromFile(path)) << c.name;
      EXPECT_EQ(bmp.Width() > 0, true) << c.name;
    } else {
      EXPECT_THROW(bmp.LoadFromFile(path), gui::EInvalidGraphic) << c.name;
      // A failed load into a fresh bitmap leaves it empty.
      EXPECT_TRUE(bmp.Empty()) << c.name;
    }
  }
  // A failed load keeps the picture held before.
  gui::Bitmap kept;
  { std::ofstream(path, std::ios::binary) << cases[0].bytes; }
  // kept now holds the valid 2x2 picture.
  kept.LoadFromFile(path);
  { std::ofstream(path, std::ios::binary) << cases[2].bytes; }
  // The cut-short file fails to load, yet the 2-pixel width shows the earlier picture survives.
  EXPECT_THROW(kept.LoadFromFile(path), gui::EInvalidGraphic);
  EXPECT_EQ(kept.Width(), 2);
  std::remove(path.c_str());
  // A missing file is reported as EInvalidGraphic too, again leaving the earlier picture in place.
  EXPECT_THROW(kept.LoadFromFile(path), gui::EInvalidGraphic);
  EXPECT_EQ(kept.Width(), 2);
}

}  // namespace
