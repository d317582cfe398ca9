// The printer object: the printer list, the current printer and one print
// job at a time.
//
// Entries of the list read "<printer name> on <port>" ("CopierPDF on
// CUPS:CopierPDF"), or the bare printer name when it has no port. The
// current printer is the system's default printer until PrinterIndex is
// set. Page settings (orientation, paper, ...) chosen for a printer are
// kept for it: its jobs and its page size follow them.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gui/graphics.h"
#include "gui/handles.h"

namespace gui {

class PrinterObject {
 public:
  struct Entry {
    std::string entry;   // as Printers() shows it
    std::string device;  // the printer name CreateDC takes; empty: cannot print
  };

  std::vector<std::string> Printers();
  // -1 with no printer.
  int PrinterIndex();
  // -1 selects the default printer. Raises EPrinter for an index out of range.
  void SetPrinterIndex(int index);
  // Device name of the current printer (empty with none).
  std::string DeviceName();
  // Makes the printer with this device name current; false when none has it.
  bool SelectDevice(const std::string& device);
  // Reads the list again from the system (keeps the current device if it is still there).
  void Refresh();

  // The current printer's page settings (a DEVMODEW with its driver's
  // extra bytes): those kept for it, else its driver's defaults. Empty
  // with no printer or when the driver gives none.
  std::vector<BYTE> DeviceMode();
  // Keeps a copy of these settings (dmSize + dmDriverExtra bytes) for the
  // current printer. Raises EPrinter during a job, with no printer, and for
  // a mode too short to hold its fields.
  void SetDeviceMode(const DEVMODEW& mode);

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& t) { title_ = t; }
  bool Printing() const { return printing_; }
  bool Aborted() const { return aborted_; }
  // Raises EPrinter when there is no printer, it cannot be opened or a job runs.
  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  int PageNumber() const { return page_; }
  // Drawing surface of the job (valid between BeginDoc and EndDoc).
  Canvas& GetCanvas() { return canvas_; }
  // Of the current printer (printable area in pixels, dots per inch); read
  // from an information context outside a job. 0 with no printer.
  int PageWidth();
  int PageHeight();
  int XResolution();
  int YResolution();

  // Test seam: replaces the list the system gives (entries with an empty
  // device cannot print) until UseSystemPrinters, which also forgets the
  // page settings kept so far.
  void SetPrintersForTesting(std::vector<Entry> entries, int current = 0);
  void UseSystemPrinters();

 private:
  void EnsureList();
  int DeviceCaps(int index);
  // The settings kept for the device, or nullptr (the driver's defaults).
  const DEVMODEW* KeptMode(const std::string& device) const;

  std::optional<std::vector<Entry>> list_;
  std::map<std::string, std::vector<BYTE>> modes_;  // by device name
  bool fake_ = false;
  int index_ = -1;
  std::string title_;
  bool printing_ = false, aborted_ = false;
  int page_ = 0;
  DcHandle dc_;
  Canvas canvas_;
};

PrinterObject& Printer();

}  // namespace gui
