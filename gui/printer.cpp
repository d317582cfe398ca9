/*
 * Implements the printer object over the Windows spooler. The printer list is read from
 * EnumPrinters on first need and cached in list_, with index_ naming the current printer, and a
 * test list can replace it. Page settings are kept per device name in modes_ and passed to
 * CreateDC and CreateIC. A job runs BeginDoc, any NewPage calls, then EndDoc or Abort; printing_
 * blocks changing the printer or its settings in between.
 */
#include "gui/printer.h"

#include <winspool.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "gui/exception.h"
#include "gui/text.h"

namespace gui {

namespace {
struct ClosePrinterHandle {
  void operator()(HANDLE h) const { ::ClosePrinter(h); }
};
using PrinterHandle = UniqueHandle<handle_traits::Simple<HANDLE, ClosePrinterHandle>>;
}  // namespace

// Every query calls this first, so list_ is set afterwards; the first EnumPrintersW call only asks
// for the buffer size.
void PrinterObject::EnsureList() {
  if (list_) return;
  std::vector<Entry> entries;
  DWORD needed = 0, count = 0;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  ::EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed ? needed : 1);
  if (needed && ::EnumPrintersW(flags, nullptr, 2, buf.data(), needed, &needed, &count)) {
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    for (DWORD i = 0; i < count; ++i) {
      std::string name = info[i].pPrinterName ? Narrow(info[i].pPrinterName) : std::string();
      std::string port = info[i].pPortName ? Narrow(info[i].pPortName) : std::string();
      // A printer P on port LPT1 shows as "P on LPT1", while the device keeps the bare name
      // CreateDC takes.
      entries.push_back({port.empty() ? name : name + " on " + port, name});
    }
  }
  list_ = std::move(entries);
  // The first entry is current unless the system default matches a device name below.
  index_ = list_->empty() ? -1 : 0;
  wchar_t def[512];
  DWORD size = 512;
  if (::GetDefaultPrinterW(def, &size)) {
    std::string name = Narrow(def);
    for (size_t i = 0; i < list_->size(); ++i)
      if ((*list_)[i].device == name) index_ = int(i);
  }
}

std::vector<std::string> PrinterObject::Printers() {
  EnsureList();
  std::vector<std::string> out;
  for (const auto& e : *list_) out.push_back(e.entry);
  return out;
}

int PrinterObject::PrinterIndex() {
  EnsureList();
  return index_;
}

void PrinterObject::SetPrinterIndex(int index) {
  EnsureList();
  if (printing_) throw EPrinter("The printer cannot be changed while printing");
  if (index == -1) {
    // A test list has nothing to re-read, so -1 leaves the selection as it is.
    if (fake_) return;  // the test list has no default of its own
    list_.reset();
    EnsureList();
    return;
  }
  if (index < 0 || index >= int(list_->size())) throw EPrinter("Printer index out of range");
  index_ = index;
}

std::string PrinterObject::DeviceName() {
  EnsureList();
  return index_ >= 0 ? (*list_)[index_].device : std::string();
}

bool PrinterObject::SelectDevice(const std::string& device) {
  EnsureList();
  for (size_t i = 0; i < list_->size(); ++i)
    if ((*list_)[i].device == device) {
      // Goes through SetPrinterIndex, so it raises EPrinter during a job.
      SetPrinterIndex(int(i));
      return true;
    }
  return false;
}

void PrinterObject::Refresh() {
  if (fake_ || printing_) return;
  std::string device = DeviceName();
  list_.reset();
  EnsureList();
  // If the old device is gone, the default chosen by EnsureList stays current.
  if (!device.empty()) SelectDevice(device);
}

void PrinterObject::SetPrintersForTesting(std::vector<Entry> entries, int current) {
  fake_ = true;
  list_ = std::move(entries);
  // An out-of-range current falls back to the first entry; an empty list gives -1.
  index_ = list_->empty() ? -1 : (current >= 0 && current < int(list_->size()) ? current : 0);
}

void PrinterObject::UseSystemPrinters() {
  fake_ = false;
  list_.reset();
  modes_.clear();
}

const DEVMODEW* PrinterObject::KeptMode(const std::string& device) const {
  auto kept = modes_.find(device);
  return kept == modes_.end() ? nullptr : reinterpret_cast<const DEVMODEW*>(kept->second.data());
}

