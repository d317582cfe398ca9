// The protocol layer of the virtual scanner: the DS_Entry the source
// manager calls, the session state checked against the state table at every
// triplet, one handler per triplet, the condition code DAT_STATUS reports,
// and the events (MSG_XFERREADY, MSG_CLOSEDSREQ) sent through the source
// manager's DSM_Entry.
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "outside/virtualscanner/device.h"
#include "outside/virtualscanner/profile.h"
#include "outside/virtualscanner/scan_dialog.h"
#include "outside/virtualscanner/state_table.h"
#include "win/trace.h"
#include "scanner/twain.h"

using namespace twain;

namespace vscan {
namespace {

// A name without a path, which the profile functions look for in the Windows directory.
constexpr char kProfile[] = "VirtualScanner.ini";

// Set once in DllMain and used by EnableDs as the module that owns the dialog's class and windows.
HINSTANCE g_module = nullptr;

// ---- platform glue: profile, files, global memory --------------------------

std::optional<std::string> ReadProfile(const std::string& section, const std::string& key) {
  // This default is compared afterwards to tell an absent key from a key whose value is empty.
  static const char kAbsent[] = "\x01";
  char buffer[1024];
  GetPrivateProfileStringA(section.c_str(), key.c_str(), kAbsent, buffer, sizeof buffer, kProfile);
  if (std::strcmp(buffer, kAbsent) == 0) return std::nullopt;
  return std::string(buffer);
}

bool ReadPageFile(const std::string& name, std::vector<uint8_t>& bytes) {
  std::string path = name;
  // A name counts as absolute when its second character is a colon or it starts with a slash or
  // backslash. Any other name is read from the Windows directory, for example "pages\\a.bmp"
  // becomes "<Windows directory>\\pages\\a.bmp".
  const bool absolute = path.size() > 1 && (path[1] == ':' || path[0] == '\\' || path[0] == '/');
  if (!absolute) {
    char dir[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(dir, sizeof dir);
    // Zero means the call failed, and a count at or above the buffer size means the path did not
    // fit.
    if (n == 0 || n >= sizeof dir) return false;
    path = std::string(dir) + (dir[n - 1] == '\\' ? "" : "\\") + path;
  }
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // Files larger than 256 << 20 bytes (256 MiB) are refused before anything is read.
  bool ok = GetFileSizeEx(f, &size) && size.QuadPart <= (256 << 20);
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty file succeeds without calling ReadFile, and a short read counts as failure.
    ok = bytes.empty() || (ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                           got == bytes.size());
  }
  CloseHandle(f);
  return ok;
}

// A movable global block holding bytes, or null.
HGLOBAL ToGlobal(const std::vector<uint8_t>& bytes) {
  // GHND makes the block movable and zeroed. An empty vector still gets a 1-byte block, so the
  // caller always receives a lockable handle.
  HGLOBAL h = GlobalAlloc(GHND, bytes.empty() ? 1 : bytes.size());
  if (h == nullptr) return nullptr;
  void* p = GlobalLock(h);
  if (p == nullptr) {
    GlobalFree(h);
    return nullptr;
  }
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

// A movable block whose memory is already discarded: a handle that cannot
// be locked.
HGLOBAL DiscardedGlobal() {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 1);
  return h ? GlobalDiscard(h) : nullptr;
}

TW_FIX32 Fix32(double value) {
  TW_FIX32 f;
  SplitFix32(value, f.Whole, f.Frac);
  return f;
}

void CopyName(TW_STR32& field, const std::string& text) {
  std::memset(field, 0, sizeof field);
  // After the memset, copying at most sizeof field - 1 bytes leaves the last byte zero, so a long
  // name is cut but always terminated.
  std::strncpy(field, text.c_str(), sizeof field - 1);
}

// ---- the session --------------------------------------------------------

struct Answer {
  // The return code goes back from Entry, and the condition code is kept for the next DAT_STATUS.
  TW_UINT16 rc;
  TW_UINT16 cc;
};
constexpr Answer kSuccess{TWRC_SUCCESS, TWCC_SUCCESS};
constexpr Answer Failure(TW_UINT16 cc) { return Answer{TWRC_FAILURE, cc}; }

class Session {
 public:
  TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

