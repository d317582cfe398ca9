/*
 * Emulates a TWAIN source manager for tests: the static Entry forwards every call to the instance
 * constructed most recently, which logs it as a FakeCall and then answers from what the test
 * scripted. Each call is named after its data argument type and message, and that name is also the
 * key for forced return codes. A forced code wins over all other handling. Otherwise Handle keeps
 * transfer, event, layout and parent state itself, and hands identity calls to Identity and
 * capability calls to Capability. Source events travel as thread messages of a registered message
 * id, which are posted on MSG_ENABLEDS and recognised again by the DAT_EVENT handler.
 */
#include "tests/scanner/fake_source_manager.h"

#include <cstdio>
#include <cstring>

namespace tolk {

using namespace twain;

namespace {

// Entry routes to this instance. Each constructor sets it, and only the destructor of the instance
// it points to clears it. A local fake made while the fixture's fake lives therefore leaves no
// current fake once it ends, and Entry then fails every call.
FakeSourceManager* g_current = nullptr;

// Lower-case hex without leading zeros, so capability 0x112B is named "112b", as the call names in
// the tests show.
std::string Hex(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

// Builds the name under which a call is logged and by which forced codes are found. Capability
// calls add the capability id in hex, as in "SET 1103". Unknown combinations get a name ending in
// "?", so they are still logged.
std::string CallName(TW_UINT16 dat, TW_UINT16 msg, const TW_CAPABILITY* cap) {
  switch (dat) {
    case DAT_PARENT: return msg == MSG_OPENDSM ? "OPENDSM" : msg == MSG_CLOSEDSM ? "CLOSEDSM" : "PARENT?";
    case DAT_IDENTITY:
      switch (msg) {
        case MSG_OPENDS: return "OPENDS";
        case MSG_CLOSEDS: return "CLOSEDS";
        case MSG_GETFIRST: return "GETFIRST";
        case MSG_GETNEXT: return "GETNEXT";
        case MSG_GETDEFAULT: return "GETDEFAULT";
        case MSG_USERSELECT: return "USERSELECT";
        default: return "IDENTITY?";
      }
    case DAT_USERINTERFACE: return msg == MSG_ENABLEDS ? "ENABLEDS" : msg == MSG_DISABLEDS ? "DISABLEDS" : "UI?";
    // Every DAT_EVENT call is PROCESSEVENT whatever its message. Sequence filters these out.
    case DAT_EVENT: return "PROCESSEVENT";
    case DAT_IMAGENATIVEXFER: return "NATIVEXFER";
    case DAT_PENDINGXFERS: return msg == MSG_ENDXFER ? "ENDXFER" : msg == MSG_RESET ? "RESET" : "PENDING?";
    case DAT_IMAGELAYOUT: return "LAYOUT";
    case DAT_CAPABILITY: {
      // A capability default read is named "GETDEFAULT <id>", unlike the identity's plain
      // "GETDEFAULT", so forcing one never forces the other.
      const char* m = msg == MSG_GET ? "GET" : msg == MSG_GETCURRENT ? "GETCURRENT"
                    : msg == MSG_GETDEFAULT ? "GETDEFAULT" : msg == MSG_SET ? "SET" : "CAP?";
      return std::string(m) + " " + (cap ? Hex(cap->Cap) : "?");
    }
    default: return "?";
  }
}

// Copies the bytes into a new moveable global block and keeps no handle to it. An empty vector
// still gets a one-byte block, so a successful allocation never yields a zero-size block.
HGLOBAL BlockOf(const std::vector<uint8_t>& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
  if (void* p = GlobalLock(h)) {
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
  }
  return h;
}

// Zeroes the whole identity first, so each strncpy, bounded at size minus one, leaves a
// terminator. Version 2.1, protocol 1.9, the manufacturer and the family are the values the report
// test expects.
void FillIdentity(TW_IDENTITY* id, const std::string& name, TW_UINT32 number) {
  *id = TW_IDENTITY{};
  id->Id = number;
  id->Version.MajorNum = 2;
  id->Version.MinorNum = 1;
  std::strncpy(id->Version.Info, "Fake 2.1", sizeof id->Version.Info - 1);
  id->ProtocolMajor = 1;
  id->ProtocolMinor = 9;
  std::strncpy(id->Manufacturer, "Fake Devices", sizeof id->Manufacturer - 1);
  std::strncpy(id->ProductFamily, "Fakes", sizeof id->ProductFamily - 1);
  std::strncpy(id->ProductName, name.c_str(), sizeof id->ProductName - 1);
}

}  // namespace

// Lays out a one value as 6 packed bytes in host byte order: the item type in bytes 0-1 and the
// item in bytes 2-5. For example, type 0x0004 with item 0x12 gives 04 00 12 00 00 00 on a
// little-endian machine.
std::vector<uint8_t> OneValueBytes(uint16_t type, uint32_t item) {
  std::vector<uint8_t> b(6);
  std::memcpy(&b[0], &type, 2);
  std::memcpy(&b[2], &item, 4);
  return b;
}

FakeSourceManager::FakeSourceManager() {
  g_current = this;
  // RegisterWindowMessageA returns the same id for the same string within a session, so every fake
  // shares one event message id.
  eventMessage = RegisterWindowMessageA("FakeSourceManagerEvent");
}

FakeSourceManager::~FakeSourceManager() {
  if (g_current == this) g_current = nullptr;
}

// The origin identity is dropped and the data group is passed on unused. With no live fake, every
// call answers TWRC_FAILURE.
TW_UINT16 WINAPI FakeSourceManager::Entry(TW_IDENTITY*, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                                          TW_UINT16 msg, TW_MEMREF data) {
  return g_current ? g_current->Handle(dest, dg, dat, msg, data) : TWRC_FAILURE;
}

// The MSG_GET answer and the current value both start as item. The default is def when given, else
// item. Any earlier entry for cap is replaced.
void FakeSourceManager::AddOneValue(uint16_t cap, uint16_t type, uint32_t item, std::optional<uint32_t> def) {
  FakeCapability c;
  c.conType = TWON_ONEVALUE;
  c.get = OneValueBytes(type, item);
  c.current = c.get;
  c.def = OneValueBytes(type, def ? *def : item);
  caps[cap] = c;
}

// MSG_GET answers a 22-byte range: the type, then min, max, step, default and current as five
// 32-bit fields, with def used as the current value. Current and default reads answer one values
// of def. For example, (-1000, 1000, 1, 0) yields MinValue=-1000, MaxValue=1000, StepValue=1 and
// DefaultValue=0 in the report.
void FakeSourceManager::AddRange(uint16_t cap, uint16_t type, uint32_t min, uint32_t max, uint32_t step,
                                 uint32_t def) {
  FakeCapability c;
  c.conType = TWON_RANGE;
  c.get.resize(22);
  const uint32_t fields[5] = {min, max, step, def, def};
  std::memcpy(&c.get[0], &type, 2);
  std::memcpy(&c.get[2], fields, sizeof fields);
  c.current = OneValueBytes(type, def);
  c.def = OneValueBytes(type, def);
  caps[cap] = c;
}

std::vector<std::string> FakeSourceManager::Sequence() const {
  std::vector<std::string> names;
  for (const FakeCall& c : calls)
    if (c.name != "PROCESSEVENT") names.push_back(c.name);
  return names;
}

std::vector<FakeCall> FakeSourceManager::Sets() const {
  std::vector<FakeCall> sets;
  for (const FakeCall& c : calls)
    if (c.name.rfind("SET ", 0) == 0) sets.push_back(c);
  return sets;
}

size_t FakeSourceManager::Count(const std::string& name) const {
  size_t n = 0;
  // The bool adds 0 or 1 per exact name match.
  for (const FakeCall& c : calls) n += c.name == name;
  return n;
}

TW_UINT16 FakeSourceManager::Handle(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                    TW_MEMREF data) {
  FakeCall call;
  // The cap pointer is passed only for capability calls, since data points to a different
  // structure for every other call.
  call.name = CallName(dat, msg, dat == DAT_CAPABILITY ? static_cast<TW_CAPABILITY*>(data) : nullptr);
  if (dat == DAT_CAPABILITY && msg == MSG_SET) {
    auto* cap = static_cast<TW_CAPABILITY*>(data);
    // The container is read as a TW_ONEVALUE whatever ConType says. Capability uses the recorded
    // type and item only when ConType is TWON_ONEVALUE.
    if (auto* v = static_cast<TW_ONEVALUE*>(GlobalLock(cap->hContainer))) {
      call.itemType = v->ItemType;
      call.item = v->Item;
      GlobalUnlock(cap->hContainer);
    }
  }
  // Logging comes before the forced lookup, so refused calls still appear in Sequence and Count.
  calls.push_back(call);
  auto f = forced.find(call.name);
  // A forced code skips every state change. A forced "OPENDS" leaves openedSource empty, and a
  // forced "ENABLEDS" posts no event and leaves enabledWith unchanged.
  if (f != forced.end()) return f->second;

  switch (dat) {
    case DAT_PARENT:
      // OPENDSM passes a pointer to the parent HWND. CLOSEDSM leaves the recorded value in place.
      if (msg == MSG_OPENDSM) openParent = *static_cast<HWND*>(data);
      return TWRC_SUCCESS;
    case DAT_IDENTITY:
      return Identity(msg, static_cast<TW_IDENTITY*>(data));
    case DAT_CAPABILITY:
      return Capability(msg, static_cast<TW_CAPABILITY*>(data));
    case DAT_USERINTERFACE:
      if (msg == MSG_ENABLEDS) {
        // Keeps the UI settings the session enabled with. Depending on onEnable, it then posts an
        // event to this thread with the TWAIN message in wParam and no window, or posts WM_QUIT
        // with exit code 7, which the quit test checks.
        enabledWith = *static_cast<TW_USERINTERFACE*>(data);
        switch (onEnable) {
          case OnEnable::XferReady:
            PostThreadMessageA(GetCurrentThreadId(), eventMessage, MSG_XFERREADY, 0);
            break;
          case OnEnable::CloseRequest:
            PostThreadMessageA(GetCurrentThreadId(), eventMessage, MSG_CLOSEDSREQ, 0);
            break;
          case OnEnable::Quit:
            PostQuitMessage(7);
            break;
          case OnEnable::Nothing:
            break;
        }
      }
      return TWRC_SUCCESS;
    case DAT_EVENT: {
      auto* ev = static_cast<TW_EVENT*>(data);
      const MSG* m = static_cast<const MSG*>(ev->pEvent);
      // Only windowless thread messages of the registered id are source events. Everything else
      // answers TWRC_NOTDSEVENT, so the session dispatches it itself.
      if (m->message == eventMessage && m->hwnd == nullptr) {
        ev->TWMessage = static_cast<TW_UINT16>(m->wParam);
        return TWRC_DSEVENT;
      }
      ev->TWMessage = MSG_NULL;
      return TWRC_NOTDSEVENT;
    }
    case DAT_IMAGENATIVEXFER: {
      // transfers counts every NATIVEXFER, failed ones included. Result t comes from
      // transferResults, or TWRC_XFERDONE past its end. Only a done transfer makes a page; the
      // page is recorded in handedOut even when it is null and is written back through data.
      const int t = transfers++;
      const TW_UINT16 rc = t < static_cast<int>(transferResults.size()) ? transferResults[t] : TWRC_XFERDONE;
      if (rc == TWRC_XFERDONE) {
        HGLOBAL page = makePage ? makePage(t) : nullptr;
        handedOut.push_back(page);
        *static_cast<HGLOBAL*>(data) = page;
      }
      return rc;
    }
    case DAT_PENDINGXFERS: {
      auto* p = static_cast<TW_PENDINGXFERS*>(data);
      // The pending count belongs to the latest transfer. After transfer t, counted from 0,
      // ENDXFER answers pendingAfter[t]. RESET, a call with no transfer yet, or a list that is too
      // short answers 0. For example, pendingAfter {2} gives 2 after the first page and 0 after
      // every later one.
      const int t = transfers - 1;
      p->Count = msg == MSG_ENDXFER && t >= 0 && t < static_cast<int>(pendingAfter.size()) ? pendingAfter[t] : 0;
      return TWRC_SUCCESS;
    }
    case DAT_IMAGELAYOUT:
      layout = *static_cast<TW_IMAGELAYOUT*>(data);
      return TWRC_SUCCESS;
    default:
      return TWRC_FAILURE;
  }
}

TW_UINT16 FakeSourceManager::Identity(TW_UINT16 msg, TW_IDENTITY* id) {
  switch (msg) {
    case MSG_OPENDS: {
      // An empty product name asks for the default source. The name must be in sources, and the Id
      // is 10 plus its index.
      const std::string wanted = id->ProductName[0] ? id->ProductName : defaultSource;
      for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i] == wanted) {
          FillIdentity(id, wanted, static_cast<TW_UINT32>(i + 10));
          openedSource = wanted;
          return TWRC_SUCCESS;
        }
      return TWRC_FAILURE;
    }
    case MSG_CLOSEDS:
      // Closing never fails and does not check whether a source was open.
      openedSource.clear();
      return TWRC_SUCCESS;
    case MSG_GETFIRST:
      // GETFIRST restarts the cursor and then answers as GETNEXT does. Three sources give three
      // successes followed by TWRC_ENDOFLIST.
      listed_ = 0;
      [[fallthrough]];
    case MSG_GETNEXT:
      if (listed_ >= sources.size()) return TWRC_ENDOFLIST;
      FillIdentity(id, sources[listed_], static_cast<TW_UINT32>(listed_ + 10));
      ++listed_;
      return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
      // The default is named without checking sources, always with Id 10.
      FillIdentity(id, defaultSource, 10);
      return TWRC_SUCCESS;
    case MSG_USERSELECT:
      // An empty userChoice stands for a cancelled dialog. A chosen source always gets Id 11,
      // whatever its position.
      if (userChoice.empty()) return TWRC_CANCEL;
      FillIdentity(id, userChoice, 11);
      return TWRC_SUCCESS;
    default:
      return TWRC_FAILURE;
  }
}

