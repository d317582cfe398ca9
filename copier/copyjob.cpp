#include "copier/copyjob.h"

#include <windows.h>

#include <exception>
#include <string>

#include "copier/capsform.h"
#include "copier/copiestext.h"
#include "copier/copylayout.h"
#include "copier/forms.h"
#include "copier/printstages.h"
#include "copier/scanstop.h"
#include "copier/spintext.h"
#include "copier/state.h"
#include "copier/trform.h"
#include "formlib/messageform.h"
#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/checkbox.h"
#include "gui/dialogs.h"
#include "gui/label.h"
#include "gui/panel.h"
#include "gui/printer.h"
#include "gui/radiogroup.h"
#include "gui/scrollbar.h"
#include "gui/speedbutton.h"
#include "gui/spinedit.h"
#include "win/trace.h"
#include "image/imagelib.h"
#include "image/multiimage.h"
#include "scanner/tolk_api.h"

namespace copier {

namespace {

const char kProductKey[] = "Trevalex3";
std::string testTempTiff;

// An exception raised while the scanner library is calling us must not
// travel through the library's frames: it is kept here and raised again
// once the scan call has returned.
std::exception_ptr pageFailure;

void SetFormBusy(bool busy) {
  TRForm->CopyPanel->SetColor(busy ? gui::clRed : gui::clLime);
  TRForm->CopyPanel->SetEnabled(!busy);
  TRForm->Panel2->SetEnabled(!busy);
  // Another printer must not be chosen under a running job.
  TRForm->SelectPrinterBitBtn->SetEnabled(!busy);
  TRForm->Repaint();
  State().CopyBusy = busy;
}

// The user ended the program (Exit, or the main window closed): the job
// scans and prints nothing more.
bool ProgramEnding() { return gui::App().Terminated(); }

// The first reason the scan stopped early is the one the user is told.
void NoteScanStop(ScanStop stop, int32_t page) {
  CopierState& state = State();
  if (state.ScanStopped != ScanStop::kNone) return;
  state.ScanStopped = stop;
  state.ScanStopPage = page;
}

bool ScanStoppedEarly() { return State().ScanStopped != ScanStop::kNone; }

// The number of copies the job makes, 1 to 99 whatever the box holds; the
// box then shows the number used.
int32_t TakeCopiesWanted() {
  gui::SpinEdit* box = TRForm->PrintCopiesSpinEdit;
  const std::string text = SpinEditText(*box);
  const int32_t copies = CopiesToMake(text);
  if (text != std::to_string(copies)) box->SetValue(copies);
  return copies;
}

void DeleteTempTiff() {
  const std::string& path = State().TempTiffPath;
  if (!path.empty()) DeleteFileA(path.c_str());
}

void FreeScannerLibrary() {
  CopierState& state = State();
  if (state.ScanLibrary) FreeLibrary(static_cast<HMODULE>(state.ScanLibrary));
  state.ScanLibrary = nullptr;
  state.ScanEntry = nullptr;
}

void SetUpScan() {
  CopierState& state = State();
  state.AppendNextPage = false;
  state.PagesReceived = 0;
  state.TempTiffPath = TempTiffFile();
  // A job that ended with the program, or with the machine, left its pages.
  DeleteTempTiff();
  state.PageArrived = false;
  state.ScanStopped = ScanStop::kNone;
  state.ScanStopPage = 0;
  state.DocumentEnded = false;
  pageFailure = nullptr;

  const ContrastRange range{state.ContrastRangeKnown, state.ContrastMin,     state.ContrastMax,
                            state.ContrastStep,       state.ContrastDefault, state.ContrastSteps};
  state.ScanContrast = ScanContrast(range, TRForm->ContrastScrollBar->Position());
  state.ScanBrightness = state.BrightnessDefault;

  image::TPMultiImage* img = TRForm->PMultiImage1;
  if (TRForm->BWButton->Down()) {
    state.ScanBitDepth = 1;
    state.ScanPixelType = 0;
    state.ScanResolution = state.BWDpi;
    img->TifSaveCompress = image::TTiffCompression::sFAXCCITT4;
  } else if (TRForm->GreyButton->Down()) {
    state.ScanBitDepth = 8;
    state.ScanPixelType = 1;
    state.ScanResolution = state.GreyDpi;
    img->TifSaveCompress = image::TTiffCompression::sLZW;
  } else {
    state.ScanBitDepth = 8;
    state.ScanPixelType = 2;
    state.ScanResolution = state.ColourDpi;
    img->TifSaveCompress = image::TTiffCompression::sLZW;
  }

  const PaperSizeSlot* copy =
      state.PaperSizeSlots.SlotOfItem(TRForm->CopySizeRadioGroup->ItemIndex());
  state.ScannedHeight = ExpectedPageHeight(copy ? copy->heightMm : 0, state.ScanResolution);

  // The printable area of the current printer (a fax printer is chosen
  // only when printing begins). A printer that reports no resolution
  // leaves the copy size uncut.
  gui::PrinterObject& printer = gui::Printer();
  const int dpiX = printer.XResolution();
  const int dpiY = printer.YResolution();
  const float printableWidth = dpiX > 0 ? static_cast<float>(printer.PageWidth()) / dpiX
                                         : static_cast<float>(state.CopyWidthInches);
  const float printableHeight = dpiY > 0 ? static_cast<float>(printer.PageHeight()) / dpiY
                                          : static_cast<float>(state.CopyHeightInches);
  state.Frame = CenteredScanFrame(state.CopyWidthInches, state.CopyHeightInches, printableWidth, printableHeight);
  state.JobSheetFeed = TRForm->SheetFeedCheckBox->Checked();
  state.JobMultiPage = TRForm->MultiPageCheckBox->Checked();
  state.JobCollate = TRForm->CollateCheckBox->Checked();
  state.ScanUseFeeder = state.JobSheetFeed && state.JobMultiPage;

  FreeScannerLibrary();
  trace::Span span("copy.scanner.load");
  HMODULE library = LoadLibraryA(ScannerLibrary().c_str());
  state.ScanLibrary = library;
  state.ScanEntry = library ? reinterpret_cast<void*>(GetProcAddress(
                                  library, MAKEINTRESOURCEA(tolk::kOrdScanToDib)))
                            : nullptr;
}

void ScanOnce() {
  CopierState& state = State();
  state.ReservedResult = 0;
  if (!state.ScanLibrary || !state.ScanEntry) return;
  auto scan = reinterpret_cast<tolk::TolkScanToDibProc>(state.ScanEntry);
  const int32_t outcome =
      scan(1, 0, 0, state.ScanContrast, 0, state.ScanBrightness, state.ScanBitDepth, state.ScanPixelType, 0,
           state.ScanResolution, 0, state.ScanUseFeeder ? 1 : 0, 0, state.Frame.left, state.Frame.top,
           state.Frame.right, state.Frame.bottom, tolk::kStopRequestMarker, &state.ReservedResult,
           &ScannedPageReceived);
  const int32_t nextPage = state.PagesReceived + 1;
  switch (outcome) {
    case tolk::kScanNoSource: NoteScanStop(ScanStop::kScannerNotOpened, nextPage); break;
    case tolk::kScanNotStarted: NoteScanStop(ScanStop::kScanNotStarted, nextPage); break;
    case tolk::kScanTransferFailed: NoteScanStop(ScanStop::kTransferFailed, nextPage); break;
    case tolk::kScanBadPage: NoteScanStop(ScanStop::kPageUnreadable, nextPage); break;
    default: break;  // ended, cancelled in the scanner's own dialog, or stopped by the job
  }
  if (pageFailure) {
    std::exception_ptr failure = pageFailure;
    pageFailure = nullptr;
    std::rethrow_exception(failure);
  }
}

void EndScan() {
  CopierState& state = State();
  {
    trace::Span span("copy.scanner.free");
    FreeScannerLibrary();
  }
  if (state.PageArrived && state.JobMultiPage && state.PagesReceived > 1) {
    image::TiffInfo info;
    if (image::GetTiffInfo(state.TempTiffPath, 0, info)) state.ScannedHeight = info.height;
  }
}

void WriteResolutionTags(int32_t page) {
  const CopierState& state = State();
  image::WriteTiffTag(state.TempTiffPath, page, 282, state.ScanResolution);
  image::WriteTiffTag(state.TempTiffPath, page, 283, state.ScanResolution);
}

// A page that could not be stored ends the scan; the job keeps the pages
// the file holds, and with only one left the control holds that one.
void TempTiffWriteFailed(int32_t pagesStored) {
  CopierState& state = State();
  if (ProgramEnding()) {
    // Exit cancelled the save: the job ends with the program.
    state.CancelRequested = true;
    return;
  }
  NoteScanStop(ScanStop::kPageNotStored, pagesStored + 1);
  if (state.PagesReceived > pagesStored) {
    state.PagesReceived = pagesStored;
    if (pagesStored == 1) {
      // Read back before cancelling: a cancel would stop the read.
      image::TPMultiImage* img = TRForm->PMultiImage1;
      img->SetTiffPage(0);
      img->SetImageName(state.TempTiffPath);
    }
  }
  state.CancelRequested = true;
}

void TakePage(uint32_t bitmap) {
  CopierState& state = State();
  HBITMAP page = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(bitmap));
  if (!TRForm || !state.CopyBusy || ScanStoppedEarly() || ProgramEnding()) {
    // No job to take it, or the job stopped collecting: not ours to keep.
    DeleteObject(page);
    return;
  }
  image::TPMultiImage* img = TRForm->PMultiImage1;
  const bool multiPage = state.JobMultiPage;
  if (multiPage && state.PagesReceived == 1) {
    img->TiffAppend = false;
    trace::Span span("copy.tiff.save");
    if (!img->SaveToTiff(state.TempTiffPath)) {
      DeleteObject(page);
      TempTiffWriteFailed(1);
      return;
    }
    WriteResolutionTags(1);
    state.AppendNextPage = true;
  }
  state.PagesReceived = state.PagesReceived + 1;
  img->Picture().SetHandle(page);
  if (multiPage && state.PagesReceived > 1) {
    img->TiffAppend = state.AppendNextPage;
    trace::Span span("copy.tiff.save");
    if (!img->SaveToTiff(state.TempTiffPath)) {
      TempTiffWriteFailed(state.PagesReceived - 1);
      state.PageArrived = true;
      return;
    }
    WriteResolutionTags(state.PagesReceived);
  }
  state.AppendNextPage = true;
  state.PageArrived = true;
  gui::App().ProcessMessages();
}

}  // namespace

