// Copy jobs under Wine from the Copy button to the printed sheets: the
// virtual scanner delivers the pages through TolkTW32, the CUPS PDF
// printers receive the copies.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "copier/capsform.h"
#include "tests/copier/forget_forms.h"
#include "copier/copyjob.h"
#include "copier/millimetres.h"
#include "copier/spintext.h"
#include "copier/forms.h"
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
#include "gui/gauge.h"
#include "gui/label.h"
#include "gui/radiogroup.h"
#include "gui/panel.h"
#include "gui/paths.h"
#include "gui/printer.h"
#include "gui/simulate.h"
#include "gui/speedbutton.h"
#include "gui/spinedit.h"
#include "image/multiimage.h"
#include "tests/lib/pdf_pages.h"
#include "win/files.h"
#include "win/handles.h"

namespace copier {
namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so callers
// treat "missing" and "empty" alike.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The virtual scanner's profile; installs the freshly built data source.
void WriteProfile(const std::string& text) {
  // The data source is copied into the Windows folder's twain_32 directory under the name sane.ds,
  // which replaces whatever source an earlier test installed. CreateDirectoryA fails harmlessly
  // when the folder already exists.
  CreateDirectoryA(win::WindowsFile("twain_32").c_str(), nullptr);
  CopyFileA("VirtualScanner.ds", win::WindowsFile("twain_32\\sane.ds").c_str(), FALSE);
  const std::string path = win::WindowsFile("VirtualScanner.ini");
  // The old profile is deleted first, so an empty Text leaves no profile at all and the scanner
  // runs on its own defaults.
  DeleteFileA(path.c_str());
  if (!text.empty()) std::ofstream(path, std::ios::binary) << text;
  // Passing null for section, key and value makes Windows flush its cached copy of the profile, so
  // the scanner reads the file just written rather than a cached earlier one.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, "VirtualScanner.ini");
}

// Width, height and the two resolution tags of each page of a TIFF.
struct TiffPage {
  // Fields stay zero when the page's directory lacks the tag. Samples starts at 1, the TIFF
  // default for a page without a SamplesPerPixel entry.
  uint32_t width = 0, height = 0;
  uint32_t bitsPerSample = 0, samples = 1, compression = 0;
  double xResolution = 0, yResolution = 0;
};

// Walks the chain of image file directories of a little-endian ("II") TIFF and gives one TiffPage
// per directory. A big-endian or too-short file gives no pages. The walk stops at a zero
// next-directory offset, at an offset past the data, or after 100 pages.
std::vector<TiffPage> ReadTiffPages(const std::string& path) {
  const std::string data = ReadFile(path);
  std::vector<TiffPage> pages;
  if (data.size() < 8 || data.compare(0, 2, "II") != 0) return pages;
  // Little-endian 16-bit read. Any read that would pass the end of the data gives 0, so a
  // truncated file ends the walk instead of reading outside the string.
  auto u16 = [&](size_t at) -> uint32_t {
    return at + 2 <= data.size() ? uint8_t(data[at]) | uint8_t(data[at + 1]) << 8 : 0;
  };
  // A 32-bit value is two 16-bit halves, low half first. It inherits the zero-on-overrun rule from
  // u16.
  auto u32 = [&](size_t at) -> uint32_t { return u16(at) | u16(at + 2) << 16; };
  uint32_t ifd = u32(4);
  while (ifd != 0 && ifd + 2 <= data.size() && pages.size() < 100) {
    TiffPage page;
    // Each directory starts with its entry count. Each entry is 12 bytes: tag (2), type (2), value
    // count (4), and value or offset (4).
    const uint32_t count = u16(ifd);
    for (uint32_t i = 0; i < count; ++i) {
      const size_t entry = ifd + 2 + 12 * i;
      const uint32_t tag = u16(entry), type = u16(entry + 2);
      // Type 3 (SHORT) keeps its value in the first two bytes of the value field. Any other type
      // is read as 32 bits.
      const uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
      const uint32_t values = u32(entry + 4);
      if (tag == 256) page.width = value;
      // With more than two samples, the BitsPerSample values do not fit in the entry. The field
      // then holds an offset, and only the first sample's depth is read from there. For example,
      // an RGB page with three 8-bit samples gives 8.
      if (tag == 258) page.bitsPerSample = values > 2 ? u16(u32(entry + 8)) : value;
      if (tag == 259) page.compression = value;
      if (tag == 277) page.samples = value;
      if (tag == 257) page.height = value;
      // Resolutions are RATIONAL (type 5) values stored at an offset: numerator, then denominator.
      // A zero denominator leaves the resolution at 0 instead of dividing by zero. For example,
      // 300/1 gives 300.
      if ((tag == 282 || tag == 283) && type == 5 && u32(value + 4) != 0) {
        (tag == 282 ? page.xResolution : page.yResolution) = double(u32(value)) / u32(value + 4);
      }
    }
    pages.push_back(page);
    // The next directory's offset follows the last entry, at ifd + 2 + 12 × count.
    ifd = u32(ifd + 2 + 12 * count);
  }
  return pages;
}

// The PDF the printer made of the document Title: its pages (-1: no PDF
// came) and the number of the CUPS job that made it (0: not known).
struct Pdf {
  // -1 is kept apart from 0: 0 means a PDF came but no page tree with a count was found in it.
  int pages = -1;
  int cupsJob = 0;
};

// Waits for the PDF of Title and its content, then deletes it.
Pdf TakePdf(const std::string& title) {
  std::string name;
  // The helper also reports the file name, which is needed below for the CUPS job number.
  const std::string content = testpdf::TakePdf(title, &name);
  Pdf pdf;
  if (content.empty()) return pdf;
  // The page tree's root counts every page.
  pdf.pages = 0;
  // A page tree node may list /Type /Pages before or after its /Count, so either order is matched.
  // The number lands in group 1 or group 2 depending on the order.
  const std::regex count("/Type\\s*/Pages[^>]*?/Count\\s+(\\d+)|/Count\\s+(\\d+)[^>]*?/Type\\s*/Pages");
  for (std::sregex_iterator it(content.begin(), content.end(), count), end; it != end; ++it) {
    const std::string n = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    // Intermediate page tree nodes count only their own subtree, so the largest count found is
    // taken as the root's total.
    pdf.pages = std::max(pdf.pages, std::stoi(n));
  }
  // The PDF printer labels each file with its job: "<title>-job_<n>.pdf".
  std::smatch job;
  // The name must end in "-job_<digits>.pdf". Any other name leaves cupsJob at 0.
  if (std::regex_search(name, job, std::regex("-job_(\\d+)\\.pdf$"))) pdf.cupsJob = std::stoi(job[1].str());
  return pdf;
}

// Only the page count, for tests that do not care which CUPS job printed the copy.
int TakePdfPages(const std::string& title) { return TakePdf(title).pages; }

// Starts a program of the host (a Linux program under Wine) with its
// output going to the file Output.
bool StartHostCommand(std::string commandLine, const std::string& output) {
  // The output file's handle is made inheritable so the child can write its stdout and stderr into
  // it. FILE_SHARE_READ lets the test read the file while the child still has it open, and
  // FILE_SHARE_DELETE lets it be deleted.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  win::FileHandle file(CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                                   CREATE_ALWAYS, 0, nullptr));
  if (!file) return false;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = file.Get();
  startup.hStdError = file.Get();
  PROCESS_INFORMATION started{};
  // CreateProcessA may write into the command-line buffer, which is why the command line is taken
  // by value and passed as a mutable buffer. Handles are inherited (TRUE) so the child gets the
  // output file.
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
    return false;
  }
  // The process and thread handles go into KernelHandle wrappers at once. The program is not
  // waited for, so the function returns while it may still be running.
  win::KernelHandle process(started.hProcess), thread(started.hThread);
  return true;
}

