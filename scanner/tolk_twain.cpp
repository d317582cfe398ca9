/*
 * Drives one TWAIN session through its states: loading the source manager library (or an injected
 * entry point), opening the manager under a parent window, opening a chosen or default source,
 * setting capabilities, enabling the source and pumping messages until pages are transferred and
 * handed to a page callback. The field state_ records how far the session has come, and the
 * teardown steps check it, so Shutdown and Reinitialise can call every step in order while each
 * acts only at its own level. Capability reads go through Container, which frees the global block
 * the source returns. Report functions write scanner and capability details to profile files;
 * ChooseSourceByNumber reads that scanner list back to pick a source. Scan runs PrepareScan,
 * EnableSource and RunEventLoop in that order and returns the outcome NoteOutcome kept.
 */
#include "scanner/tolk_twain.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "scanner/dib_layout.h"
#include "scanner/tolk_graphics.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/text.h"

namespace tolk {

using namespace twain;

namespace {

// The whole field is zeroed first and strncpy copies at most size-1 characters, so a longer text
// is cut short and the last byte always stays a terminator.
void CopyText(TW_STR32& to, const char* text) {
  std::memset(to, 0, sizeof to);
  std::strncpy(to, text, sizeof to - 1);
}

// strnlen stops at the field's size, so a name that fills the field with no terminator is still
// read without running past it.
std::string Text(const TW_STR32& s) { return std::string(s, strnlen(s, sizeof s)); }

using win::GlobalLockGuard;

// Builds a movable, zero-initialised global block holding one TW_ONEVALUE; when the lock yields no
// pointer an empty handle comes back, which SetOneValue treats as failure.
win::GlobalHandle OneValueBlock(uint16_t itemType, uint32_t item) {
  win::GlobalHandle h(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TW_ONEVALUE)));
  GlobalLockGuard lock(h.Get());
  auto* v = lock.As<TW_ONEVALUE>();
  if (!v) return {};
  v->ItemType = itemType;
  v->Item = item;
  return h;
}

// Profile strings of WIN.INI section "TolkTWAIN" switch things on only when
// they read exactly "Yes".
bool ProfileYes(const char* key) {
  // The buffer holds three characters plus the terminator, and GetProfileString cuts longer
  // values, so only the first three characters are compared: "Yesterday" is read as "Yes" and
  // counts as on.
  char value[4] = {};
  GetProfileStringA("TolkTWAIN", key, "No", value, sizeof value);
  return std::strcmp(value, "Yes") == 0;
}

// Decimal integer at the start of a text: blanks, optional sign, digits.
int32_t LeadingInteger(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  // The sign is consumed only when present; negative is set only for '-'.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t v = 0;
  while (*text >= '0' && *text <= '9' && v < 10000000000LL) v = v * 10 + (*text++ - '0');
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

class ReportFileSink : public ProfileSink {
 public:
  // Each report entry lands in the report file as key=value under the given section.
  void Write(const char* section, const char* key, const std::string& value) override {
    WritePrivateProfileStringA(section, key, value.c_str(), kReportFile);
  }
};

// The class registered for the hidden fallback window; DestroyOwnWindow unregisters it under this
// module's handle.
const wchar_t kOwnWindowClass[] = L"TolkTWAINParent";

// Keeps every data source under <Windows>\twain_32 loaded for the life of
// the process. The source manager loads each source to list it and frees it
// again; a source that leaves memory behind at every unload (Wine's camera
// source leaves 6.4 MB, its list of camera models) would otherwise cost that
// at every load of this library, that is at every copy. A source loaded
// once more here stays as it is: the manager opens and closes it as before.
// Only done where that source exists (Wine): elsewhere a source's files
// must not stay locked while the host runs.
void KeepDataSourcesLoaded(const std::string& folder, int depth) {
  WIN32_FIND_DATAA found;
  // A folder that cannot be listed is skipped without error.
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Subfolders are followed only while depth is above zero; Startup passes 2, so files up to
      // two folder levels below twain_32 are reached.
      if (depth > 0) KeepDataSourcesLoaded(path, depth - 1);
      continue;
    }
    // Only files whose names end in ".ds", in any letter case, are treated as sources.
    if (name.size() < 3 || !win::EqualsNoCase(std::string_view(name).substr(name.size() - 3), ".ds")) continue;
    HMODULE source = nullptr;
    // With the PIN flag this call succeeds only for a module already loaded, and pins it so it
    // stays until the process ends; such a source is not loaded again.
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, path.c_str(), &source)) continue;  // kept already
    // LOAD_WITH_ALTERED_SEARCH_PATH makes the source's own folder the first place searched for the
    // libraries it depends on.
    source = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The fresh load is pinned as well, so the reference taken by LoadLibraryEx is never given
    // back.
    if (source) GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, path.c_str(), &source);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