std::string TempTiffFile() {
  if (!testTempTiff.empty()) return testTempTiff;
  char folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(sizeof folder, folder);
  std::string path = length > 0 && length < sizeof folder ? std::string(folder, length) : std::string();
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + "Tolk.Tif";
}

void SetTempTiffFileForTesting(const std::string& path) { testTempTiff = path; }

void __stdcall ScannedPageReceived(uint32_t bitmap) {
  CopierState& state = State();
  if (bitmap == 0) {
    // The library could not make a bitmap of the page the scanner sent.
    NoteScanStop(ScanStop::kPageUnreadable, state.PagesReceived + 1);
    state.CancelRequested = true;
  } else {
    try {
      TakePage(bitmap);
    } catch (...) {
      if (!pageFailure) pageFailure = std::current_exception();
      state.CancelRequested = true;
    }
  }
  // A job that takes no more pages has no sheet pulled for nothing.
  if (state.CancelRequested || ScanStoppedEarly() || ProgramEnding()) state.ReservedResult = tolk::kScanStopRequest;
}

void ScanRoutine(int kind) {
  switch (kind) {
    case 2: SetUpScan(); break;
    case 3: ScanOnce(); break;
    case 4: EndScan(); break;
    default: break;
  }
}

void ScanPages() {
  CopierState& state = State();
  state.CancelRequested = false;
  bool more = true;
  int32_t passes = 0;
  while (more && !state.CancelRequested && !ScanStoppedEarly() && !ProgramEnding()) {
    ++passes;
    ScanRoutine(3);
    if (!state.CancelRequested && !ScanStoppedEarly() && !ProgramEnding() && state.JobMultiPage &&
        !state.JobSheetFeed) {
      state.NextPageAnswer = 0;
      NextPageForm->NextPageLabel->SetCaption(state.NextPage1Msg + " " + std::to_string(passes + 1) + " " +
                                              state.NextPage2Msg);
      NextPageForm->CancelBitBtn->SetDefault(false);
      NextPageForm->OKBitBtn->SetDefault(true);
      NextPageForm->ShowModal();
      more = state.NextPageAnswer == 1;
    } else {
      more = false;
    }
  }
  ScanRoutine(4);
  if (state.PagesReceived > 0 && !ProgramEnding()) {
    PrintStage(kStageBeginDocument);
    PrintStage(state.JobCollate && state.JobMultiPage ? kStageCollated : kStageUncollated);
  }
}

