/*
 * Drives the TWAIN source manager as an application for the tests. A static object copies the
 * built data source over twain_32\sane.ds before any test runs, and WriteProfile writes the ini
 * that the source reads. TwainApp loads twain_32.dll, owns a hidden parent window and an
 * application identity, and sends every request through DSM_Entry: with no destination for the
 * manager, and with source_ for the source. Calls follow TWAIN's order, OpenManager, OpenSource,
 * Enable, WaitEvent, NativeXfer and EndXfer, then Disable, and the destructor unwinds from
 * whatever state is left. Capability containers come back as raw bytes that ItemCount and ItemAt
 * decode.
 */
#include "tests/outside/virtualscanner/twain_app.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "win/files.h"

namespace vstest {
namespace {

// The data source built beside this program replaces the installed one, so
// the tests always run the current build.
struct InstallSource {
  // Runs during static initialisation. An existing directory makes CreateDirectoryA fail
  // harmlessly, and FALSE lets the copy overwrite.
  InstallSource() {
    CreateDirectoryA(win::WindowsFile("twain_32").c_str(), nullptr);
    CopyFileA("VirtualScanner.ds", win::WindowsFile("twain_32\\sane.ds").c_str(), FALSE);
  }
} g_install;

uint32_t Le(const uint8_t* p, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

// Narrows raw to the item type's width before widening, so raw 0xFFFF read as TWTY_INT16 gives -1.
double Decode(uint16_t type, uint32_t raw) {
  switch (type) {
    case TWTY_INT16: return static_cast<int16_t>(raw);
    case TWTY_INT32: return static_cast<int32_t>(raw);
    case TWTY_FIX32: return FromFix32(ItemToFix32(raw));
    default: return raw;
  }
}

size_t SizeOf(uint16_t type) {
  // With TWAIN's type codes, INT8 and UINT8 take one byte, INT16, UINT16 and BOOL take two, and
  // the 32-bit types take four.
  return type == TWTY_INT32 || type == TWTY_UINT32 || type == TWTY_FIX32 ? 4 : type <= TWTY_UINT8 && type != TWTY_INT16 ? 1 : 2;
}

}  // namespace

void WriteProfile(const std::string& text) {
  const std::string path = win::WindowsFile("VirtualScanner.ini");
  DeleteFileA(path.c_str());
  // Empty text leaves no profile at all, so the source finds none.
  if (!text.empty()) std::ofstream(path, std::ios::binary) << text;
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, "VirtualScanner.ini");  // no stale cache
}

TwainApp::TwainApp() {
  // entry_ is set only when the DLL loads. Without an entry point, Manager and Source answer
  // TWRC_FAILURE.
  module_ = LoadLibraryA(win::WindowsFile("twain_32.dll").c_str());
  if (module_) entry_ = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(module_, "DSM_Entry"));
  window_ = CreateWindowExA(0, "STATIC", "virtual scanner test", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
  app_.Version.MajorNum = 1;
  app_.Version.Language = TWLG_ENGLISH;
  app_.Version.Country = TWCY_BRITAIN;
  std::strcpy(app_.Version.Info, "test 1.0");
  app_.ProtocolMajor = 1;
  app_.ProtocolMinor = 9;
  app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(app_.Manufacturer, "Trevalex");
  std::strcpy(app_.ProductFamily, "Tests");
  std::strcpy(app_.ProductName, "Virtual scanner tests");
}

TwainApp::~TwainApp() {
  // Brings a source down from any state. Ending the transfer, resetting pending transfers and
  // disabling are each tried and their failures ignored, since only some of them apply in the
  // state left.
  if (sourceOpen_) {
    TW_PENDINGXFERS p{};
    Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p);
    Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p);
    Disable();
    CloseSource();
  }
  if (managerOpen_) CloseManager();
  if (window_) DestroyWindow(window_);
  if (module_) FreeLibrary(module_);
}

TW_UINT16 TwainApp::Manager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  return entry_ ? entry_(&app_, nullptr, dg, dat, msg, data) : TWRC_FAILURE;
}

TW_UINT16 TwainApp::Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  return entry_ ? entry_(&app_, &source_, dg, dat, msg, data) : TWRC_FAILURE;
}

TW_UINT16 TwainApp::OpenManager() {
  // The manager takes a pointer to the parent window handle. managerOpen_ records success so that
  // the destructor knows to close it.
  const TW_UINT16 rc = Manager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_);
  managerOpen_ = rc == TWRC_SUCCESS;
  return rc;
}

TW_UINT16 TwainApp::CloseManager() {
  managerOpen_ = false;
  return Manager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_);
}

TW_UINT16 TwainApp::OpenSource(const char* productName) {
  // A zeroed identity with no name lets the manager choose its default source. strncpy stops one
  // byte short, so the zeroed last byte terminates the name.
  std::memset(&source_, 0, sizeof source_);
  if (productName) std::strncpy(source_.ProductName, productName, sizeof source_.ProductName - 1);
  const TW_UINT16 rc = Manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
  sourceOpen_ = rc == TWRC_SUCCESS;
  return rc;
}

TW_UINT16 TwainApp::CloseSource() {
  sourceOpen_ = false;
  return Manager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
}