// Passing the address of this function names the module holding this code, without changing its
// reference count.
HINSTANCE ThisModule() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &m);
  return m;
}

}  // namespace

bool RunningOnWine() {
  // Only ntdll under Wine exports wine_get_version, so its presence is the test.
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// --- container ---------------------------------------------------------------

class TTolkTWAIN::Container {
 public:
  Container() = default;
  // Frees the block the source filled in, so every GetCapability result is released when its
  // Container leaves scope; copying is deleted so the block is freed once.
  ~Container() {
    if (capability.hContainer) GlobalFree(capability.hContainer);
  }
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;
  TW_CAPABILITY capability{};
};

// --- session -------------------------------------------------------------------

TTolkTWAIN::TTolkTWAIN(const SessionOptions& options) : options_(options) {}

// Runs the full teardown, which does nothing after Abandon.
TTolkTWAIN::~TTolkTWAIN() { Shutdown(); }

void TTolkTWAIN::Startup(bool openAtOnce) {
  sourceChosen_ = false;
  sourceOpened_ = false;
  expectedWidth_ = expectedHeight_ = 0;
  // With no host name given, the running executable's path is used; only its last path component
  // is compared below.
  std::string host = options_.hostName;
  if (host.empty()) {
    char path[256] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    host = path;
  }
  const size_t slash = host.find_last_of("\\/");
  std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
  // An installer's helper: stay inactive.
  if (base.size() >= 3 && win::EqualsNoCase(std::string_view(base).substr(base.size() - 3), "tmp")) return;
  twainAvailable_ = LoadSourceManager();
  if (!twainAvailable_) return;
  // Sources are pinned only when a real library was loaded (an injected entry leaves module_ null)
  // and the option allows it, which by default means running under Wine.
  if (module_ && options_.keepSourcesLoaded.value_or(RunningOnWine()))
    KeepDataSourcesLoaded(win::WindowsFile("twain_32"), 2);
  InitAppIdentity();
  // OpenSourceManager also returns true when the state is already past kManagerOpen, so the state
  // check keeps a second OpenSource from running on an open session.
  if (OpenSourceManager() && openAtOnce && state_ == kManagerOpen) sourceOpened_ = OpenSource();
}

void TTolkTWAIN::Shutdown() {
  // Teardown runs in reverse order of setup; each step returns at once below its state level, so
  // Shutdown can be called from any state.
  EndScan();
  DisableAndCloseSource();
  CloseSourceManager();
  UnloadSourceManager();
  DestroyOwnWindow();
}

void TTolkTWAIN::Abandon() {
  // Drops every handle without calling the manager, freeing the library or destroying the window;
  // with state_ at kUnloaded and no window, a later Shutdown finds nothing to do.
  entry_ = nullptr;
  module_ = nullptr;
  (void)ownWindow_.release();  // forgotten, not destroyed, like the rest
  state_ = kUnloaded;
  transferPending_ = false;
}

DsmResult TTolkTWAIN::CallSourceManager(bool toSource, uint32_t group, uint16_t dataType, uint16_t message,
                                        void* data) {
  // Any result other than TWRC_SUCCESS, including TWRC_CHECKSTATUS, counts as failure here.
  if (!entry_) return DsmResult::kFailed;
  return Call(toSource, group, dataType, message, data) == TWRC_SUCCESS ? DsmResult::kSucceeded : DsmResult::kFailed;
}

TW_UINT16 TTolkTWAIN::ProcessEvent(TW_EVENT& event) {
  // Without an entry point every message is reported as not the source's, so the event loop
  // dispatches it itself.
  if (!entry_) return TWRC_NOTDSEVENT;
  return Call(true, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
}

TW_UINT16 TTolkTWAIN::TransferNativeImage(HANDLE& dib) {
  if (!entry_) return TWRC_FAILURE;
  return Call(true, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
}

TW_UINT16 TTolkTWAIN::Call(bool toSource, uint32_t group, uint16_t dataType, uint16_t message, void* data) {
  // The source identity goes along only for calls to the source; manager calls pass null.
  const TW_UINT16 rc = entry_(&appIdentity_, toSource ? &sourceIdentity_ : nullptr, group, dataType, message, data);
  // Whatever message was sent, a CANCEL or XFERDONE answer moves the session to kTransferDone,
  // which EndTransfer requires before it asks for the pending count.
  if (rc == TWRC_CANCEL || rc == TWRC_XFERDONE) state_ = kTransferDone;
  return rc;
}

bool TTolkTWAIN::LoadSourceManager() {
  // Loads only from the unloaded state; an injected entry skips the library, so
  // UnloadSourceManager later frees nothing.
  if (state_ != kUnloaded) return false;
  if (options_.injectedEntry) {
    entry_ = options_.injectedEntry;
    state_ = kManagerLoaded;
    return true;
  }
  const std::string path = options_.managerPath.empty() ? win::WindowsFile("TWAIN_32.DLL") : options_.managerPath;
  module_ = LoadLibraryA(path.c_str());
  if (!module_) return false;
  entry_ = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(module_, "DSM_Entry"));
  // A library without DSM_Entry is freed again at once, leaving the session unloaded.
  if (!entry_) {
    FreeLibrary(module_);
    module_ = nullptr;
    return false;
  }
  state_ = kManagerLoaded;
  return true;
}

HWND TTolkTWAIN::OwnWindow() {
  // A new hidden window is made when none exists or the existing one tests false.
  if (!ownWindow_ || !*ownWindow_)
    ownWindow_ = std::make_unique<win::MessageWindow>(
        kOwnWindowClass, nullptr, win::MessageWindowOptions::Hidden(WS_POPUP, WS_EX_TOOLWINDOW, L"TolkTWAIN"));
  return ownWindow_->Handle();
}

void TTolkTWAIN::DestroyOwnWindow() {
  if (!ownWindow_) return;
  ownWindow_.reset();
  // The class is unregistered only after its window is gone, since a class with windows cannot be
  // unregistered.
  UnregisterClassW(kOwnWindowClass, ThisModule());
}

void TTolkTWAIN::InitAppIdentity() {
  // The foreground window at this moment becomes the manager's parent and later the parent of the
  // source's dialog; the hidden window is used only when nothing is in the foreground.
  window_ = GetForegroundWindow();
  if (!window_) window_ = OwnWindow();
  parent_ = window_;
  appIdentity_ = TW_IDENTITY{};
  // An Id of zero leaves the manager to assign the application's Id when it is opened.
  appIdentity_.Id = 0;
  appIdentity_.Version.MajorNum = 1;
  appIdentity_.Version.MinorNum = 0;
  appIdentity_.Version.Language = TWLG_ENGLISH;
  appIdentity_.Version.Country = TWCY_BRITAIN;
  CopyText(appIdentity_.Version.Info, "TolkTWAIN V1.1");
  appIdentity_.ProtocolMajor = 1;
  appIdentity_.ProtocolMinor = 6;
  appIdentity_.SupportedGroups = DG_CONTROL | DG_IMAGE;
  CopyText(appIdentity_.Manufacturer, "Orvanell");
  CopyText(appIdentity_.ProductFamily, "Scanning Module");
  CopyText(appIdentity_.ProductName, "TolkTWAIN");
}

bool TTolkTWAIN::OpenSourceManager() {
  if (state_ >= kManagerOpen) return true;
  if (CallSourceManager(false, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent_) != DsmResult::kSucceeded) return false;
  state_ = kManagerOpen;
  return true;
}

bool TTolkTWAIN::OpenDefaultSource() {
  // An empty product name with a zero Id asks the manager to open its default source.
  sourceIdentity_.ProductName[0] = '\0';
  sourceIdentity_.Id = 0;
  return CallSourceManager(false, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceIdentity_) == DsmResult::kSucceeded;
}

bool TTolkTWAIN::OpenSource() {
  // The Id is cleared in both branches so the manager assigns a fresh one; a chosen source keeps
  // its product name, which tells the manager which one to open.
  sourceIdentity_.Id = 0;
  const bool ok =
      sourceChosen_
          ? CallSourceManager(false, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceIdentity_) == DsmResult::kSucceeded
          : OpenDefaultSource();
  if (ok) state_ = kSourceOpen;
  return ok;
}

bool TTolkTWAIN::EnableSource() {
  // ForceUI can only turn ShowUI on; nothing here turns it off, so a value left from an earlier
  // scan stays.
  if (ProfileYes("ForceUI")) userInterface_.ShowUI = 1;
  // A modeless dialog lets RunEventLoop keep pumping messages while the source is enabled.
  userInterface_.ModalUI = 0;
  userInterface_.hParent = window_;
  if (!entry_) return false;
  // TWRC_CHECKSTATUS: enabled all the same, by a source that cannot hide
  // its dialog; the scan goes on through that dialog.
  const TW_UINT16 rc = Call(true, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface_);
  if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) return false;
  state_ = kSourceEnabled;
  return true;
}

void TTolkTWAIN::DisableSource() {
  if (state_ < kSourceEnabled) return;
  CallSourceManager(true, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface_);
  state_ = kSourceOpen;
}

void TTolkTWAIN::CloseSource() {
  if (state_ != kSourceOpen) return;
  CallSourceManager(true, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &sourceIdentity_);
  state_ = kManagerOpen;
}

void TTolkTWAIN::DisableAndCloseSource() {
  DisableSource();
  CloseSource();
}

void TTolkTWAIN::CloseSourceManager() {
  if (state_ < kManagerOpen) return;
  CallSourceManager(false, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent_);
  state_ = kManagerLoaded;
}

void TTolkTWAIN::UnloadSourceManager() {
  if (state_ != kManagerLoaded) return;
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
  entry_ = nullptr;
  state_ = kUnloaded;
}

void TTolkTWAIN::Reinitialise() {
  // The same teardown as Shutdown, but the hidden window and sourceChosen_ survive, so a source
  // picked earlier is reopened by name; sources are not pinned again.
  EndScan();
  DisableAndCloseSource();
  CloseSourceManager();
  UnloadSourceManager();
  sourceOpened_ = false;
  twainAvailable_ = LoadSourceManager();
  if (!twainAvailable_) return;
  InitAppIdentity();
  if (OpenSourceManager() && state_ == kManagerOpen) sourceOpened_ = OpenSource();
}

bool TTolkTWAIN::ChooseSourceByDialog() {
  // Filling sourceIdentity_ with the default first lets the selection dialog start on it; a
  // failure here is ignored.
  CallSourceManager(false, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &sourceIdentity_);
  sourceChosen_ =
      CallSourceManager(false, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &sourceIdentity_) == DsmResult::kSucceeded;
  return sourceChosen_;
}

std::string TTolkTWAIN::CurrentSourceName() {
  // An open source keeps its identity; otherwise the manager names its
  // default source without opening it.
  if (state_ < kSourceOpen && !sourceChosen_ && state_ >= kManagerOpen) {
    // A separate identity is used so that sourceIdentity_, which OpenSource relies on, is not
    // overwritten.
    scratchIdentity_ = TW_IDENTITY{};
    if (CallSourceManager(false, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &scratchIdentity_) != DsmResult::kSucceeded)
      return std::string();
    return Text(scratchIdentity_.ProductName);
  }
  return Text(sourceIdentity_.ProductName);
}

// --- capabilities ----------------------------------------------------------------

bool TTolkTWAIN::GetCapability(uint16_t capability, uint16_t message, Container& out) {
  out.capability.Cap = capability;
  // TWON_DONTCARE16 lets the source pick the container type, and hContainer starts null so the
  // Container frees only a block the source supplied.
  out.capability.ConType = TWON_DONTCARE16;
  out.capability.hContainer = nullptr;
  return CallSourceManager(true, DG_CONTROL, DAT_CAPABILITY, message, &out.capability) == DsmResult::kSucceeded;
}

bool TTolkTWAIN::SetOneValue(uint16_t capability, uint16_t itemType, uint32_t item) {
  const win::GlobalHandle block = OneValueBlock(itemType, item);
  if (!block.Get()) return false;
  // The value is always sent as a single-value container, whatever container the source reported;
  // the block is freed when block leaves scope.
  TW_CAPABILITY cap{capability, TWON_ONEVALUE, block.Get()};
  return CallSourceManager(true, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap) == DsmResult::kSucceeded;
}

bool TTolkTWAIN::SetCapability(uint16_t capability, float value) {
  std::optional<uint16_t> itemType;
  {
    // The braces end the lock and free the current container before the new value is sent.
    Container current;
    if (!GetCapability(capability, MSG_GETCURRENT, current)) return false;
    GlobalLockGuard lock(current.capability.hContainer);
    // The source's current item type decides how the float is encoded; a capability whose current
    // value cannot be read is never set.
    itemType = ContainerItemType(lock.As<uint8_t>(), lock.Size());
  }
  if (!itemType) return false;
  const std::optional<OneValueItem> one = MakeOneValue(*itemType, value);
  if (!one) return false;  // a type the library cannot write is not sent
  return SetOneValue(capability, one->itemType, one->item);
}

namespace {
bool ReadValue(HANDLE container, uint16_t conType, ValueKind kind, float& value) {
  GlobalLockGuard lock(container);
  const std::optional<float> v = ReadSingleValue(conType, lock.As<uint8_t>(), lock.Size(), kind);
  if (!v) return false;
  value = *v;
  return true;
}
}  // namespace

bool TTolkTWAIN::GetCapabilityCurrent(uint16_t capability, float& value) {
  Container c;
  if (!GetCapability(capability, MSG_GETCURRENT, c)) return false;
  return ReadValue(c.capability.hContainer, c.capability.ConType, ValueKind::Current, value);
}

bool TTolkTWAIN::GetCapabilityDefault(uint16_t capability, float& value) {
  Container c;
  if (!GetCapability(capability, MSG_GETDEFAULT, c)) return false;
  return ReadValue(c.capability.hContainer, c.capability.ConType, ValueKind::Default, value);
}

bool TTolkTWAIN::GetFeederDefault() {
  float v = 0;
  if (!GetCapabilityDefault(CAP_FEEDERENABLED, v)) return false;
  // Any default that is nonzero after TruncateToInt counts as the feeder being on.
  return TruncateToInt(v) != 0;
}

void TTolkTWAIN::ReportCapability(uint16_t capability) {
  if (capability == 0) return;
  const char* name = CapabilityName(capability);
  ReportFileSink sink;
  RangeProbe probe;
  // Tries the maximum and puts the previous current value back when one could be read; only
  // whether the maximum was accepted is returned.
  probe.acceptsMax = [this, capability](int32_t max) {
    float before = 0;
    const bool haveBefore = GetCapabilityCurrent(capability, before);
    const bool ok = SetCapability(capability, static_cast<float>(max));
    if (haveBefore) SetCapability(capability, before);
    return ok;
  };
  probe.readDefault = [this, capability]() -> std::optional<float> {
    float d = 0;
    if (!GetCapabilityDefault(capability, d)) return std::nullopt;
    return d;
  };

  Container answer;
  // MSG_GET succeeding marks the capability as supported and lists it with its hex code.
  if (GetCapability(capability, MSG_GET, answer)) {
    if (name) sink.Write(kSupportedCapsSection, name, HexCode(capability));
    // These two on/off capabilities are probed by switching them on and reading back; the feeder
    // also counts as on when its default says so, and both are left switched off afterwards.
    if (capability == CAP_FEEDERENABLED || capability == ICAP_AUTOBRIGHT) {
      SetCapability(capability, 1.0f);
      float v = 0;
      GetCapabilityCurrent(capability, v);
      bool on = v != 0;
      if (!on && capability == CAP_FEEDERENABLED) on = GetFeederDefault();
      if (name) sink.Write(kMiscSection, name, on ? "TRUE" : "FALSE");
      SetCapability(capability, 0.0f);
    } else {
      TCapabilityValues values;
      {
        GlobalLockGuard lock(answer.capability.hContainer);
        values = ReadContainer(answer.capability.ConType, lock.As<uint8_t>(), lock.Size());
      }
      WriteCapabilitySection(sink, capability, values, probe);
    }
  } else {
    // An unsupported capability still gets a section, built from SubstituteValues.
    WriteCapabilitySection(sink, capability, SubstituteValues(), probe);
  }
  // Calling with every argument null flushes the cached profile writes to the report file.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, kReportFile);
}

void TTolkTWAIN::WriteDefaultScanner() {
  char buf[32];
  const TW_IDENTITY& s = sourceIdentity_;
  WritePrivateProfileStringA(kDefaultScannerSection, "Product Name", Text(s.ProductName).c_str(), kReportFile);
  WritePrivateProfileStringA(kDefaultScannerSection, "Family", Text(s.ProductFamily).c_str(), kReportFile);
  WritePrivateProfileStringA(kDefaultScannerSection, "Manufacturer", Text(s.Manufacturer).c_str(), kReportFile);
  // The version numbers are 16-bit, so "%d.%d" needs at most eleven characters plus the terminator
  // within buf.
  wsprintfA(buf, "%d.%d", s.Version.MajorNum, s.Version.MinorNum);
  WritePrivateProfileStringA(kDefaultScannerSection, "Driver Version", buf, kReportFile);
  WritePrivateProfileStringA(kDefaultScannerSection, "Driver Info", Text(s.Version.Info).c_str(), kReportFile);
  wsprintfA(buf, "%d.%d", s.ProtocolMajor, s.ProtocolMinor);
  WritePrivateProfileStringA(kDefaultScannerSection, "TWAIN Version", buf, kReportFile);
}

void TTolkTWAIN::WriteScannerList() {
  WriteDefaultScanner();
  scratchIdentity_ = TW_IDENTITY{};
  bool more =
      CallSourceManager(false, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &scratchIdentity_) == DsmResult::kSucceeded;
  // Sources are numbered from 1 in the manager's order, and at most kMaxListedScanners are
  // written.
  for (int k = 1; more && k <= kMaxListedScanners; ++k) {
    const std::string key = std::to_string(k);
    WritePrivateProfileStringA(kScannersSection, key.c_str(), Text(scratchIdentity_.ProductName).c_str(),
                               kScannerListFile);
    more = CallSourceManager(false, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &scratchIdentity_) == DsmResult::kSucceeded;
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, kScannerListFile);
}

bool TTolkTWAIN::ChooseSourceByNumber(int32_t number) {
  if (number < 0 || number > kMaxListedScanners) return false;
  char wanted[35] = {};
  const std::string key = std::to_string(number);
  // "UNAVAILABLE" comes back only when the key is missing, which ends the search.
  GetPrivateProfileStringA(kScannersSection, key.c_str(), "UNAVAILABLE", wanted, sizeof wanted, kScannerListFile);
  if (std::strcmp(wanted, "UNAVAILABLE") == 0) return false;
  scratchIdentity_ = TW_IDENTITY{};
  bool more =
      CallSourceManager(false, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &scratchIdentity_) == DsmResult::kSucceeded;
  while (more) {
    // The first source whose product name matches exactly is taken, with its whole identity;
    // OpenSource later clears its Id.
    if (Text(scratchIdentity_.ProductName) == wanted) {
      sourceIdentity_ = scratchIdentity_;
      sourceChosen_ = true;
      return true;
    }
    more = CallSourceManager(false, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &scratchIdentity_) == DsmResult::kSucceeded;
  }
  sourceChosen_ = false;
  return false;
}

void TTolkTWAIN::WriteReport() {
  WriteScannerList();
  for (uint16_t capability : kReportedCapabilities) ReportCapability(capability);
}

// --- scan set-up ---------------------------------------------------------------------

void TTolkTWAIN::SetTransferCount(int32_t count) {
  // The count is sent as a 16-bit integer item; -1 asks the source for any number of pages.
  SetOneValue(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(count));
}

void TTolkTWAIN::SetFeeder(int32_t useFeeder) {
  feeder_ = false;
  if (useFeeder) {
    SetCapability(CAP_FEEDERENABLED, 1.0f);
    SetTransferCount(-1);
    // feeder_ decides whether TransferImages keeps taking pending pages.
    feeder_ = true;
  } else {
    SetCapability(CAP_FEEDERENABLED, 0.0f);
    SetTransferCount(1);
  }
}

void TTolkTWAIN::SetFromReportOrValue(uint16_t capability, const char* section, int32_t value) {
  // Values of 9999 or more mean the report's DefaultValue for that capability: with brightness
  // 9999 and "DefaultValue=-25" in section ICAP_BRIGHTNESS, -25 is sent.
  if (value >= 9999) {
    char text[10] = {};
    GetPrivateProfileStringA(section, "DefaultValue", "0", text, sizeof text, kReportFile);
    value = LeadingInteger(text);
  }
  SetCapability(capability, static_cast<float>(value));
}

void TTolkTWAIN::SetPixelFlavor(int32_t mode) {
  // Mode 0 writes the current value back, modes 1 and 2 send 0 and 1, and any other mode leaves
  // the capability alone.
  switch (mode) {
    case 0: {
      float current = 0;
      // Nothing read means nothing to set again.
      if (GetCapabilityCurrent(ICAP_PIXELFLAVOR, current)) SetCapability(ICAP_PIXELFLAVOR, current);
      break;
    }
    case 1:
      SetCapability(ICAP_PIXELFLAVOR, 0.0f);
      break;
    case 2:
      SetCapability(ICAP_PIXELFLAVOR, 1.0f);
      break;
    default:
      break;
  }
}

void TTolkTWAIN::SetImageLayout(const ScanSettings& s) {
  TW_IMAGELAYOUT layout{};
  layout.Frame.Left = FloatToFix32(s.frameLeft);
  layout.Frame.Top = FloatToFix32(s.frameTop);
  layout.Frame.Right = FloatToFix32(s.frameRight);
  layout.Frame.Bottom = FloatToFix32(s.frameBottom);
  layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 0xFFFFFFFF;
  // The result is ignored; the scan goes on with whatever layout the source keeps.
  CallSourceManager(true, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
}

void TTolkTWAIN::SetExpectedSize(const ScanSettings& s) {
  // The frame's size, also where it reaches past the glass: the page then
  // keeps the frame's proportions, white where the glass ends.
  expectedWidth_ = ExpectedPixels(s.frameLeft, s.frameRight, s.resolution, kMaxExpectedPixels);
  expectedHeight_ = ExpectedPixels(s.frameTop, s.frameBottom, s.resolution, kMaxExpectedPixels);
}

void TTolkTWAIN::ReadInvertSetting(int32_t pixelType) {
  invert_ = false;
  // Only pixel types 0, 1 and 2 have an invert key; any other type is never inverted.
  const char* key = pixelType == 0 ? "InvertBW" : pixelType == 1 ? "InvertGRAY" : pixelType == 2 ? "InvertCOLOUR" : nullptr;
  if (key) invert_ = ProfileYes(key);
}

void TTolkTWAIN::SetBrightness(int32_t autoBright, int32_t brightness) {
  if (autoBright)
    SetCapability(ICAP_AUTOBRIGHT, 1.0f);  // never set back to 0 here
  else
    SetFromReportOrValue(ICAP_BRIGHTNESS, "ICAP_BRIGHTNESS", brightness);
}

void TTolkTWAIN::SetContrast(int32_t contrast) { SetFromReportOrValue(ICAP_CONTRAST, "ICAP_CONTRAST", contrast); }

void TTolkTWAIN::SetBitDepth(int32_t bitDepth) { SetCapability(ICAP_BITDEPTH, static_cast<float>(bitDepth)); }

void TTolkTWAIN::SetPixelType(int32_t pixelType) { SetCapability(ICAP_PIXELTYPE, static_cast<float>(pixelType)); }

void TTolkTWAIN::SetResolution(int32_t resolution) {
  // One resolution is sent for both axes.
  SetCapability(ICAP_XRESOLUTION, static_cast<float>(resolution));
  SetCapability(ICAP_YRESOLUTION, static_cast<float>(resolution));
}

void TTolkTWAIN::SetUnits(int32_t units) { SetCapability(ICAP_UNITS, static_cast<float>(units)); }

void TTolkTWAIN::PrepareScan(const ScanSettings& s) {
  SetFeeder(s.useFeeder);
  SetBrightness(s.autoBright, s.brightness);
  SetContrast(s.contrast);
  SetBitDepth(s.bitDepth);  // before the pixel type
  SetPixelType(s.pixelType);
  SetPixelFlavor(s.flavorMode);
  SetResolution(s.resolution);  // in the units the source had before
  SetUnits(s.units);
  SetImageLayout(s);
  // The expected size and the invert setting are kept here for the transfer, not sent to the
  // source.
  SetExpectedSize(s);
  ReadInvertSetting(s.pixelType);
}

// --- event loop and transfer ---------------------------------------------------------------

void TTolkTWAIN::EndScan() {
  // Acts only once the source is enabled; pending pages are dropped with MSG_RESET before the
  // source is disabled, which brings the state back to kSourceOpen.
  if (state_ < kSourceEnabled) return;
  if (transferPending_) {
    pendingTransfers_ = TW_PENDINGXFERS{};
    CallSourceManager(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pendingTransfers_);
    transferPending_ = false;
  }
  DisableSource();
}

namespace {

bool IsFailure(ScanOutcome outcome) {
  // Ended, cancelled and stopped are the outcomes that are not failures.
  return outcome != kScanEnded && outcome != kScanCancelled && outcome != kScanStopped;
}

}  // namespace

void TTolkTWAIN::NoteOutcome(ScanOutcome outcome) {
  // A noted outcome replaces kScanEnded, and a failure replaces a non-failure, so the first
  // failure sticks: cancelled then transfer failed keeps transfer failed; transfer failed then
  // cancelled keeps transfer failed.
  if (scanOutcome_ == kScanEnded || (!IsFailure(scanOutcome_) && IsFailure(outcome))) scanOutcome_ = outcome;
}

uint32_t TTolkTWAIN::EndTransfer() {
  // Needs the kTransferDone state set by Call; when the source refuses MSG_ENDXFER, 0 is returned
  // and the page loop ends.
  if (state_ != kTransferDone) return 0;
  pendingTransfers_ = TW_PENDINGXFERS{};
  if (CallSourceManager(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pendingTransfers_) != DsmResult::kSucceeded)
    return 0;
  if (pendingTransfers_.Count == 0) transferPending_ = false;
  return pendingTransfers_.Count;
}

void TTolkTWAIN::TransferImages(int32_t bitmapKind, TScanPageCallback callback) {
  TTolkGraphics graphics;
  uint32_t pending = 0;
  do {
    HANDLE dib = nullptr;
    const TW_UINT16 transfer = TransferNativeImage(dib);
    // Only a completed transfer leaves a handle to use.
    if (transfer != TWRC_XFERDONE) dib = nullptr;
    if (transfer == TWRC_CANCEL)
      NoteOutcome(kScanCancelled);
    else if (transfer != TWRC_XFERDONE)
      NoteOutcome(kScanTransferFailed);
    // After TWRC_FAILURE no end-of-transfer is sent and the loop ends; a cancel still ends its
    // transfer and may leave pages pending.
    pending = transfer == TWRC_FAILURE ? 0 : EndTransfer();
    bool badPage = false;
    if (dib) {
      const win::GlobalHandle owned(dib);  // freed whatever happens to the page
      graphics.Prepare(expectedWidth_, expectedHeight_);
      // The lock is made after owned, so it is released before the block is freed.
      GlobalLockGuard lock(dib);
      badPage = !lock.As<uint8_t>();
      if (!badPage) {
        badPage = !graphics.BuildBitmap(lock.As<uint8_t>(), lock.Size(), invert_, bitmapKind);
        // The handle is taken from graphics so it is not deleted there; the callback then owns it,
        // and without a callback it is deleted at once.
        HBITMAP page = graphics.ForgetHandle();
        if (callback) {
          callback(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page)));
        } else if (page) {
          DeleteObject(page);
        }
      }
    }
    if (badPage) {
      // Like any failure, a page that cannot be used ends the batch: a later
      // sheet would leave a gap in the pages the host holds. The pages still
      // pending are dropped when the scan ends.
      NoteOutcome(kScanBadPage);
      break;
    }
    // The host's request is read after every page, so it can stop a batch between sheets.
    if (hostRequest_ && *hostRequest_ == kScanStopRequest) {
      // The pages still pending are dropped when the scan ends.
      NoteOutcome(kScanStopped);
      break;
    }
  } while (pending != 0 && feeder_);
}