// The CUPS printer that printed job Job, as lpstat lists the completed jobs
// ("Fax-12  user  1024  date"); "" when CUPS does not name it within a while.
// Wine does not follow a host program to its end, so its output is read
// until the job shows up.
std::string CupsPrinterOfJob(int job) {
  // Each attempt starts lpstat afresh, overwrites the listing file, waits half a second and scans
  // what has been written. Twenty attempts give up after roughly ten seconds.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string listing = std::string(temp) + "copyjob_lpstat.txt";
  // The regex is anchored at the line start and demands whitespace after the number. For job 12,
  // "Fax-12  user ..." yields "Fax", while "Fax-123 ..." does not match.
  const std::regex entry("^(\\S+)-" + std::to_string(job) + "\\s");
  std::string printer;
  for (int attempt = 0; attempt < 20 && printer.empty(); ++attempt) {
    // If the host program cannot be started, retrying will not help, so the loop ends with no
    // printer named.
    if (!StartHostCommand("Z:\\usr\\bin\\lpstat -W completed -o", listing)) break;
    Sleep(500);
    std::istringstream lines(ReadFile(listing));
    std::smatch found;
    for (std::string line; printer.empty() && std::getline(lines, line);) {
      if (std::regex_search(line, found, entry)) printer = found[1].str();
    }
  }
  DeleteFileA(listing.c_str());
  return printer;
}

// No PDF for Title within a short while.
bool NoPdf(const std::string& title) {
  // Gives the printer two seconds to produce a file before looking. A PDF arriving later than that
  // is not seen.
  Sleep(2000);
  WIN32_FIND_DATAA found{};
  HANDLE h = FindFirstFileA((testpdf::kOutFolder + title + "*.pdf").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return true;
  FindClose(h);
  // A PDF that did come is deleted, so it is not mistaken for the output of a later case.
  DeleteFileA((testpdf::kOutFolder + std::string(found.cFileName)).c_str());
  return false;
}

class CopyJobTest : public ::testing::Test {
 protected:
  // SetUp builds the program's forms anew. The exit test calls it again mid-test after the program
  // ended.
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The job's own file; a copy of it is kept whenever the picture
    // changes, since the job deletes it at its end.
    tiff_ = std::string(temp) + "Tolk.Tif";
    snapshot_ = std::string(temp) + "copyjob_pages.tif";
    // Leftover files from an earlier test are removed, so every snapshot comes from this test's
    // job.
    DeleteFileA(tiff_.c_str());
    DeleteFileA(snapshot_.c_str());
    gui::App().Initialize();
    gui::Printer().UseSystemPrinters();
    {
      // Every dialog shown during start-up is closed with OK, so start-up runs without anyone at
      // the screen.
      gui::ScopedModalHook hook([](gui::ModalDialog& d) { d.Close(gui::mrOk); });
      StartUp();
      gui::App().DoShownWork();  // what Run does once the main form shows
    }
    ASSERT_NE(TRForm, nullptr);
    // What the scanner probe leaves: a ready copier.
    State().ProbeState = kProbeFinished;
    Main<gui::Panel>("CopyPanel")->SetColor(gui::clLime);
    // The tick count gives each test its own document title. Tests append "x" after each case so
    // that every job's PDF has a name of its own.
    title_ = "CopyJob" + std::to_string(GetTickCount());
    gui::Printer().SetTitle(title_);
    image::TPMultiImage* img = Main<image::TPMultiImage>("PMultiImage1");
    // Every time the image control's picture changes, the temporary TIFF is copied to the
    // snapshot. Page indices are recorded only in the print phase (a page printed or a document
    // open), so scanned pages are not counted as read-back pages. onPicture_ lets each test act at
    // that same moment.
    img->onPictureChanged = [this, img](gui::Object*) {
      if (GetFileAttributesA(State().TempTiffPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        CopyFileA(State().TempTiffPath.c_str(), snapshot_.c_str(), FALSE);
      }
      if (State().PagesPrinted > 0 || gui::Printer().Printing()) loadedPages_.push_back(img->TiffPage());
      if (onPicture_) onPicture_();
    };
  }

  void TearDown() override {
    // An open document is aborted first, so no stray PDF reaches the printer folder when the forms
    // are forgotten.
    if (gui::Printer().Printing()) gui::Printer().Abort();
    testing::ForgetCopierForms();
    // The test overrides for the TIFF path and scanner library are reset to empty, so the next
    // test starts on the program's own defaults.
    SetTempTiffFileForTesting("");
    SetScannerLibraryForTesting("");
    gui::Printer().UseSystemPrinters();
    WriteProfile("");
    DeleteFileA(tiff_.c_str());
    DeleteFileA(snapshot_.c_str());
  }

  template <class T>
  T* Main(const char* name) { return TRForm->Find<T>(name); }

  void SetJob(bool feeder, bool multiPage, bool collate, int copies) {
    auto* feed = Main<gui::CheckBox>("SheetFeedCheckBox");
    // The feeder box is enabled before it is checked, so the job's feeder choice is set whatever
    // state start-up left the box in.
    feed->SetEnabled(true);
    feed->SetChecked(feeder);
    Main<gui::CheckBox>("MultiPageCheckBox")->SetChecked(multiPage);
    Main<gui::CheckBox>("CollateCheckBox")->SetChecked(collate);
    // Checking collate may check multiple pages as well.
    Main<gui::CheckBox>("MultiPageCheckBox")->SetChecked(multiPage);
    // Sets the copy count through the spin edit's value. Tests that need text outside the spin
    // edit's range write into its edit window instead.
    Main<gui::SpinEdit>("PrintCopiesSpinEdit")->SetValue(copies);
  }

  // Presses Copy; every dialog the job shows is noted and answered by Answer
  // (default: closed).
  void PressCopy(std::function<void(gui::ModalDialog&)> answer = {}) {
    // The hook is scoped to this call. The job runs to its end inside CopyBitBtnClick, so every
    // dialog the job shows passes through the hook, and the checks after PressCopy see the
    // finished job.
    gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
      // The dialog text is the first non-empty one of the message label, the next-page label and
      // the plain text. A dialog with none of them is recorded as "".
      std::string text = d.TextOf("MessageLabel");
      if (text.empty()) text = d.TextOf("NextPageLabel");
      if (text.empty()) text = d.TextOf("Text");
      dialogs_.push_back(text);
      if (answer) {
        answer(d);
      } else {
        d.Close(gui::mrOk);
      }
    });
    TRForm->CopyBitBtnClick(nullptr);
  }

  // TempTiffGone: false where another program still holds the file open.
  void ExpectReadyAgain(bool tempTiffGone = true) {
    // These checks sum up "ready again": the ready colour and enabled panels, no job or document
    // running, the scanner DLL unloaded, the progress window hidden and printer set-up available.
    EXPECT_EQ(Main<gui::Panel>("CopyPanel")->GetColor(), gui::clLime);
    EXPECT_TRUE(Main<gui::Panel>("CopyPanel")->Enabled());
    EXPECT_TRUE(Main<gui::Panel>("Panel2")->Enabled());
    EXPECT_FALSE(State().CopyBusy);
    EXPECT_FALSE(gui::Printer().Printing());
    EXPECT_EQ(GetModuleHandleA("TolkTW32.dll"), nullptr) << "the scanner library is freed after the job";
    EXPECT_FALSE(ProgressForm->Visible());
    EXPECT_TRUE(Main<gui::BitBtn>("SelectPrinterBitBtn")->Enabled());
    if (tempTiffGone) {
      EXPECT_EQ(GetFileAttributesA(State().TempTiffPath.c_str()), INVALID_FILE_ATTRIBUTES)
          << "the temporary TIFF is deleted when the job ends";
    }
  }

  // The dialogs the job showed whose text holds Part.
  int DialogsWith(const std::string& part) const {
    // Counts dialogs containing the substring anywhere, so a part such as "cancelled" also matches
    // longer texts.
    return int(std::count_if(dialogs_.begin(), dialogs_.end(),
                             [&](const std::string& d) { return d.find(part) != std::string::npos; }));
  }

  // tiff_ is where the job keeps its pages; snapshot_ is the copy onPictureChanged keeps, since
  // the job deletes tiff_ when it ends.
  std::string tiff_, snapshot_;
  std::string title_;
  std::vector<std::string> dialogs_;
  // Zero-based TIFF page indices read back during printing, in the order they were read.
  std::vector<int> loadedPages_;
  std::function<void()> onPicture_;
};

