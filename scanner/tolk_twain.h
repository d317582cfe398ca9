// TTolkTWAIN: the one object of the scanner library that talks to the
// TWAIN source manager. Session and state machine, capability negotiation
// with the report and scanner list files, scan set-up, the event loop on
// the caller's thread and native transfer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "scanner/capability_report.h"
#include "scanner/capability_values.h"
#include "scanner/tolk_api.h"
#include "scanner/twain.h"
#include "win/message_window.h"

namespace tolk {

// Session states. There is no state 5: a finished or cancelled transfer
// puts the session into 6, which counts as enabled.
enum SessionState : int32_t {
  kUnloaded = 0,
  kManagerLoaded = 1,
  kManagerOpen = 2,
  kSourceOpen = 3,
  kSourceEnabled = 4,
  kTransferDone = 6,
};

// Where the session finds its source manager. The defaults are the real
// ones; tests inject an entry point or another module path and host name.
struct SessionOptions {
  DSMENTRYPROC injectedEntry = nullptr;  // used instead of loading a module
  std::string managerPath;               // empty: <Windows>\TWAIN_32.DLL
  std::string hostName;                  // empty: this process's file name
  // Whether the data sources stay loaded for the life of the process once
  // a session of the real source manager has started; none: only on Wine,
  // whose own camera source leaves memory behind at every unload.
  std::optional<bool> keepSourcesLoaded;
};

// True when the process runs under Wine.
bool RunningOnWine();

// How a source manager call went, for the calls whose only question is
// whether they succeeded.
enum class DsmResult : uint8_t { kFailed, kSucceeded };


class TTolkTWAIN {
 public:
  explicit TTolkTWAIN(const SessionOptions& options = SessionOptions());
  ~TTolkTWAIN();
  TTolkTWAIN(const TTolkTWAIN&) = delete;
  TTolkTWAIN& operator=(const TTolkTWAIN&) = delete;

  // Loads and opens the source manager and, with `openAtOnce`, the chosen
  // or default source. Nothing happens for a host whose name ends in "tmp".
  void Startup(bool openAtOnce);
  // Disables and closes the source, closes and unloads the manager.
  void Shutdown();
  // Forgets the session without a call: at process exit the source manager
  // may already be detached.
  void Abandon();

  // --- session -------------------------------------------------------------
  // A call that either succeeds (TWRC_SUCCESS) or fails; without a source
  // manager it fails.
  DsmResult CallSourceManager(bool toSource, uint32_t group, uint16_t dataType, uint16_t message, void* data);
  // DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT: offers the source one message of
  // the event loop. Returns TWAIN's code: TWRC_DSEVENT when the message was
  // the source's, TWRC_NOTDSEVENT when it is the host's (also with no
  // source manager).
  twain::TW_UINT16 ProcessEvent(twain::TW_EVENT& event);
  bool LoadSourceManager();
  void InitAppIdentity();
  bool OpenSourceManager();
  bool OpenDefaultSource();
  bool OpenSource();
  bool EnableSource();
  void DisableSource();
  void CloseSource();
  void DisableAndCloseSource();
  void CloseSourceManager();
  void UnloadSourceManager();
  void Reinitialise();
  bool ChooseSourceByDialog();
  std::string CurrentSourceName();

  // --- capabilities and report files ---------------------------------------
  bool SetCapability(uint16_t capability, float value);
  bool GetCapabilityCurrent(uint16_t capability, float& value);
  bool GetCapabilityDefault(uint16_t capability, float& value);
  bool GetFeederDefault();
  void ReportCapability(uint16_t capability);
  void WriteDefaultScanner();
  void WriteScannerList();
  bool ChooseSourceByNumber(int32_t number);
  // The whole report: scanner list, then every reported capability.
  void WriteReport();