void TTolkTWAIN::RunEventLoop(int32_t bitmapKind, TScanPageCallback callback) {
  MSG msg;
  while (state_ >= kSourceEnabled) {
    // Takes messages for every window of this thread, so the source's dialog gets its messages
    // through this loop.
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT belongs to the host: end the scan and hand it back.
      NoteOutcome(kScanStopped);
      EndScan();
      // WM_QUIT is posted again with the same exit code so the host's own loop sees it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // A GetMessage error leaves the loop; the scan ends below.
    if (got == -1) break;
    // If the scan ended while waiting, the message is still dispatched before leaving.
    if (state_ < kSourceEnabled) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      break;
    }
    // Every message goes to the source first; MSG_XFERREADY and MSG_CLOSEDSREQ reach the
    // application only this way.
    TW_EVENT event{&msg, MSG_NULL};
    const TW_UINT16 rc = ProcessEvent(event);
    if (event.TWMessage == MSG_XFERREADY) {
      transferPending_ = true;
      TransferImages(bitmapKind, callback);
      EndScan();
    } else if (event.TWMessage == MSG_CLOSEDSREQ) {
      NoteOutcome(kScanCancelled);
      EndScan();
    }
    // Messages the source did not claim are handled as usual.
    if (rc != TWRC_DSEVENT) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  EndScan();
}

ScanOutcome TTolkTWAIN::Scan(int32_t bitmapKind, const ScanSettings& s, TScanPageCallback callback,
                             const int32_t* hostRequest) {
  scanOutcome_ = kScanEnded;
  // A source must be open but not yet enabled; any other state starts nothing.
  if (state_ != kSourceOpen) return kScanNoSource;
  PrepareScan(s);
  if (!EnableSource()) return kScanNotStarted;
  // The host's request pointer is read only during the loop and cleared afterwards.
  hostRequest_ = hostRequest;
  RunEventLoop(bitmapKind, callback);
  hostRequest_ = nullptr;
  return scanOutcome_;
}

}  // namespace tolk