 private:
  Answer Dispatch(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  // One handler per triplet (or per family of triplets sharing a structure).
  Answer IdentityGet(TW_IDENTITY* id);
  Answer OpenDs(TW_IDENTITY* origin, TW_IDENTITY* id);
  Answer CloseDs();
  Answer Capability(TW_UINT16 msg, TW_CAPABILITY* cap);
  Answer ProcessEvent(TW_EVENT* event);
  Answer PendingGet(TW_PENDINGXFERS* p);
  Answer EndXfer(TW_PENDINGXFERS* p);
  Answer PendingReset(TW_PENDINGXFERS* p);
  Answer StatusGet(TW_STATUS* s);
  Answer EnableDs(TW_USERINTERFACE* ui);
  Answer DisableDs();
  Answer ImageInfoGet(TW_IMAGEINFO* info);
  Answer ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT* layout);
  Answer NativeXfer(TW_UINT32* handle);

  void FillIdentity(TW_IDENTITY& id, const DeviceConfig& device) const;
  void Announce(TW_UINT16 msg);
  void OnDialog(bool scan);

  DsState state_ = DsState::Closed;
  // Copied at open and used as the destination of every event Announce sends.
  TW_IDENTITY app_{};
  // The source's own identity as returned at open, including the Id the source manager assigned;
  // Announce sends it as the origin.
  TW_IDENTITY self_{};
  std::unique_ptr<Device> device_;
  // Filled by Entry after most triplets and cleared by StatusGet when read.
  TW_UINT16 condition_ = TWCC_SUCCESS;
  ScanDialog dialog_;
  // Position in the device listing served by IdentityGet while no device is open; reset at open.
  int identityCursor_ = 0;
  // An event the source manager could not take; handed over at the next
  // MSG_PROCESSEVENT instead.
  TW_UINT16 heldEvent_ = MSG_NULL;
};

// One session per loaded module; DS_Entry sends every call here.
Session g_session;

void Session::FillIdentity(TW_IDENTITY& id, const DeviceConfig& device) const {
  // The Id belongs to the source manager.
  id.Version.MajorNum = 1;
  id.Version.MinorNum = 0;
  id.Version.Language = TWLG_ENGLISH;
  id.Version.Country = TWCY_BRITAIN;
  CopyName(id.Version.Info, device.versionInfo);
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 9;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  CopyName(id.Manufacturer, device.manufacturer);
  CopyName(id.ProductFamily, device.productFamily);
  CopyName(id.ProductName, device.productName);
}

TW_UINT16 Session::Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  Answer a;
  try {
    // No exception leaves the DLL: running out of memory becomes TWCC_LOWMEMORY and anything else
    // becomes TWCC_BUMMER.
    a = Dispatch(origin, dg, dat, msg, data);
  } catch (const std::bad_alloc&) {
    a = Failure(TWCC_LOWMEMORY);
  } catch (...) {
    a = Failure(TWCC_BUMMER);
  }
  // DAT_STATUS reports the condition of the operation before it; the event
  // messages come all the time and leave it alone unless they fail.
  if (!(dat == DAT_STATUS || (dat == DAT_EVENT && a.rc != TWRC_FAILURE))) condition_ = a.cc;
  return a.rc;
}

Answer Session::Dispatch(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  // Until a device is open there is no profile to ask, so the lenient rules apply.
  const bool strict = device_ && device_->Config().strictStates;
  switch (CheckTriplet(dg, dat, msg, state_, strict)) {
    case TripletCheck::Unknown: return Failure(TWCC_BADPROTOCOL);
    case TripletCheck::WrongState: return Failure(TWCC_SEQERROR);
    case TripletCheck::Allowed: break;
  }
  // Every triplet the source answers takes a structure.
  if (data == nullptr) return Failure(TWCC_BADVALUE);
  if (dg == DG_CONTROL) {
    switch (dat) {
      case DAT_IDENTITY:
        if (msg == MSG_GET) return IdentityGet(static_cast<TW_IDENTITY*>(data));
        if (msg == MSG_OPENDS) return OpenDs(origin, static_cast<TW_IDENTITY*>(data));
        // The state table lets only MSG_GET, MSG_OPENDS and MSG_CLOSEDS through for DAT_IDENTITY,
        // so what remains here is MSG_CLOSEDS; the same reasoning applies to the last branches of
        // DAT_PENDINGXFERS and DAT_USERINTERFACE.
        return CloseDs();
      case DAT_CAPABILITY: return Capability(msg, static_cast<TW_CAPABILITY*>(data));
      case DAT_EVENT: return ProcessEvent(static_cast<TW_EVENT*>(data));
      case DAT_PENDINGXFERS:
        if (msg == MSG_GET) return PendingGet(static_cast<TW_PENDINGXFERS*>(data));
        if (msg == MSG_ENDXFER) return EndXfer(static_cast<TW_PENDINGXFERS*>(data));
        return PendingReset(static_cast<TW_PENDINGXFERS*>(data));
      case DAT_STATUS: return StatusGet(static_cast<TW_STATUS*>(data));
      case DAT_USERINTERFACE:
        if (msg == MSG_ENABLEDS) return EnableDs(static_cast<TW_USERINTERFACE*>(data));
        return DisableDs();
    }
  } else {
    switch (dat) {
      case DAT_IMAGEINFO: return ImageInfoGet(static_cast<TW_IMAGEINFO*>(data));
      case DAT_IMAGELAYOUT: return ImageLayout(msg, static_cast<TW_IMAGELAYOUT*>(data));
      case DAT_IMAGENATIVEXFER: return NativeXfer(static_cast<TW_UINT32*>(data));
    }
  }
  return Failure(TWCC_BADPROTOCOL);
}

Answer Session::IdentityGet(TW_IDENTITY* id) {
  // Open: the open device. Closed: one device per call, the last one twice
  // to end the source manager's listing, then from the first again.
  if (device_) {
    FillIdentity(*id, device_->Config());
    return kSuccess;
  }
  // The profile is read again at each call, so the listing follows edits to the file.
  const int count = ReadDeviceCount(ReadProfile);
  // With two devices: the cursor goes 0 to 1 (device 0), then 1 to 2 (device 1), then 2 is not
  // below 2, so device 1 is returned again and the cursor wraps to 0.
  int index = identityCursor_;
  if (identityCursor_ < count) {
    ++identityCursor_;
  } else {
    index = count - 1;
    identityCursor_ = 0;
  }
  FillIdentity(*id, ReadDeviceConfig(ReadProfile, index));
  return kSuccess;
}

Answer Session::OpenDs(TW_IDENTITY* origin, TW_IDENTITY* id) {
  const int count = ReadDeviceCount(ReadProfile);
  int chosen = 0;
  // The device whose product name matches the requested one, compared up to the field's size, is
  // opened; with no match, device 0 is opened.
  for (int i = 0; i < count; ++i) {
    if (std::strncmp(ReadDeviceConfig(ReadProfile, i).productName.c_str(), id->ProductName,
                     sizeof id->ProductName) == 0) {
      chosen = i;
      break;
    }
  }
  DeviceConfig config = ReadDeviceConfig(ReadProfile, chosen);
  // A refused open leaves the state at 3 and no device is created.
  if (config.faults.refuseOpen) return Failure(TWCC_OPERATIONERROR);
  device_ = std::make_unique<Device>(std::move(config), ReadProfile, ReadPageFile);
  FillIdentity(*id, device_->Config());
  // Copied after FillIdentity, so self_ holds the Id the source manager put in the structure
  // together with this source's names.
  self_ = *id;
  if (origin != nullptr) app_ = *origin;
  // An event held from an earlier session must not reach the new one.
  heldEvent_ = MSG_NULL;
  identityCursor_ = 0;
  state_ = DsState::Open;
  return kSuccess;
}

Answer Session::CloseDs() {
  // Also from states 5 to 7 unless the profile is strict: the dialog goes
  // and pending pages are dropped.
  heldEvent_ = MSG_NULL;
  dialog_.Close();
  device_.reset();
  state_ = DsState::Closed;
  return kSuccess;
}

Answer Session::Capability(TW_UINT16 msg, TW_CAPABILITY* cap) {
  std::vector<uint8_t> in;
  if (msg == MSG_SET) {
    // A set needs a container. The whole global block is copied, and GlobalSize may report more
    // bytes than the caller filled.
    if (cap->hContainer == nullptr) return Failure(TWCC_BADVALUE);
    const SIZE_T size = GlobalSize(cap->hContainer);
    const void* p = GlobalLock(cap->hContainer);
    if (p == nullptr) return Failure(TWCC_BADVALUE);
    in.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
    GlobalUnlock(cap->hContainer);
  }
  // The state table allows capabilities only in states 4 to 7, and OpenDs creates device_ before
  // entering state 4.
  CapAnswer a = device_->Caps().Handle(msg, cap->Cap, cap->ConType, in.data(), in.size());
  if (a.rc != TWRC_SUCCESS) return Answer{a.rc, a.cc};
  if (msg != MSG_SET) {
    // For every message other than a set, the answer goes back in a new global block that replaces
    // hContainer.
    HGLOBAL h = ToGlobal(a.container);
    if (h == nullptr) return Failure(TWCC_LOWMEMORY);
    cap->ConType = a.conType;
    cap->hContainer = h;
  }
  return kSuccess;
}

Answer Session::ProcessEvent(TW_EVENT* event) {
  event->TWMessage = MSG_NULL;
  // In state 4 the source has no dialog and no events, so every message is left to the
  // application.
  if (state_ == DsState::Open) return Answer{TWRC_NOTDSEVENT, TWCC_SUCCESS};
  // A held event is handed over before any dialog message is examined, and only once.
  if (heldEvent_ != MSG_NULL) {
    event->TWMessage = heldEvent_;
    heldEvent_ = MSG_NULL;
    return Answer{TWRC_DSEVENT, TWCC_SUCCESS};
  }
  auto* m = static_cast<MSG*>(event->pEvent);
  // IsDialogMessageA gives the modeless dialog its keyboard handling. A message it takes is
  // reported as DSEVENT, so the application does not dispatch it again.
  if (m != nullptr && dialog_.Window() != nullptr && IsDialogMessageA(dialog_.Window(), m))
    return Answer{TWRC_DSEVENT, TWCC_SUCCESS};
  return Answer{TWRC_NOTDSEVENT, TWCC_SUCCESS};
}

Answer Session::PendingGet(TW_PENDINGXFERS* p) {
  p->Count = device_->PendingCount();
  return kSuccess;
}

Answer Session::EndXfer(TW_PENDINGXFERS* p) {
  // EndTransfer returns the pages still pending. With none left the session goes back to state 5
  // and Scan is turned on again; otherwise it stays in state 6 for the next page.
  p->Count = device_->EndTransfer();
  if (p->Count == 0) {
    state_ = DsState::Enabled;
    dialog_.SetScanning(false);
  } else {
    state_ = DsState::TransferReady;
  }
  return kSuccess;
}

Answer Session::PendingReset(TW_PENDINGXFERS* p) {
  device_->ResetPending();
  p->Count = 0;
  state_ = DsState::Enabled;
  dialog_.SetScanning(false);
  return kSuccess;
}

Answer Session::StatusGet(TW_STATUS* s) {
  s->ConditionCode = condition_;
  s->Reserved = 0;
  // Reading the status clears it, so a second read reports success.
  condition_ = TWCC_SUCCESS;
  return kSuccess;
}

Answer Session::EnableDs(TW_USERINTERFACE* ui) {
  if (device_->Config().faults.refuseEnable) return Failure(TWCC_OPERATIONERROR);
  state_ = DsState::Enabled;
  const DeviceConfig& c = device_->Config();
  // The dialog opens when asked for, or when the profile says it cannot be hidden.
  if (ui->ShowUI || c.alwaysShowUI) {
    const bool shown = dialog_.Open(g_module, static_cast<HWND>(ui->hParent), c.uiAnswer, c.uiAnswerDelay,
                                    [this](bool scan) { OnDialog(scan); });
    if (!shown) {
      // If the dialog cannot be created, enabling is undone back to state 4.
      state_ = DsState::Open;
      return Failure(TWCC_LOWMEMORY);
    }
    // Asked to hide a dialog it cannot hide: enabled, with the dialog.
    return ui->ShowUI ? kSuccess : Answer{TWRC_CHECKSTATUS, TWCC_SUCCESS};
  }
  // No user interface: the page on the glass (or the feeder) is ready at once.
  device_->StartBatch();
  state_ = DsState::TransferReady;
  Announce(MSG_XFERREADY);
  return kSuccess;
}

void Session::OnDialog(bool scan) {
  // Clicks outside state 5 are ignored; for example, a second Scan while pages are pending does
  // nothing.
  if (state_ != DsState::Enabled) return;
  if (scan) {
    device_->StartBatch();
    dialog_.SetScanning(true);
    state_ = DsState::TransferReady;
    Announce(MSG_XFERREADY);
  } else {
    // Cancel only asks the application to close the source; the state stays at 5 until the
    // application disables it.
    Announce(MSG_CLOSEDSREQ);
  }
}

Answer Session::DisableDs() {
  // From state 6 only when the profile allows it: the pages still pending
  // are dropped.
  device_->ResetPending();
  dialog_.Close();
  heldEvent_ = MSG_NULL;
  state_ = DsState::Open;
  return kSuccess;
}

Answer Session::ImageInfoGet(TW_IMAGEINFO* info) {
  const ImageDescription d = device_->Describe();
  // Zeroing first leaves every BitsPerSample entry beyond samplesPerPixel at 0, and also Planar
  // and Compression.
  std::memset(info, 0, sizeof *info);
  info->XResolution = Fix32(d.xResolution);
  info->YResolution = Fix32(d.yResolution);
  info->ImageWidth = d.width;
  info->ImageLength = d.height;
  info->SamplesPerPixel = static_cast<TW_INT16>(d.samplesPerPixel);
  for (int i = 0; i < d.samplesPerPixel; ++i) info->BitsPerSample[i] = static_cast<TW_INT16>(d.bitsPerSample);
  info->BitsPerPixel = static_cast<TW_INT16>(d.bitsPerPixel);
  info->Planar = 0;
  info->PixelType = static_cast<TW_INT16>(d.pixelType);
  info->Compression = 0;
  return kSuccess;
}

Answer Session::ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT* layout) {
  Answer a = kSuccess;
  if (msg == MSG_SET) {
    const Frame f{FromFix32(layout->Frame.Left), FromFix32(layout->Frame.Top), FromFix32(layout->Frame.Right),
                  FromFix32(layout->Frame.Bottom)};
    switch (device_->SetFrameInUnits(f)) {
      case FrameResult::Refused: return Failure(TWCC_BADVALUE);
      // A clipped frame is accepted with TWRC_CHECKSTATUS, and the frame actually kept is written
      // back below.
      case FrameResult::Clipped: a = Answer{TWRC_CHECKSTATUS, TWCC_SUCCESS}; break;
      case FrameResult::Accepted: break;
    }
  } else if (msg == MSG_RESET) {
    device_->ResetFrame();
  }
  // Every message writes a frame back: MSG_GETDEFAULT gives the default, and all others give the
  // current frame after any set or reset.
  const Frame f = msg == MSG_GETDEFAULT ? device_->DefaultFrameInUnits() : device_->FrameInUnits();
  layout->Frame.Left = Fix32(f.left);
  layout->Frame.Top = Fix32(f.top);
  layout->Frame.Right = Fix32(f.right);
  layout->Frame.Bottom = Fix32(f.bottom);
  layout->DocumentNumber = 1;
  layout->PageNumber = 1;
  layout->FrameNumber = 1;
  return a;
}