TEST_F(CopyJobTest, RefusedWithoutPrinterWhilePrintingOrBusy) {
  WriteProfile("[Scanner]\nFeeder=0\n");
  // The expected texts come from the program's numbered message file in English, so the test
  // follows any rewording of the messages.
  const std::string msg = gui::ProgramFolder() + "Orvanell.Msg";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    int message;
  } cases[] = {
      {"no printer", [] { gui::Printer().SetPrintersForTesting({}); }, 11},
      {"printer busy", [] { gui::Printer().BeginDoc(); }, 6},
      {"job running", [] { State().CopyBusy = true; }, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs_.clear();
    c.prepare();
    PressCopy();
    // A refusal shows exactly one message and scans nothing.
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0], formlib::NumberedMessageText(msg, "eng", c.message));
    EXPECT_EQ(State().PagesReceived, 0) << "nothing scanned";
    EXPECT_EQ(Main<gui::Panel>("CopyPanel")->GetColor(), gui::clLime);
    if (gui::Printer().Printing()) gui::Printer().Abort();
    gui::Printer().UseSystemPrinters();
    State().CopyBusy = false;
  }
  // None of the three refused jobs may have produced a PDF.
  EXPECT_TRUE(NoPdf(title_));
}

TEST_F(CopyJobTest, FedPagesAreCollectedInTheTemporaryTiffAndPrintedLastToFirst) {
  WriteProfile("[Scanner]\nFeeder=1\nPages=3\n");
  struct Case {
    bool collate;
    // Without collating, the pages are read last to first and each page prints all its copies
    // before the next. Collated, the whole set is read back once per copy, giving six loads for
    // two copies of three pages.
    std::vector<int> loaded;  // TIFF pages read back while printing
    std::vector<std::string> labels;
  } cases[] = {
      {false,
       {2, 1, 0},
       {"Printing", "Printing 3", "Printing 1/3", "Printing 2/3", "Printing 2", "Printing 1/2", "Printing 2/2", "Printing 1",
        "Printing 1/1", "Printing 2/1", "Sending the copies to the printer..."}},
      {true,
       {2, 1, 0, 2, 1, 0},
       {"Printing", "Printing 1/3", "Printing 1/2", "Printing 1/1", "Printing 2/3", "Printing 2/2", "Printing 2/1",
        "Sending the copies to the printer..."}},
  };
  // What the progress window shows, from the moment it appears.
  std::vector<std::string> labels;
  // Labels are recorded on paint only while the window is visible, and only when they differ from
  // the last one, so repaints do not repeat a label.
  ProgressForm->onPaint = [&](gui::Object*) {
    const std::string text = ProgressForm->Find<gui::Label>("ProgressLabel")->Caption();
    if (ProgressForm->Visible() && (labels.empty() || labels.back() != text)) labels.push_back(text);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collate ? "collated" : "not collated");
    loadedPages_.clear();
    labels.clear();
    DeleteFileA(snapshot_.c_str());
    SetJob(true, true, c.collate, 2);
    PressCopy();
    // The streamed text is only evaluated when the check fails, and then the vector is not empty.
    EXPECT_TRUE(dialogs_.empty()) << dialogs_[0];
    EXPECT_EQ(State().PagesReceived, 3);
    // Six printed pages are the three scanned pages times two copies.
    EXPECT_EQ(State().PagesPrinted, 6);
    EXPECT_EQ(loadedPages_, c.loaded);
    EXPECT_EQ(labels, c.labels);
    ExpectReadyAgain();
    // The pages went to "Tolk.Tif" in the user's temporary folder (the
    // snapshot below was taken from there), not the drive's root.
    EXPECT_EQ(State().TempTiffPath, tiff_);

    // The snapshot holds the TIFF as it stood at the last picture change, with every scanned page
    // in it.
    const std::vector<TiffPage> pages = ReadTiffPages(snapshot_);
    ASSERT_EQ(pages.size(), 3u);
    const ScanFrame& f = State().Frame;
    for (const TiffPage& page : pages) {
      EXPECT_EQ(page.xResolution, 300);
      EXPECT_EQ(page.yResolution, 300);
      // The frame and resolution reached the scanner.
      EXPECT_NEAR(page.width, (f.right - f.left) * 300, 2);
      EXPECT_NEAR(page.height, (f.bottom - f.top) * 300, 2);
    }
    EXPECT_EQ(State().ScannedHeight, pages[0].height);
    // The PDF's page count must match PagesPrinted, so the printer received every copy.
    EXPECT_EQ(TakePdfPages(title_), 6);
    title_ += "x";
    gui::Printer().SetTitle(title_);
  }
}

