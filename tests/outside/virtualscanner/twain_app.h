// A small TWAIN application for tests: loads the platform's source manager,
// opens it with a window of its own, opens the virtual scanner and pumps
// messages through MSG_PROCESSEVENT as an application's loop does. Also
// installs the data source built beside the test and writes its profile.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "scanner/twain.h"

namespace vstest {

using namespace twain;

// Writes C:\windows\VirtualScanner.ini (empty text: no profile at all).
void WriteProfile(const std::string& text);

class TwainApp {
 public:
  TwainApp();
  ~TwainApp();
  TwainApp(const TwainApp&) = delete;
  TwainApp& operator=(const TwainApp&) = delete;

  bool Loaded() const { return entry_ != nullptr; }
  TW_UINT16 OpenManager();
  TW_UINT16 CloseManager();
  // Opens the default source, or the one named.
  TW_UINT16 OpenSource(const char* productName = nullptr);
  TW_UINT16 CloseSource();

  // A call to the manager (dest null) or to the open source.
  TW_UINT16 Manager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
  TW_UINT16 Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
  // Condition code of the source's last operation.
  TW_UINT16 SourceStatus();

  TW_UINT16 Enable(bool showUI);
  TW_UINT16 Disable();

  // Pumps the queue through MSG_PROCESSEVENT until the source sends an
  // event (MSG_XFERREADY, MSG_CLOSEDSREQ) or the time is up (MSG_NULL).
  TW_UINT16 WaitEvent(DWORD timeoutMs = 5000);

  // Capability helpers: MSG_GET/GETCURRENT/GETDEFAULT/RESET with the
  // container copied out of the global block (freed here).
  struct Container {
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 conType = 0;
    std::vector<uint8_t> bytes;
  };
  Container GetCap(TW_UINT16 msg, TW_UINT16 cap);
  TW_UINT16 SetOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 item);
  // The one value (current or default) as a number; NaN when it fails.
  double Value(TW_UINT16 msg, TW_UINT16 cap);

  // One native transfer; the DIB bytes (copied, block freed) on XFERDONE.
  TW_UINT16 NativeXfer(std::vector<uint8_t>& dib);
  TW_UINT16 EndXfer(TW_UINT16& count);

  HWND Window() const { return window_; }
  TW_IDENTITY& SourceId() { return source_; }

 private:
  HMODULE module_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
  HWND window_ = nullptr;
  TW_IDENTITY app_{};
  TW_IDENTITY source_{};
  bool managerOpen_ = false;
  bool sourceOpen_ = false;
};

// Number from a container item at a position (enumeration/array) or of a
// one value, by item type.
double ItemAt(const TwainApp::Container& c, size_t index);
size_t ItemCount(const TwainApp::Container& c);

}  // namespace vstest