std::vector<BYTE> PrinterObject::DeviceMode() {
  const std::string device = DeviceName();
  if (device.empty()) return {};
  if (auto kept = modes_.find(device); kept != modes_.end()) return kept->second;
  std::wstring name = Widen(device);
  HANDLE raw = nullptr;
  if (!::OpenPrinterW(name.data(), &raw, nullptr)) return {};
  PrinterHandle printer(raw);
  // Asked with no output buffer, DocumentPropertiesW returns the size the full mode needs, driver
  // bytes included.
  const LONG size = ::DocumentPropertiesW(nullptr, printer.Get(), name.data(), nullptr, nullptr, 0);
  if (size < LONG(sizeof(DEVMODEW))) return {};
  std::vector<BYTE> mode(size);
  auto* out = reinterpret_cast<DEVMODEW*>(mode.data());
  if (::DocumentPropertiesW(nullptr, printer.Get(), name.data(), out, nullptr, DM_OUT_BUFFER) != IDOK) return {};
  return mode;
}

void PrinterObject::SetDeviceMode(const DEVMODEW& mode) {
  if (printing_) throw EPrinter("The page settings cannot be changed while printing");
  const std::string device = DeviceName();
  if (device.empty()) throw EPrinter("There is no printer to keep page settings for");
  // The mode must reach at least to the end of dmFields, the flags saying which fields hold
  // values.
  if (mode.dmSize < offsetof(DEVMODEW, dmFields) + sizeof mode.dmFields)
    throw EPrinter("The page settings are not valid");
  const size_t size = size_t(mode.dmSize) + mode.dmDriverExtra;
  // Room for a whole DEVMODEW even when the driver's is shorter.
  std::vector<BYTE> copy(size < sizeof(DEVMODEW) ? sizeof(DEVMODEW) : size);
  // Copies dmSize + dmDriverExtra bytes, for example 200 + 64 = 264, so mode must be followed by
  // its driver's extra bytes.
  std::memcpy(copy.data(), &mode, size);
  modes_[device] = std::move(copy);
}

void PrinterObject::BeginDoc() {
  if (printing_) throw EPrinter("Printing in progress");
  std::string device = DeviceName();
  // An index_ of -1 means no printer at all, while a valid index with an empty device is an entry
  // that cannot print, hence the two errors.
  if (index_ < 0) throw EPrinter("There is no printer installed");
  if (device.empty()) throw EPrinter("Printer selected is not valid");
  dc_.Reset(::CreateDCW(L"WINSPOOL", Widen(device).c_str(), nullptr, KeptMode(device)));
  if (!dc_) throw EPrinter("The printer " + device + " cannot be opened");
  std::wstring title = Widen(title_);
  DOCINFOW di{};
  di.cbSize = sizeof di;
  di.lpszDocName = title.c_str();
  if (::StartDocW(dc_.Get(), &di) <= 0) {
    dc_.Reset();
    throw EPrinter("The printer " + device + " refused the document");
  }
  ::StartPage(dc_.Get());
  // The canvas draws on the job's DC only once the first page has started.
  canvas_.SetHandle(dc_.Get());
  printing_ = true;
  aborted_ = false;
  page_ = 1;
}

void PrinterObject::NewPage() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  ::EndPage(dc_.Get());
  ::StartPage(dc_.Get());
  ++page_;
}

void PrinterObject::EndDoc() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  ::EndPage(dc_.Get());
  int ok = ::EndDoc(dc_.Get());
  // The canvas lets go of the DC before the DC is deleted, and printing_ clears before the error
  // is raised, so a failed EndDoc still ends the job.
  canvas_.SetHandle(nullptr);
  dc_.Reset();
  printing_ = false;
  if (ok <= 0) throw EPrinter("The printer did not accept the end of the document");
}

void PrinterObject::Abort() {
  if (!printing_) return;
  ::AbortDoc(dc_.Get());
  canvas_.SetHandle(nullptr);
  dc_.Reset();
  printing_ = false;
  aborted_ = true;
}

int PrinterObject::DeviceCaps(int index) {
  // During a job the job's DC answers; otherwise a short-lived information context is made with
  // the kept settings, so the page size follows them.
  if (printing_) return ::GetDeviceCaps(dc_.Get(), index);
  std::string device = DeviceName();
  if (device.empty()) return 0;
  DcHandle ic(::CreateICW(L"WINSPOOL", Widen(device).c_str(), nullptr, KeptMode(device)));
  return ic ? ::GetDeviceCaps(ic.Get(), index) : 0;
}

int PrinterObject::PageWidth() { return DeviceCaps(HORZRES); }
int PrinterObject::PageHeight() { return DeviceCaps(VERTRES); }
int PrinterObject::XResolution() { return DeviceCaps(LOGPIXELSX); }
int PrinterObject::YResolution() { return DeviceCaps(LOGPIXELSY); }

PrinterObject& Printer() {
  static PrinterObject printer;
  return printer;
}

}  // namespace gui