TEST_F(CopyJobTest, ColourModeSetsDepthResolutionAndCompressionOfTheStoredPages) {
  WriteProfile("[Scanner]\nFeeder=1\nPages=2\n");
  // The three resolutions are all different, so a page scanned at the wrong mode's resolution
  // shows up in the checks below.
  State().BWDpi = 200;
  State().GreyDpi = 120;
  State().ColourDpi = 100;
  struct Case {
    const char* button;
    int32_t dpi;
    uint32_t bits, samples, compression;  // 4: CCITT group 4, 5: LZW
  } cases[] = {
      {"BWButton", 200, 1, 1, 4},
      // How many samples a grey page is stored with is the image suite's
      // choice (0: not looked at).
      {"GreyButton", 120, 8, 0, 5},
      {"ColourButton", 100, 8, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    DeleteFileA(snapshot_.c_str());
    // Pressing the speed button selects the colour mode for the following job.
    Main<gui::SpeedButton>(c.button)->SetDown(true);
    SetJob(true, true, false, 1);
    PressCopy();
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(State().ScanResolution, c.dpi);
    const std::vector<TiffPage> pages = ReadTiffPages(snapshot_);
    ASSERT_EQ(pages.size(), 2u);
    for (const TiffPage& page : pages) {
      EXPECT_EQ(page.bitsPerSample, c.bits);
      if (c.samples) {
        EXPECT_EQ(page.samples, c.samples);
      }
      EXPECT_EQ(page.compression, c.compression);
      EXPECT_EQ(page.xResolution, c.dpi);
      EXPECT_EQ(page.yResolution, c.dpi);
    }
    EXPECT_EQ(TakePdfPages(title_), 2);
    title_ += "x";
    gui::Printer().SetTitle(title_);
  }
}

TEST_F(CopyJobTest, PrintedSizeFollowsTheSizeChangeOnTheRealPrinter) {
  // Without a feeder and without several pages, the job scans one page and prints it with no
  // prompt.
  WriteProfile("[Scanner]\nFeeder=0\n");
  SetJob(false, false, false, 1);
  // Copy and print size the same slot: the natural percent is 100.
  const int item = Main<gui::RadioGroup>("CopySizeRadioGroup")->ItemIndex();
  Main<gui::RadioGroup>("PrintSizeRadioGroup")->SetItemIndex(item);
  ASSERT_EQ(State().NaturalSizePercent, 100);
  const PaperSizeSlot* slot = State().PaperSizeSlots.SlotOfItem(item);
  ASSERT_NE(slot, nullptr);
  gui::PrinterObject& printer = gui::Printer();
  // The slot's millimetres are turned into device pixels: inches times the printer's dots per
  // inch. For example, a 210 mm wide slot at 600 dpi is 8.27 inches, which gives about 4961
  // pixels.
  const double width = MillimetresToInches(slot->widthMm) * printer.XResolution();
  const double height = MillimetresToInches(slot->heightMm) * printer.YResolution();
  struct Case {
    const char* sizeChange;
    int32_t width, height;
  } cases[] = {
      {"100", std::min<int32_t>(std::lround(width), printer.PageWidth()),
       std::min<int32_t>(std::lround(height), printer.PageHeight())},
      {"50", int32_t(std::lround(width * 0.5)), int32_t(std::lround(height * 0.5))},
      {"200", int32_t(std::lround(width * 2)), int32_t(std::lround(height * 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizeChange);
    // The text goes straight into the edit window, bypassing the spin edit's own checks, so the
    // job must read and judge the text itself.
    SetWindowTextA(Main<gui::SpinEdit>("SizeChangeSpinEdit")->EditHandle(), c.sizeChange);
    PressCopy();
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_NEAR(State().PrintWidthPx, c.width, 1);
    EXPECT_NEAR(State().PrintHeightPx, c.height, 1);
    // The box keeps showing the percent that was used.
    EXPECT_EQ(SpinEditText(*Main<gui::SpinEdit>("SizeChangeSpinEdit")), c.sizeChange);
    EXPECT_EQ(TakePdfPages(title_), 1);
    title_ += "x";
    printer.SetTitle(title_);
  }
  // A size that is no number of at least 1 prints at 100 %, never at the
  // picture's own pixel size, and the box shows the 100.
  for (const char* text : {"lots", "-50", "0", ""}) {
    SCOPED_TRACE(text);
    SetWindowTextA(Main<gui::SpinEdit>("SizeChangeSpinEdit")->EditHandle(), text);
    PressCopy();
    EXPECT_TRUE(dialogs_.empty());
    // Invalid texts are expected to give the same size as the 100 % case.
    EXPECT_NEAR(State().PrintWidthPx, cases[0].width, 1);
    EXPECT_NEAR(State().PrintHeightPx, cases[0].height, 1);
    EXPECT_EQ(SpinEditText(*Main<gui::SpinEdit>("SizeChangeSpinEdit")), "100");
    EXPECT_EQ(TakePdfPages(title_), 1);
    title_ += "x";
    printer.SetTitle(title_);
  }
}

TEST_F(CopyJobTest, ProgressGaugeMovesInStepsAboveFourAndPassesCancelOn) {
  // The progress handler is called directly here, without running a job.
  auto* gauge = ProgressForm->Find<gui::Gauge>("ProgressGauge");
  struct Step {
    int16_t progress;
    bool cancelled;  // the cancel flag before the event
    int gauge;       // shown afterwards
    bool cancel;     // asked of the running operation
  } steps[] = {
      {3, false, 0, false},   {6, false, 6, false},   {12, false, 12, false}, {100, false, 100, false},
      {2, false, 100, false}, {7, false, 7, false},   {40, true, 7, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.progress);
    // Each step sets the flag itself, so the outcome depends only on that step's row.
    State().CancelRequested = s.cancelled;
    bool cancel = false;
    TRForm->PMultiImage1Progress(nullptr, s.progress, "reading", cancel);
    EXPECT_EQ(gauge->Progress(), s.gauge);
    EXPECT_EQ(cancel, s.cancel);
  }
}

TEST_F(CopyJobTest, OnePageNeverTouchesTheTemporaryTiff) {
  WriteProfile("[Scanner]\nFeeder=1\nPages=1\n");
  SetJob(true, true, false, 3);
  PressCopy();
  EXPECT_EQ(State().PagesReceived, 1);
  EXPECT_EQ(State().PagesPrinted, 3);
  // A single page prints from the control's own picture, so nothing is read back from a TIFF.
  EXPECT_TRUE(loadedPages_.empty()) << "the control's picture prints";
  // The temporary file is never created at all, not merely deleted afterwards.
  EXPECT_EQ(GetFileAttributesA(tiff_.c_str()), INVALID_FILE_ATTRIBUTES);
  ExpectReadyAgain();
  EXPECT_EQ(TakePdfPages(title_), 3);
}

TEST_F(CopyJobTest, WithoutFeederEachNextPageIsAskedFor) {
  WriteProfile("[Scanner]\nFeeder=0\n");
  SetJob(false, true, false, 1);
  int asked = 0;
  // The first two prompts (pages 2 and 3) are answered with OK and the third (page 4) with Cancel.
  // That gives three scanned pages and three prompts.
  PressCopy([&](gui::ModalDialog& d) { d.Click(++asked < 3 ? "OKBitBtn" : "CancelBitBtn"); });
  ASSERT_EQ(dialogs_.size(), 3u);
  EXPECT_EQ(dialogs_[0], "Place page 2 on the scanner, then press OK.");
  EXPECT_EQ(dialogs_[2], "Place page 4 on the scanner, then press OK.");
  EXPECT_EQ(State().PagesReceived, 3) << "Cancel prints what was scanned";
  // The snapshot shows that all three scanned pages reached the temporary TIFF before printing.
  EXPECT_EQ(ReadTiffPages(snapshot_).size(), 3u);
  ExpectReadyAgain();
  EXPECT_EQ(TakePdfPages(title_), 3);
}

TEST_F(CopyJobTest, ScannerFailuresAreToldAndThePagesBeforeThemPrint) {
  struct Case {
    const char* what;
    const char* profile;
    bool feeder;
    int32_t pages;        // received and printed
    const char* told;     // in the one message after the job
    const char* copied;
  } cases[] = {
      {"second transfer fails", "Feeder=1\nPages=3\n[Faults]\nFailTransfer=2\n", true, 1,
       "failed to pass on page 2", "1 page was copied."},
      {"third page's DIB too short for its height", "Feeder=1\nPages=3\n[Faults]\nMalformedDib=3\nMalformedKind=Height\n",
       true, 2, "passed on page 3 damaged", "2 pages were copied."},
      {"second page's DIB header runs past it",
       "Feeder=1\nPages=3\n[Faults]\nMalformedDib=2\nMalformedKind=HeaderSize\n", true, 1,
       "passed on page 2 damaged", "1 page was copied."},
      // No page reaches the copier for it, and no later sheet is pulled.
      {"second page comes in a block that cannot be locked",
       "Feeder=1\nPages=3\n[Faults]\nMalformedDib=2\nMalformedKind=Unlockable\n", true, 1,
       "passed on page 2 damaged", "1 page was copied."},
      {"source refuses to open", "Feeder=1\nPages=3\n[Faults]\nRefuseOpen=1\n", true, 0, "could not be opened",
       "No page was copied."},
      {"source refuses to start", "Feeder=1\nPages=3\n[Faults]\nRefuseEnable=1\n", true, 0,
       "did not start scanning page 1", "No page was copied."},
      // Without a feeder: the second pass fails, and no further page is
      // asked for.
      {"second pass fails without a feeder", "Feeder=0\n[Faults]\nFailTransfer=2\n", false, 1,
       "failed to pass on page 2", "1 page was copied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs_.clear();
    // Each case writes its own profile, whose [Faults] section makes the virtual scanner fail at
    // the given page.
    WriteProfile(std::string("[Scanner]\n") + c.profile);
    SetJob(c.feeder, true, false, 1);
    PressCopy([](gui::ModalDialog& d) {
      // The next-page prompt is answered with OK so that scanning goes on. Every other dialog is
      // closed.
      if (!d.TextOf("NextPageLabel").empty()) {
        d.Click("OKBitBtn");
      } else {
        d.Close(gui::mrOk);
      }
    });
    EXPECT_EQ(State().PagesReceived, c.pages);
    // The only other dialog: the prompt for page 2 without a feeder.
    const size_t prompts = c.feeder ? 0 : 1;
    ASSERT_EQ(dialogs_.size(), prompts + 1) << dialogs_.back();
    EXPECT_NE(dialogs_.back().find(c.told), std::string::npos) << dialogs_.back();
    EXPECT_NE(dialogs_.back().find(c.copied), std::string::npos) << dialogs_.back();
    EXPECT_EQ(DialogsWith("cancelled"), 0) << "no page's save was cancelled";
    ExpectReadyAgain();
    // A job that received no page must not print an empty document.
    if (c.pages > 0) {
      EXPECT_EQ(TakePdfPages(title_), c.pages);
    } else {
      EXPECT_TRUE(NoPdf(title_));
    }
    title_ += "x";
    gui::Printer().SetTitle(title_);
  }
}

TEST_F(CopyJobTest, CancelWhilePrintingAbortsTheDocument) {
  WriteProfile("[Scanner]\nFeeder=1\nPages=3\n");
  for (bool collate : {true, false}) {
    SCOPED_TRACE(collate ? "collated" : "not collated");
    // Collated, the image the cancel came in counts as started.
    const int32_t started = collate ? 1 : 0;
    loadedPages_.clear();
    SetJob(true, true, collate, 3);
    // The cancel is pressed as the first picture arrives while printing, which is the read-back of
    // TIFF page 2 (the last page, printed first).
    onPicture_ = [] {
      if (gui::Printer().Printing()) ProgressForm->ProgressCancelBitBtnClick(nullptr);
    };
    PressCopy();
    EXPECT_EQ(loadedPages_, std::vector<int>{2}) << "nothing more is loaded after the cancel";
    EXPECT_EQ(State().PagesPrinted, started) << "no copy of any page is printed after the cancel";
    // The document is aborted rather than ended, so no PDF reaches the printer folder.
    EXPECT_TRUE(gui::Printer().Aborted());
    ExpectReadyAgain();
    EXPECT_TRUE(NoPdf(title_));
  }
}

TEST_F(CopyJobTest, APageThatCannotBeReadBackEndsTheJobWithoutPrintingAnotherInItsPlace) {
  WriteProfile("[Scanner]\nFeeder=1\nPages=3\n");
  SetJob(true, true, false, 1);
  // Page 3 is read back; then the file goes away under the job.
  onPicture_ = [this] {
    if (gui::Printer().Printing() && loadedPages_.size() == 1) DeleteFileA(tiff_.c_str());
  };
  PressCopy();
  ASSERT_GE(dialogs_.size(), 1u);
  EXPECT_NE(dialogs_.back().find("Page 2 could not be read back"), std::string::npos) << dialogs_.back();
  EXPECT_NE(dialogs_.back().find("No copy was printed"), std::string::npos) << dialogs_.back();
  // The job does not print the control's current picture in place of the missing page; it aborts
  // the whole document.
  EXPECT_TRUE(gui::Printer().Aborted());
  ExpectReadyAgain();
  EXPECT_TRUE(NoPdf(title_));
}

TEST_F(CopyJobTest, AnUnwritableTemporaryTiffStopsTheScanAndKeepsWhatItHolds) {
  WriteProfile("[Scanner]\nFeeder=1\nPages=3\n");
  struct Case {
    const char* what;
    bool missingFolder;
    // The lock is opened with read sharing only, so the job cannot open the file for writing while
    // it is held.
    int lockAtPage;  // from then on another program holds the file open for reading
    int32_t pages;
    std::vector<int> loaded;
  } cases[] = {
      {"no folder for the file", true, 0, 1, {}},
      {"the second page cannot be appended", false, 2, 1, {}},
      {"the third page cannot be appended", false, 3, 2, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs_.clear();
    loadedPages_.clear();
    DeleteFileA(tiff_.c_str());
    SetTempTiffFileForTesting(c.missingFolder ? "C:\\no such folder\\pages.tif" : "");
    HANDLE lock = INVALID_HANDLE_VALUE;
    onPicture_ = [&] {
      // The lock is taken once, as the picture arrives that brings PagesReceived to lockAtPage.
      // The append of the next page then fails.
      if (c.lockAtPage && State().PagesReceived == c.lockAtPage && lock == INVALID_HANDLE_VALUE) {
        lock = CreateFileA(tiff_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      }
    };
    SetJob(true, true, false, 1);
    PressCopy();
    // The lock is released before any checks, so a failed assertion does not leave the file held
    // for the following cases.
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    ASSERT_GE(dialogs_.size(), 2u) << "the image control reports the failed save, the job what it means";
    // The message names the first page that was not stored, one past the stored count. For
    // example, two stored pages give "page 3".
    EXPECT_NE(dialogs_.back().find("The copy is incomplete: page " + std::to_string(c.pages + 1)),
              std::string::npos)
        << dialogs_.back();
    EXPECT_NE(dialogs_.back().find(std::to_string(c.pages) + (c.pages == 1 ? " page was" : " pages were")),
              std::string::npos)
        << dialogs_.back();
    EXPECT_EQ(DialogsWith("cancelled"), 0) << "no later page's save was cancelled";
    EXPECT_EQ(State().PagesReceived, c.pages) << "only the pages stored";
    EXPECT_EQ(loadedPages_, c.loaded);
    // While the lock was held, the job could not delete the file, so the deletion check is skipped
    // for the lock cases.
    ExpectReadyAgain(c.lockAtPage == 0);
    EXPECT_EQ(TakePdfPages(title_), c.pages);
    title_ += "x";
    gui::Printer().SetTitle(title_);
  }
}

// A feeder job the copier stops itself (a page it cannot store) has no
// further sheet pulled: a second job finds the rest still in the feeder.
// The test holds the scanner library loaded across both jobs, so that the
// scanner session, and the feeder with it, outlives the first job.
TEST_F(CopyJobTest, AJobThatStopsItselfLeavesTheRemainingSheetsInTheFeeder) {
  // Four sheets lie in the feeder. The sheet whose store fails is pulled and lost, so left = 4 −
  // stored − 1. For example, a failure at page 2 stores 1 page and leaves 2 sheets.
  WriteProfile("[Scanner]\nFeeder=1\nPages=4\n");
  struct Case {
    const char* what;
    int lockAtPage;        // from then on another program holds the temporary file open
    int32_t stored;        // pages of the stopped job
    int32_t sheetsLeft;    // pages of the second job
  } cases[] = {
      {"the second page cannot be stored", 2, 1, 2},
      {"the third page cannot be stored", 3, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The extra load keeps the DLL mapped when the job frees its own reference, so the scanner
    // session and its feeder position survive into the second job.
    HMODULE held = LoadLibraryA("TolkTW32.dll");
    ASSERT_NE(held, nullptr);
    DeleteFileA(tiff_.c_str());
    HANDLE lock = INVALID_HANDLE_VALUE;
    onPicture_ = [&] {
      // Unlike the previous test, the lock is not guarded by a nonzero page, since every case here
      // sets one.
      if (State().PagesReceived == c.lockAtPage && lock == INVALID_HANDLE_VALUE) {
        lock = CreateFileA(tiff_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      }
    };
    SetJob(true, true, false, 1);
    PressCopy();
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    DeleteFileA(tiff_.c_str());  // the job could not while the file was held
    onPicture_ = nullptr;
    EXPECT_EQ(State().PagesReceived, c.stored) << "the stopped job";
    EXPECT_EQ(TakePdfPages(title_), c.stored);
    title_ += "x";
    gui::Printer().SetTitle(title_);

    // The second job runs with no lock and no fault, and takes whatever sheets the first job left.
    PressCopy();
    EXPECT_EQ(State().PagesReceived, c.sheetsLeft) << "the sheets the stopped job left in the feeder";
    EXPECT_EQ(TakePdfPages(title_), c.sheetsLeft);
    title_ += "x";
    gui::Printer().SetTitle(title_);
    // The held reference is dropped before ExpectReadyAgain, which checks that the scanner DLL is
    // no longer loaded.
    FreeLibrary(held);
    ExpectReadyAgain();
  }
}

TEST_F(CopyJobTest, NoScannerLibraryPrintsNothing) {
  // A library name that cannot be loaded makes the job end quietly, with no dialog, no scan and no
  // PDF.
  SetScannerLibraryForTesting("NoSuchTolk.dll");
  SetJob(false, false, false, 1);
  PressCopy();
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_EQ(State().PagesReceived, 0);
  ExpectReadyAgain();
  EXPECT_TRUE(NoPdf(title_));
}

TEST_F(CopyJobTest, AFailingPrinterEndsTheJobWithAMessageAndTheCopierReady) {
  WriteProfile("[Scanner]\nFeeder=0\n");
  // A printer without a device cannot begin a document.
  gui::Printer().SetPrintersForTesting({{"Broken on LPT9:", ""}}, 0);
  SetJob(false, false, false, 1);
  PressCopy();
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_NE(dialogs_[0].find("press Copy again"), std::string::npos) << dialogs_[0];
  // One page was received, which shows that the failure comes when printing begins, after
  // scanning.
  EXPECT_EQ(State().PagesReceived, 1);
  ExpectReadyAgain();
  // The panels the job disables are enabled again after the failure.
  for (const char* panel : {"Panel1", "Panel3", "Panel4"}) EXPECT_TRUE(Main<gui::Panel>(panel)->Enabled());
}

TEST_F(CopyJobTest, AfterAFaxJobThePrinterOfStartUpIsBackHoweverTheJobEnds) {
  ASSERT_TRUE(State().FaxPrinterFound);
  // The indices found at start-up are remembered so that each case can restore them after changing
  // the printer list.
  const int32_t normal = State().NormalPrinterIndex;
  const int32_t fax = State().FaxPrinterIndex;
  ASSERT_NE(normal, fax);
  struct Case {
    const char* what;
    int pages;
    std::function<void()> prepare;  // may set onPicture_ or the progress window's paint
    int32_t printed;                 // PDF pages; 0: none
    const char* told;                // in the last dialog; nullptr: no dialog
  } cases[] = {
      {"ends normally", 1, [] {}, 1, nullptr},
      {"cancelled while printing", 2,
       [this] {
         onPicture_ = [] {
           if (gui::Printer().Printing()) ProgressForm->ProgressCancelBitBtnClick(nullptr);
         };
       },
       0, nullptr},
      {"the fax printer cannot begin the document", 1,
       [] {
         // A two-printer list in which the fax entry has no device, so the fax printer cannot
         // begin a document.
         gui::Printer().SetPrintersForTesting({{"CopierPDF on CUPS:CopierPDF", "CopierPDF"}, {"Fax on nowhere", ""}});
         State().NormalPrinterIndex = 0;
         State().FaxPrinterIndex = 1;
       },
       0, "No copy was printed"},
      {"printing a page fails", 2,
       [this] {
         onPicture_ = [] {
           // Aborting the document while a page prints makes that page's printing fail.
           if (gui::Printer().Printing()) gui::Printer().Abort();
         };
       },
       0, "No copy was printed"},
      {"the end of the document fails", 1,
       [] {
         ProgressForm->onPaint = [](gui::Object*) {
           // The abort waits until the label shows the fax-sending text, so the job reaches the
           // end of its document and ending it fails.
           if (ProgressForm->Find<gui::Label>("ProgressLabel")->Caption() == State().FaxSendingMsg &&
               gui::Printer().Printing()) {
             gui::Printer().Abort();
           }
         };
       },
       0, "No copy was printed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs_.clear();
    // The hooks of the previous case are cleared and the printers and indices restored before this
    // case's preparation runs.
    onPicture_ = nullptr;
    ProgressForm->onPaint = nullptr;
    gui::Printer().UseSystemPrinters();
    State().NormalPrinterIndex = normal;
    State().FaxPrinterIndex = fax;
    WriteProfile("[Scanner]\nFeeder=1\nPages=" + std::to_string(c.pages) + "\n");
    c.prepare();
    // The user picked the fax printer as the current one since start-up.
    gui::Printer().SetPrinterIndex(State().FaxPrinterIndex);
    Main<gui::SpeedButton>("FaxButton")->SetDown(true);
    SetJob(true, true, false, 1);
    PressCopy();
    EXPECT_EQ(State().PagesReceived, c.pages);
    EXPECT_EQ(gui::Printer().PrinterIndex(), State().NormalPrinterIndex) << "the next copy goes to the printer";
    EXPECT_FALSE(State().FaxPrinterSelected);
    if (c.told) {
      ASSERT_EQ(dialogs_.size(), 1u);
      EXPECT_NE(dialogs_[0].find(c.told), std::string::npos) << dialogs_[0];
    } else {
      EXPECT_TRUE(dialogs_.empty()) << dialogs_[0];
    }
    ExpectReadyAgain();
    if (c.printed) {
      EXPECT_EQ(TakePdfPages(title_), c.printed);
    } else {
      EXPECT_TRUE(NoPdf(title_));
    }
    title_ += "x";
    gui::Printer().SetTitle(title_);
  }
  // The paint hook of the last case would otherwise outlive the test.
  ProgressForm->onPaint = nullptr;
}

TEST_F(CopyJobTest, TheFaxButtonSendsTheCopyToTheFaxPrinterAndTheNextCopyToThePrinter) {
  WriteProfile("[Scanner]\nFeeder=0\n");
  ASSERT_TRUE(State().FaxPrinterFound);
  gui::PrinterObject& printer = gui::Printer();
  const std::string normal = printer.Printers()[State().NormalPrinterIndex];
  // The normal printer must be a CopierPDF printer, and it must already be current before any
  // button is pressed.
  ASSERT_EQ(normal.rfind("CopierPDF", 0), 0u) << normal;
  ASSERT_EQ(printer.PrinterIndex(), State().NormalPrinterIndex);
  SetJob(false, false, false, 1);
  struct Case {
    const char* button;
    const char* cupsPrinter;
  } cases[] = {
      {"FaxButton", "Fax"},
      {"PrinterButton", "CopierPDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The button is clicked as a user would, rather than set down, so its click handler runs.
    gui::SimulateClick(*Main<gui::SpeedButton>(c.button));
    ASSERT_TRUE(Main<gui::SpeedButton>(c.button)->Down());
    PressCopy();
    EXPECT_TRUE(dialogs_.empty()) << dialogs_[0];
    // The current printer stays the normal one in both cases, so for the Fax button the job itself
    // switches to the fax printer and back.
    EXPECT_EQ(printer.Printers()[printer.PrinterIndex()], normal) << "the printer stays current for the next copy";
    const Pdf pdf = TakePdf(title_);
    EXPECT_EQ(pdf.pages, 1);
    ASSERT_NE(pdf.cupsJob, 0) << "the PDF names its CUPS job";
    // The CUPS job number taken from the PDF's name is looked up with lpstat, so the test checks
    // which CUPS queue really printed the copy.
    EXPECT_EQ(CupsPrinterOfJob(pdf.cupsJob), c.cupsPrinter);
    title_ += "x";
    printer.SetTitle(title_);
  }
}

TEST_F(CopyJobTest, ExitAtAnyStageEndsTheProgramWithoutABoxAndPrintsNothingMore) {
  WriteProfile("[Scanner]\nFeeder=1\nPages=3\n");
  // When Exit is pressed: as a page's picture arrives, or while the image
  // control works on a page (the click comes through its progress event).
  enum class When { kPictureArrives, kPageWorkedOn };
  struct Case {
    const char* what;
    When when;
    bool whilePrinting;  // else during the scan
    // The expected received pages: during the scan, the page being handled when Exit comes; during
    // printing, all three pages.
    int32_t received;
  } cases[] = {
      {"as the first fed page arrives", When::kPictureArrives, false, 1},
      {"while the second fed page is stored", When::kPageWorkedOn, false, 2},
      {"as a page is printed", When::kPictureArrives, true, 3},
      {"while a page is read back for printing", When::kPageWorkedOn, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts the program afresh: the one before ended it.
    dialogs_.clear();
    // The previous case ended the program, so its forms are dropped and SetUp builds them again.
    testing::ForgetCopierForms();
    SetUp();
    SetJob(true, true, false, 2);
    bool pressed = false;
    auto pressExit = [&](When when) {
      // Exit is clicked only once, only at the chosen stage, and only in the chosen phase (scan or
      // print).
      if (pressed || when != c.when || gui::Printer().Printing() != c.whilePrinting) return;
      // Storing the first fed page also raises progress events. This check waits until the second
      // page has been received, so the click comes while page 2 is stored.
      if (when == When::kPageWorkedOn && !c.whilePrinting && State().PagesReceived < 2) return;
      pressed = true;
      gui::SimulateClick(*Main<gui::BitBtn>("ExitBitBtn"));
    };
    onPicture_ = [&] { pressExit(When::kPictureArrives); };
    image::TPMultiImage* img = Main<image::TPMultiImage>("PMultiImage1");
    // The original progress handler is captured by value and still called after the hook, so the
    // gauge and the cancel flag keep working.
    img->onProgress = [&, progress = img->onProgress](gui::Object* sender, int16_t percent, const std::string& text,
                                                      bool& cancel) {
      pressExit(When::kPageWorkedOn);
      progress(sender, percent, text, cancel);
    };
    PressCopy();
    ASSERT_TRUE(pressed);
    // Exit is expected to end the program the normal way, so Terminated is set.
    EXPECT_TRUE(gui::App().Terminated()) << "the program ends as it would otherwise";
    EXPECT_EQ(State().PagesReceived, c.received) << "no further sheet is taken after Exit";
    // Even the print-phase cases print no page, because Exit comes before the first page reaches
    // the printer.
    EXPECT_EQ(State().PagesPrinted, 0);
    EXPECT_TRUE(dialogs_.empty()) << dialogs_[0];
    ExpectReadyAgain();
    EXPECT_TRUE(NoPdf(title_));
  }
}

TEST_F(CopyJobTest, TheJobMakesOneToNinetyNineCopiesWhateverTheBoxHolds) {
  WriteProfile("[Scanner]\nFeeder=0\n");
  SetJob(false, false, false, 1);
  struct Case {
    const char* text;  // put into the box from outside, past its typing limit
    int32_t copies;
  } cases[] = {
      {"0", 1}, {"-3", 1}, {"ab", 1}, {"", 1}, {"150", 99}, {"100", 99},
  };
  // A job of many copies is cancelled once its first copy is printed.
  ProgressForm->onPaint = [](gui::Object*) {
    // Jobs of many copies are cancelled after the first printed page to keep the test short. The
    // CancelRequested check makes the cancel fire once per job.
    if (State().CopiesWanted > 1 && State().PagesPrinted >= 1 && !State().CancelRequested) {
      ProgressForm->ProgressCancelBitBtnClick(nullptr);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetWindowTextA(Main<gui::SpinEdit>("PrintCopiesSpinEdit")->EditHandle(), c.text);
    PressCopy();
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(State().CopiesWanted, c.copies);
    EXPECT_EQ(SpinEditText(*Main<gui::SpinEdit>("PrintCopiesSpinEdit")), std::to_string(c.copies))
        << "the box shows what was used";
    if (c.copies == 1) {
      EXPECT_EQ(State().PagesPrinted, 1);
      EXPECT_EQ(TakePdfPages(title_), 1);
    } else {
      // Cancelling may let at most one more page through before the job stops.
      EXPECT_LE(State().PagesPrinted, 2);
      EXPECT_TRUE(NoPdf(title_));
    }
    title_ += "x";
    gui::Printer().SetTitle(title_);
  }
  ProgressForm->onPaint = nullptr;
}

TEST_F(CopyJobTest, TheJobKeepsThePageChoicesItStartedWith) {
  struct Case {
    const char* what;
    const char* profile;
    bool feeder, multiPage, collate;  // as the job starts
    // The clicked box is toggled once, as the first scanned picture arrives. The job must carry on
    // with the choices it had when it started.
    const char* clicked;              // as the first page arrives
    int32_t received;
    std::vector<int> loaded;  // TIFF pages read back while printing
  } cases[] = {
      {"several pages unchecked between fed pages", "Feeder=1\nPages=3\n", true, true, false, "MultiPageCheckBox", 3,
       {2, 1, 0}},
      {"collate unchecked between fed pages", "Feeder=1\nPages=3\n", true, true, true, "CollateCheckBox", 3,
       {2, 1, 0, 2, 1, 0}},
      {"collate checked between fed pages", "Feeder=1\nPages=3\n", true, true, false, "CollateCheckBox", 3,
       {2, 1, 0}},
      {"sheet feed unchecked between fed pages", "Feeder=1\nPages=3\n", true, true, false, "SheetFeedCheckBox", 3,
       {2, 1, 0}},
      {"several pages checked while one page is scanned", "Feeder=0\n", false, false, false, "MultiPageCheckBox", 1,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs_.clear();
    loadedPages_.clear();
    WriteProfile(std::string("[Scanner]\n") + c.profile);
    SetJob(c.feeder, c.multiPage, c.collate, 2);
    bool clicked = false;
    onPicture_ = [&] {
      // Print-phase pictures are skipped, so the click lands during the scan.
      if (clicked || gui::Printer().Printing()) return;
      clicked = true;
      gui::SimulateClick(*Main<gui::CheckBox>(c.clicked));
    };
    PressCopy();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(dialogs_.empty()) << dialogs_[0];
    EXPECT_EQ(State().PagesReceived, c.received);
    // Every case prints two copies of each received page.
    EXPECT_EQ(State().PagesPrinted, 2 * c.received);
    EXPECT_EQ(loadedPages_, c.loaded);
    ExpectReadyAgain();
    EXPECT_EQ(TakePdfPages(title_), 2 * c.received);
    title_ += "x";
    gui::Printer().SetTitle(title_);
  }
  onPicture_ = nullptr;
}

TEST_F(CopyJobTest, AJobRemovesTheTemporaryTiffAnEarlierJobLeftBehind) {
  WriteProfile("[Scanner]\nFeeder=0\n");
  struct Case {
    const char* what;
    bool multiPage;
  } cases[] = {
      {"a single-page job", false},
      {"the first page of a multi-page job", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What a job killed mid-way leaves: its pages in the temporary folder.
    std::ofstream(tiff_, std::ios::binary) << "II*\0 pages of a job that never ended";
    SetJob(false, c.multiPage, false, 1);
    bool stale = true;
    onPicture_ = [&] {
      // Only scan-phase pictures are checked. The last check before printing decides the result,
      // and the file must already be gone by then.
      if (!gui::Printer().Printing()) stale = GetFileAttributesA(tiff_.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    // The default hook closes the next-page prompt with OK, which is not the OK button, so no
    // further page is scanned.
    PressCopy();  // no next page
    EXPECT_FALSE(stale) << "gone as the job scans";
    EXPECT_EQ(State().PagesReceived, 1);
    ExpectReadyAgain();
    EXPECT_EQ(TakePdfPages(title_), 1);
    title_ += "x";
    gui::Printer().SetTitle(title_);
  }
  onPicture_ = nullptr;
}

TEST_F(CopyJobTest, PrinterSetUpIsRefusedWhileAJobRuns) {
  WriteProfile("[Scanner]\nFeeder=0\n");
  SetJob(false, true, false, 1);
  const int before = gui::Printer().PrinterIndex();
  std::vector<bool> enabled;
  std::vector<gui::ModalKind> shown;
  // Each try records whether the button is enabled, calls the click handler directly (as a click
  // that got through would) and also clicks the button normally.
  auto tryPrinterSetUp = [&] {
    auto* button = Main<gui::BitBtn>("SelectPrinterBitBtn");
    enabled.push_back(button->Enabled());
    TRForm->SelectPrinterBitBtnClick(nullptr);  // a click that still got through
    gui::SimulateClick(*button);
  };
  onPicture_ = [&] {
    // The second try is made once, on the first picture of the print phase. By then the try made
    // at the first prompt has already been recorded.
    if (gui::Printer().Printing() && enabled.size() == 1) tryPrinterSetUp();
  };
  int prompts = 0;
  PressCopy([&](gui::ModalDialog& d) {
    shown.push_back(d.Kind());
    // Every dialog other than the job's own forms is cancelled, so a printer set-up dialog that
    // did open would be recorded and not acted on.
    if (d.Kind() != gui::ModalKind::Form) {
      d.Close(IDCANCEL);
      return;
    }
    // The first prompt (page 2) is answered with OK and the second with Cancel, which gives two
    // scanned pages.
    if (++prompts == 1) tryPrinterSetUp();  // during the scan, at the prompt for page 2
    d.Click(prompts == 1 ? "OKBitBtn" : "CancelBitBtn");
  });
  EXPECT_EQ(enabled, (std::vector<bool>{false, false})) << "disabled during the scan and the printing";
  // No printer set-up dialog may appear, even for the handler called directly, and the printer
  // must not change.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), gui::ModalKind::PrinterSetup), 0);
  EXPECT_EQ(gui::Printer().PrinterIndex(), before);
  ExpectReadyAgain();
  EXPECT_EQ(TakePdfPages(title_), 2);
  // Once the job is over the printer can be chosen again.
  gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
    shown.push_back(d.Kind());
    d.Close(IDCANCEL);
  });
  // The same button opens printer set-up once the job is over.
  gui::SimulateClick(*Main<gui::BitBtn>("SelectPrinterBitBtn"));
  EXPECT_EQ(shown.back(), gui::ModalKind::PrinterSetup);
}

// The orientation and paper chosen in Print Setup reach the printed copies.
TEST_F(CopyJobTest, CopiesComeOnThePageChosenInPrintSetup) {
  WriteProfile("[Scanner]\nFeeder=0\n");
  SetJob(false, false, false, 1);
  struct Case {
    const char* orientation;
    const char* paper;
    // The printed page size in PDF points, 1/72 inch each. For example, landscape A4 is 842 × 595.
    double width, height;  // of the printed page, in points
  } cases[] = {
      {"Landscape", "A4", 842, 595},
      {"Landscape", "A5", 595, 420},
      {"Portrait", "A5", 420, 595},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.orientation) + " " + c.paper);
    {
      // The Print Setup dialog is answered with the case's orientation and paper, then OK. The
      // hook's scope ends before the copy is made.
      gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
        d.Choose("Orientation", c.orientation);
        d.Choose("Paper", c.paper);
        d.Click("OK");
      });
      gui::SimulateClick(*Main<gui::BitBtn>("SelectPrinterBitBtn"));
    }
    PressCopy();
    EXPECT_TRUE(dialogs_.empty());
    ExpectReadyAgain();
    // Only the size of the one page is checked. The page count and size come from the same PDF,
    // which TakePdf removes.
    const std::vector<testpdf::ShownPage> pages = testpdf::ShownPages(testpdf::TakePdf(title_));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width, c.width, 2);
    EXPECT_NEAR(pages[0].height, c.height, 2);
    title_ += "x";
    gui::Printer().SetTitle(title_);
  }
}

}  // namespace
}  // namespace copier