TW_UINT16 FakeSourceManager::Capability(TW_UINT16 msg, TW_CAPABILITY* cap) {
  auto it = caps.find(cap->Cap);
  // An undefined capability fails every message.
  if (it == caps.end()) return TWRC_FAILURE;
  FakeCapability& c = it->second;
  switch (msg) {
    case MSG_GET:
      cap->ConType = c.conType;
      // Each read allocates a fresh block from the stored bytes, so reads never share memory.
      cap->hContainer = BlockOf(c.get);
      return TWRC_SUCCESS;
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT: {
      // An empty optional makes that read fail. Reads always answer as a one value, even for a
      // range capability.
      const std::optional<std::vector<uint8_t>>& bytes = msg == MSG_GETCURRENT ? c.current : c.def;
      if (!bytes) return TWRC_FAILURE;
      cap->ConType = TWON_ONEVALUE;
      cap->hContainer = BlockOf(*bytes);
      return TWRC_SUCCESS;
    }
    case MSG_SET: {
      // refuseSet fails and leaves current as it was. setKeepsCurrent accepts the set but keeps
      // current, so a later GETCURRENT reads the old value.
      if (c.refuseSet) return TWRC_FAILURE;
      if (!c.setKeepsCurrent && cap->ConType == TWON_ONEVALUE) {
        // Handle has just pushed this call with the peeked type and item, so calls.back() is the
        // set being handled.
        const FakeCall& last = calls.back();
        c.current = OneValueBytes(last.itemType, last.item);
      }
      return TWRC_SUCCESS;
    }
    default:
      return TWRC_FAILURE;
  }
}

}  // namespace tolk