TW_UINT16 TwainApp::SourceStatus() {
  TW_STATUS s{};
  // 0xFFFF marks that the status request itself failed.
  if (Source(DG_CONTROL, DAT_STATUS, MSG_GET, &s) != TWRC_SUCCESS) return 0xFFFF;
  return s.ConditionCode;
}

TW_UINT16 TwainApp::Enable(bool showUI) {
  TW_USERINTERFACE ui{};
  ui.ShowUI = showUI;
  ui.hParent = window_;
  return Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 TwainApp::Disable() {
  TW_USERINTERFACE ui{};
  ui.hParent = window_;
  return Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TW_UINT16 TwainApp::WaitEvent(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  // Unsigned subtraction keeps the timeout right when the tick count wraps. An empty queue waits
  // up to 20 ms for input.
  while (GetTickCount() - start < timeoutMs) {
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      continue;
    }
    TW_EVENT e{};
    e.pEvent = &m;
    e.TWMessage = MSG_NULL;
    // Every message goes to the source first. A transfer-ready or close request ends the wait, and
    // messages the source did not claim are dispatched as usual.
    const TW_UINT16 rc = Source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &e);
    if (e.TWMessage == MSG_XFERREADY || e.TWMessage == MSG_CLOSEDSREQ) return e.TWMessage;
    if (rc != TWRC_DSEVENT) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  return MSG_NULL;
}

TwainApp::Container TwainApp::GetCap(TW_UINT16 msg, TW_UINT16 cap) {
  Container c;
  TW_CAPABILITY tc{};
  tc.Cap = cap;
  // TWON_DONTCARE16 lets the source pick the container type. The whole returned block is copied
  // and then freed, since the application owns it, and GlobalSize may exceed what the source asked
  // for.
  tc.ConType = TWON_DONTCARE16;
  c.rc = Source(DG_CONTROL, DAT_CAPABILITY, msg, &tc);
  if (c.rc == TWRC_SUCCESS && tc.hContainer) {
    c.conType = tc.ConType;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(tc.hContainer));
    c.bytes.assign(p, p + GlobalSize(tc.hContainer));
    GlobalUnlock(tc.hContainer);
    GlobalFree(tc.hContainer);
  }
  return c;
}

TW_UINT16 TwainApp::SetOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 item) {
  TW_CAPABILITY tc{};
  tc.Cap = cap;
  tc.ConType = TWON_ONEVALUE;
  // GHND gives zeroed, movable memory that must be locked to fill. The block is freed after the
  // call whatever the result.
  tc.hContainer = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
  auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(tc.hContainer));
  one->ItemType = itemType;
  one->Item = item;
  GlobalUnlock(tc.hContainer);
  const TW_UINT16 rc = Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &tc);
  GlobalFree(tc.hContainer);
  return rc;
}

double TwainApp::Value(TW_UINT16 msg, TW_UINT16 cap) {
  Container c = GetCap(msg, cap);
  // NAN when the call fails or the container is not a one-value.
  if (c.rc != TWRC_SUCCESS || c.conType != TWON_ONEVALUE) return NAN;
  return ItemAt(c, 0);
}

TW_UINT16 TwainApp::NativeXfer(std::vector<uint8_t>& dib) {
  // Cleared first so that a failed or cancelled transfer leaves dib empty. After TWRC_XFERDONE the
  // block belongs to the application, hence the free.
  dib.clear();
  TW_UINT32 handle = 0;
  const TW_UINT16 rc = Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
  if (rc == TWRC_XFERDONE && handle != 0) {
    HGLOBAL h = reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(handle));
    const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
    dib.assign(p, p + GlobalSize(h));
    GlobalUnlock(h);
    GlobalFree(h);
  }
  return rc;
}

TW_UINT16 TwainApp::EndXfer(TW_UINT16& count) {
  TW_PENDINGXFERS p{};
  const TW_UINT16 rc = Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p);
  // The count is taken even on failure, and stays 0 if the source writes nothing.
  count = p.Count;
  return rc;
}

size_t ItemCount(const TwainApp::Container& c) {
  if (c.conType == TWON_ONEVALUE) return 1;
  // A range always has five items: min, max, step, default and current. Enumerations and arrays
  // store a count after the 2-byte item type.
  if (c.conType == TWON_RANGE) return 5;
  if (c.bytes.size() < 6) return 0;
  return Le(c.bytes.data() + 2, 4);
}

double ItemAt(const TwainApp::Container& c, size_t index) {
  if (c.bytes.size() < 2) return NAN;
  const uint16_t type = static_cast<uint16_t>(Le(c.bytes.data(), 2));
  size_t at;
  size_t size = SizeOf(type);
  switch (c.conType) {
    case TWON_ONEVALUE: at = 2; break;
    case TWON_RANGE: at = 2 + index * 4; size = 4; break;  // min, max, step, default, current
    case TWON_ENUMERATION: at = kEnumerationHeader + index * size; break;
    case TWON_ARRAY: at = kArrayHeader + index * size; break;
    default: return NAN;
  }
  // An item past the copied bytes gives NAN instead of a read out of bounds.
  if (at + size > c.bytes.size()) return NAN;
  return Decode(type, Le(c.bytes.data() + at, size));
}

}  // namespace vstest
