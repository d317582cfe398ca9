#include "copier/printstages.h"

#include <string>

#include "copier/copylayout.h"
#include "copier/forms.h"
#include "copier/spintext.h"
#include "copier/state.h"
#include "copier/trform.h"
#include "gui/application.h"
#include "gui/checkbox.h"
#include "gui/exception.h"
#include "gui/gauge.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/printer.h"
#include "gui/radiogroup.h"
#include "gui/speedbutton.h"
#include "gui/spinedit.h"
#include "win/trace.h"
#include "image/multiimage.h"

namespace copier {

namespace {

bool FaxDown() { return TRForm->FaxButton->Down(); }

// A cancel, or the program ending (Exit, the main window closed): nothing
// more is printed.
bool Stopping() { return State().CancelRequested || gui::App().Terminated(); }

// After a fax job the printer of start-up is current again, however the
// job ended.
void RestoreNormalPrinter() {
  CopierState& state = State();
  if (!state.FaxPrinterSelected && !(TRForm && FaxDown())) return;
  state.FaxPrinterSelected = false;
  gui::PrinterObject& printer = gui::Printer();
  if (printer.Printing()) printer.Abort();
  try {
    printer.SetPrinterIndex(state.NormalPrinterIndex);
  } catch (const gui::EPrinter&) {
    // That printer is gone: the system's default stands in for it.
    printer.SetPrinterIndex(-1);
  }
}

gui::Gauge* Gauge() { return ProgressForm->ProgressGauge; }

void ShowLabel(const std::string& text) {
  ProgressForm->ProgressLabel->SetCaption(text);
  ProgressForm->Repaint();
}

void CloseProgress() {
  Gauge()->Hide();
  ProgressForm->Close();
}

void PrintCurrentImage() {
  CopierState& state = State();
  if (state.PagesPrinted > 0) {
    trace::Span span("copy.print.spool");
    gui::Printer().NewPage();
  }
  gui::App().ProcessMessages();
  trace::Span span("copy.print.spool");
  if (!Stopping()) TRForm->PMultiImage1->PrintImage(0, 0, state.PrintWidthPx, state.PrintHeightPx);
}

// With one page the control already holds it; several are read back from
// the temporary TIFF. A page that cannot be read back ends the job: the
// control would otherwise print another page, or nothing, in its place.
void SelectPage(int32_t page) {
  const CopierState& state = State();
  if (state.PagesReceived <= 1) return;
  trace::Span span("copy.tiff.reload");
  image::TPMultiImage* img = TRForm->PMultiImage1;
  img->SetTiffPage(static_cast<int16_t>(page - 1));
  img->SetImageName(state.TempTiffPath);
  if (img->Picture().Empty() && !Stopping()) {
    throw gui::Exception("Page " + std::to_string(page) + " could not be read back from the temporary file " +
                         state.TempTiffPath + ".");
  }
}

bool ShowProgressWindow() {
  ProgressForm->Show();
  gui::App().ProcessMessages();
  if (Stopping()) return false;
  Gauge()->Show();
  return true;
}

void BeginDocument() {
  CopierState& state = State();
  const bool fax = FaxDown();
  if (fax) {
    state.FaxPrinterSelected = true;
    gui::Printer().SetPrinterIndex(state.FaxPrinterIndex);
  }
  ProgressForm->FaxImage->SetVisible(fax);
  ProgressForm->PrinterImage->SetVisible(!fax);
  ShowLabel(state.PrintingMsg);
  // The print queue and the PDF printer name the job after its title.
  if (gui::Printer().Title().empty()) gui::Printer().SetTitle(kPrintJobTitle);
  trace::Span span("copy.print.spool");
  gui::Printer().BeginDoc();
  Gauge()->Hide();
  // A cancel that came during the scan does not stop the pages received
  // from printing.
  ResetPrintProgress();
}

void Finish() {
  CopierState& state = State();
  gui::PrinterObject& printer = gui::Printer();
  const bool fax = FaxDown();
  if (!Stopping() && state.PagesPrinted >= 1) {
    Gauge()->Hide();
    ShowLabel(fax ? state.FaxSendingMsg : state.PrnSendingMsg);
    // A failed end of the document goes to the Copy button's recovery,
    // which puts the printer of start-up back too.
    trace::Span span("copy.print.spool");
    printer.EndDoc();
    state.DocumentEnded = true;
  } else if (printer.Printing()) {
    printer.Abort();
  }
  CloseProgress();
  RestoreNormalPrinter();
}

void Abort() {
  gui::PrinterObject& printer = gui::Printer();
  if (printer.Printing()) printer.Abort();
  if (ProgressForm) CloseProgress();
  RestoreNormalPrinter();
}

void PrintUncollated() {
  CopierState& state = State();
  if (!ShowProgressWindow()) return;
  for (int32_t page = state.PagesReceived; page >= 1; --page) {
    if (Stopping()) continue;
    ShowLabel(state.PrintingMsg + " " + std::to_string(page));
    SelectPage(page);
    ComputePrintLayout();
    state.CopyIndex = 0;
    while (state.CopyIndex < state.CopiesWanted && !Stopping()) {
      ++state.CopyIndex;
      ShowLabel(state.PrintingMsg + " " + std::to_string(state.CopyIndex) + "/" + std::to_string(page));
      PrintCurrentImage();
      ++state.PagesPrinted;
    }
  }
}

void PrintCollated() {
  CopierState& state = State();
  if (!ShowProgressWindow()) return;
  state.CopyIndex = 0;
  // A cancel ends the sets as well as the pages.
  while (state.CopyIndex < state.CopiesWanted && !Stopping()) {
    ++state.CopyIndex;
    for (int32_t page = state.PagesReceived; page >= 1; --page) {
      if (Stopping()) continue;
      ShowLabel(state.PrintingMsg + " " + std::to_string(state.CopyIndex) + "/" + std::to_string(page));
      gui::App().ProcessMessages();
      if (!Stopping()) {
        SelectPage(page);
        ComputePrintLayout();
        PrintCurrentImage();
      }
      ++state.PagesPrinted;
    }
  }
}

}  // namespace

void ResetPrintProgress() {
  CopierState& state = State();
  if (ProgressForm) Gauge()->SetProgress(0);
  state.CancelRequested = false;
  state.LastShownProgress = 0;
}

void ComputePrintLayout() {
  CopierState& state = State();
  gui::PrinterObject& printer = gui::Printer();
  const PaperSizes& sizes = state.PaperSizeSlots;
  const PaperSizeSlot* copy = sizes.SlotOfItem(TRForm->CopySizeRadioGroup->ItemIndex());
  const PaperSizeSlot* print = sizes.SlotOfItem(TRForm->PrintSizeRadioGroup->ItemIndex());
  PrintLayoutInput in;
  in.copyHeightMm = copy ? copy->heightMm : 0;
  in.printWidthMm = print ? print->widthMm : 0;
  in.printHeightMm = print ? print->heightMm : 0;
  in.sameSize = copy == print;
  // A size that is no number of at least 1 prints at 100 %, and the box
  // shows it.
  gui::SpinEdit* sizeBox = TRForm->SizeChangeSpinEdit;
  in.percent = IntegerOr(SpinEditText(*sizeBox), 0);
  if (in.percent < 1) {
    in.percent = kFallbackSizePercent;
    sizeBox->SetValue(in.percent);
  }
  in.naturalPercent = state.NaturalSizePercent;
  in.dpiX = printer.XResolution();
  in.dpiY = printer.YResolution();
  in.pageWidth = printer.PageWidth();
  in.pageHeight = printer.PageHeight();
  in.sheetFeed = state.JobSheetFeed;
  in.scanResolution = state.ScanResolution;
  in.scannedHeight = state.ScannedHeight;
  const PrintSize size = ComputePrintSize(in);
  state.PrintWidthPx = size.width;
  state.PrintHeightPx = size.height;
}

void PrintStage(int stage) {
  switch (stage) {
    case kStageReset: State().PagesPrinted = 0; break;
    case kStageBeginDocument: BeginDocument(); break;
    case kStageFinish: Finish(); break;
    case kStageAbort: Abort(); break;
    case kStageUncollated: PrintUncollated(); break;
    case kStageCollated: PrintCollated(); break;
    default: break;
  }
}

}  // namespace copier