  // --- scanning --------------------------------------------------------------
  struct ScanSettings {
    int32_t contrast = 0, autoBright = 0, brightness = 0, bitDepth = 0, pixelType = 0,
            flavorMode = 0, resolution = 0, units = 0, useFeeder = 0;
    float frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  };
  void PrepareScan(const ScanSettings& s);
  void RunEventLoop(int32_t bitmapKind, TScanPageCallback callback);
  void TransferImages(int32_t bitmapKind, TScanPageCallback callback);
  uint32_t EndTransfer();
  // Set-up, enable and event loop of one `_TolkScanToDib` call; returns how
  // it ended. After each page callback, `hostRequest` (when given) holding
  // kScanStopRequest ends the scan.
  ScanOutcome Scan(int32_t bitmapKind, const ScanSettings& s, TScanPageCallback callback,
                   const int32_t* hostRequest = nullptr);

  // --- read-outs ---------------------------------------------------------------
  int32_t State() const { return state_; }
  bool TwainAvailable() const { return twainAvailable_; }
  bool SourceOpened() const { return sourceOpened_; }
  bool SourceChosen() const { return sourceChosen_; }
  bool Invert() const { return invert_; }
  bool Feeder() const { return feeder_; }
  int32_t ExpectedWidth() const { return expectedWidth_; }
  int32_t ExpectedHeight() const { return expectedHeight_; }
  HWND Window() const { return window_; }
  const twain::TW_IDENTITY& AppIdentity() const { return appIdentity_; }
  const twain::TW_IDENTITY& SourceIdentity() const { return sourceIdentity_; }
  const twain::TW_USERINTERFACE& UserInterface() const { return userInterface_; }

 private:
  // The answer to a capability request, freed when this goes.
  class Container;
  // DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET: takes one page. Returns TWAIN's
  // code: TWRC_XFERDONE with `dib` the page, TWRC_CANCEL or TWRC_FAILURE
  // (also with no source manager).
  twain::TW_UINT16 TransferNativeImage(HANDLE& dib);
  // One call through the loaded entry point; returns TWAIN's code.
  twain::TW_UINT16 Call(bool toSource, uint32_t group, uint16_t dataType, uint16_t message, void* data);
  bool GetCapability(uint16_t capability, uint16_t message, Container& out);
  bool SetOneValue(uint16_t capability, uint16_t itemType, uint32_t item);
  void SetFeeder(int32_t useFeeder);
  void SetTransferCount(int32_t count);
  void SetFromReportOrValue(uint16_t capability, const char* section, int32_t value);
  void SetBrightness(int32_t autoBright, int32_t brightness);
  void SetContrast(int32_t contrast);
  void SetBitDepth(int32_t bitDepth);
  void SetPixelType(int32_t pixelType);
  void SetResolution(int32_t resolution);
  void SetUnits(int32_t units);
  void SetPixelFlavor(int32_t mode);
  void SetImageLayout(const ScanSettings& s);
  void ReadInvertSetting(int32_t pixelType);
  void SetExpectedSize(const ScanSettings& s);
  // Resets pages still pending and disables the source.
  void EndScan();
  // Records how the scan went: a failure outranks a cancel or a stop, which
  // outrank a scan the source ended; the first of each rank stays.
  void NoteOutcome(ScanOutcome outcome);
  HWND OwnWindow();
  void DestroyOwnWindow();

  SessionOptions options_;
  HMODULE module_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
  int32_t state_ = kUnloaded;
  HWND window_ = nullptr;
  HWND parent_ = nullptr;
  std::unique_ptr<win::MessageWindow> ownWindow_;  // the parent when no window is in front
  twain::TW_IDENTITY appIdentity_{};
  twain::TW_IDENTITY sourceIdentity_{};
  twain::TW_IDENTITY scratchIdentity_{};
  twain::TW_USERINTERFACE userInterface_{};
  twain::TW_PENDINGXFERS pendingTransfers_{};
  bool sourceChosen_ = false;
  bool invert_ = false;
  bool feeder_ = false;
  int32_t expectedWidth_ = 0;
  int32_t expectedHeight_ = 0;
  bool twainAvailable_ = false;
  bool sourceOpened_ = false;
  // The source holds pages it has announced and not yet handed over or
  // dropped (from MSG_XFERREADY until a MSG_ENDXFER or MSG_RESET leaves
  // none).
  bool transferPending_ = false;
  // How the running scan ends, and where its host may ask it to stop.
  ScanOutcome scanOutcome_ = kScanEnded;
  const int32_t* hostRequest_ = nullptr;
};

}  // namespace tolk