Answer Session::NativeXfer(TW_UINT32* handle) {
  trace::Span span("copy.scanner.render");
  Transfer t = device_->TransferPage();
  switch (t.outcome) {
    case XferOutcome::Done: {
      // When the device marks the page as unlockable, a discarded block is handed over in place of
      // the page bytes.
      HGLOBAL h = t.unlockable ? DiscardedGlobal() : ToGlobal(t.dib);
      if (h == nullptr) return Failure(TWCC_LOWMEMORY);
      *handle = static_cast<TW_UINT32>(reinterpret_cast<UINT_PTR>(h));
      // Both a finished and a cancelled page move to state 7, where MSG_ENDXFER is expected next.
      state_ = DsState::Transferring;
      return Answer{TWRC_XFERDONE, TWCC_SUCCESS};
    }
    case XferOutcome::Cancelled:
      state_ = DsState::Transferring;
      return Answer{TWRC_CANCEL, TWCC_SUCCESS};
    // A failed transfer leaves the state at 6.
    case XferOutcome::LowMemory: return Failure(TWCC_LOWMEMORY);
    case XferOutcome::Failed: break;
  }
  return Failure(TWCC_OPERATIONERROR);
}

void Session::Announce(TW_UINT16 msg) {
  // The source manager that loaded us is already in the process.
  HMODULE manager = GetModuleHandleA("twain_32.dll");
  auto entry = manager ? reinterpret_cast<DSMENTRYPROC>(GetProcAddress(manager, "DSM_Entry")) : nullptr;
  // If the source manager cannot be reached or refuses the message, the event is held for the next
  // MSG_PROCESSEVENT.
  if (entry == nullptr || entry(&self_, &app_, DG_CONTROL, DAT_NULL, msg, nullptr) != TWRC_SUCCESS)
    heldEvent_ = msg;
}

}  // namespace
}  // namespace vscan

extern "C" {

TW_UINT16 WINAPI DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                                TW_MEMREF data) {
  return vscan::g_session.Entry(origin, dg, dat, msg, data);
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Kept for the dialog. Thread attach and detach notifications are turned off because nothing
    // here handles them.
    vscan::g_module = module;
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}

}  // extern "C"