void RunCopyJob() {
  CopierState& state = State();
  gui::PrinterObject& printer = gui::Printer();
  if (printer.Printers().empty()) {
    formlib::ShowNumberedMessage(11, kProductKey);
    return;
  }
  if (printer.Printing()) {
    formlib::ShowNumberedMessage(6, kProductKey);
    return;
  }
  if (state.CopyBusy) {
    formlib::ShowNumberedMessage(7, kProductKey);
    return;
  }
  {
    trace::Span span("copy.job");
    PrintStage(kStageReset);
    SetFormBusy(true);
    ScanRoutine(2);
    state.CopiesWanted = TakeCopiesWanted();
    ScanPages();
    PrintStage(kStageFinish);
    DeleteTempTiff();
    SetFormBusy(false);
  }
  trace::Value("copy.peak_memory_kb", trace::PeakMemoryKb());
  if (ScanStoppedEarly() && !ProgramEnding()) {
    gui::ShowMessage(ScanStopMessage(state.ScanStopped, state.ScanStopPage,
                                     state.DocumentEnded ? state.PagesReceived : 0, state.TempTiffPath));
  }
}

void CopyButtonPressed() {
  if (TRForm->CopyPanel->GetColor() == gui::clLime) {
    std::string failure;
    try {
      RunCopyJob();
    } catch (const std::exception& e) {
      failure = e.what();
      if (failure.empty()) failure = "The copy could not be made.";
    } catch (...) {
      failure = "The copy could not be made.";
    }
    if (!failure.empty()) {
      // The scanner library stays loaded only while a scan runs.
      FreeScannerLibrary();
      PrintStage(kStageAbort);
      DeleteTempTiff();
      for (gui::Panel* panel : {TRForm->CopyPanel, TRForm->Panel1, TRForm->Panel2, TRForm->Panel3, TRForm->Panel4})
        panel->SetEnabled(true);
      TRForm->SelectPrinterBitBtn->SetEnabled(true);
      TRForm->CopyPanel->SetColor(gui::clLime);
      State().CopyBusy = false;
      TRForm->CopyBitBtn->SetFocus();
      TRForm->Repaint();
      // After Exit the program ends: whatever failed, the user asked for it.
      if (!ProgramEnding()) {
        gui::ShowMessage(failure + "\n\nNo copy was printed from this job. Check the scanner and the printer, "
                                   "then press Copy again.");
      }
    }
  }
  TRForm->SetCursor(gui::crDefault);
}

}  // namespace copier
