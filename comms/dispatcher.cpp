#include "comms/dispatcher.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <iomanip>

#include "comms/error_text.h"
#include "comms/timing.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // the module that holds this code

namespace comms {

// ------------------------------------------------------------- the registry

namespace {

std::vector<TApdBaseDispatcher*>* DispatcherList = nullptr;
CriticalSection* DispatcherListLock = nullptr;
int32_t LastDeviceId = -1;
TApdBaseDispatcher* LastDispatcher = nullptr;

}  // namespace

void StartDispatcherUnit() {
  DispatcherListLock = new CriticalSection;
  DispatcherList = new std::vector<TApdBaseDispatcher*>;
  LastDeviceId = -1;
  LastDispatcher = nullptr;
}

void StopDispatcherUnit() {
  delete DispatcherList;
  DispatcherList = nullptr;
  delete DispatcherListLock;
  DispatcherListLock = nullptr;
  LastDeviceId = -1;
  LastDispatcher = nullptr;
}

void LockDispatcherList() {
  if (DispatcherListLock) DispatcherListLock->Enter();
}
void UnlockDispatcherList() {
  if (DispatcherListLock) DispatcherListLock->Leave();
}

std::vector<TApdBaseDispatcher*> DispatcherListSnapshot() {
  LockDispatcherList();
  std::vector<TApdBaseDispatcher*> copy = DispatcherList ? *DispatcherList : std::vector<TApdBaseDispatcher*>{};
  UnlockDispatcherList();
  return copy;
}

size_t DispatcherListCount() { return DispatcherListSnapshot().size(); }

TApdBaseDispatcher* FindDispatcher(int32_t deviceId, bool (*isClass)(const TApdBaseDispatcher*)) {
  if (DispatcherList == nullptr) return nullptr;
  LockDispatcherList();
  TApdBaseDispatcher* found = nullptr;
  // The cache answers only for the class asked for: a dispatcher of another
  // class under the same id is looked up like any other.
  if (deviceId == LastDeviceId && LastDispatcher != nullptr && (!isClass || isClass(LastDispatcher))) {
    found = LastDispatcher;
  } else {
    for (TApdBaseDispatcher* d : *DispatcherList) {
      if (d != nullptr && d->DeviceId == deviceId && (!isClass || isClass(d))) {
        found = d;
        LastDeviceId = deviceId;
        LastDispatcher = d;
        break;
      }
    }
  }
  UnlockDispatcherList();
  return found;
}

// ------------------------------------------------------- life of a dispatcher

TApdBaseDispatcher::TApdBaseDispatcher()
    : DispatchBuffer(new uint8_t[kDispatchBufferSize]), OutBuffer(new uint8_t[kDispatchBufferSize]) {
  OutBufferSize = kDispatchBufferSize;
  LockDispatcherList();
  if (DispatcherList) DispatcherList->push_back(this);
  UnlockDispatcherList();
}

void TApdBaseDispatcher::ShutdownDispatcher() {
  if (ShutDown) return;
  ShutDown = true;
  if (ClosePending)
    ReleaseBuffers();
  else
    CloseDispatcher();
}

TApdBaseDispatcher::~TApdBaseDispatcher() {
  // A derived class has run ShutdownDispatcher already; nothing virtual can
  // be called from here.
  LockDispatcherList();
  if (DispatcherList) {
    auto& list = *DispatcherList;
    std::replace(list.begin(), list.end(), this, static_cast<TApdBaseDispatcher*>(nullptr));
    while (!list.empty() && list.back() == nullptr) list.pop_back();
  }
  if (LastDispatcher == this) {
    LastDispatcher = nullptr;
    LastDeviceId = -1;
  }
  UnlockDispatcherList();
}

void TApdBaseDispatcher::CloseDispatcher() {
  if (DeviceId >= 0) {
    FlushOutput();
    FlushInput();
    CloseDevice();
    // The device id is Winsock's socket number, which a later socket may
    // reuse: a closed dispatcher no longer answers to it.
    DeviceId = -1;
  }
  if (Dispatching)
    ClosePending = true;
  else
    ReleaseBuffers();
}

void TApdBaseDispatcher::ReleaseBuffers() {
  if (DispatchStarted) StopDispatching();
  OutBuffer.reset();
  Locked lock(InputLock);
  DispatchBuffer.reset();
  BufferHead = BufferTail = 0;
  BufferFull = false;
}

// ------------------------------------------------------------------ status

void TApdBaseDispatcher::RefreshStatus() {
  const int32_t errors = ReadDeviceStatus(DeviceStatus);
  LineErrors |= static_cast<uint32_t>(errors) & 31;
}

void TApdBaseDispatcher::ResetStatusHits() {
  for (auto it = StatusTriggerList.rbegin(); it != StatusTriggerList.rend(); ++it) (*it)->Hit = false;
  StatusHit = false;
}

void TApdBaseDispatcher::ResetDataMatches() {
  for (auto it = DataTriggerList.rbegin(); it != DataTriggerList.rend(); ++it)
    std::fill(std::begin((*it)->MatchStates), std::end((*it)->MatchStates), 0);
}

uint32_t TApdBaseDispatcher::BytesAvailable() {
  Locked lock(InputLock);
  uint32_t n = RingDistance(BufferHead, BufferTail, BufferFull);
  if (AvailDispatching) n -= std::min(n, HandlerReadCount);
  return n;
}

uint32_t TApdBaseDispatcher::CountTo(uint32_t pos, uint32_t back) const {
  const uint32_t at = (pos + kDispatchBufferSize - back % kDispatchBufferSize) % kDispatchBufferSize;
  uint32_t n = RingDistance(at, BufferTail, BufferFull) + 1;
  if (AvailDispatching) n -= std::min(n, HandlerReadCount);
  return n;
}

int32_t TApdBaseDispatcher::OutputQueued() {
  Locked lock(OutputLock);
  RefreshStatus();
  return DeviceStatus.OutQueueCount;
}

int32_t TApdBaseDispatcher::OutputFree() {
  Locked lock(OutputLock);
  RefreshStatus();
  return OutBufferSize - DeviceStatus.OutQueueCount;
}

void TApdBaseDispatcher::FlushOutput() { FlushDevice(0); }

int32_t TApdBaseDispatcher::FlushInput() {
  Locked lock(InputLock);
  const int32_t r = FlushDevice(1);
  if (AvailDispatching) {
    MaxHandlerRead = RingDistance(BufferHead, BufferTail, BufferFull);
  } else {
    BufferTail = BufferHead;
    HandlerReadCount = 0;
  }
  BufferFull = false;
  LastAvailPos = kNoScanPos;
  ResetDataMatches();
  return r;
}

// ------------------------------------------------------------ service pass

bool TApdBaseDispatcher::ServicePass(bool checkTriggers) {
  struct EndOfPass {
    TApdBaseDispatcher* d;
    ~EndOfPass() {
      // A pass started inside a delivery leaves the release to the pass
      // that runs the delivery.
      if (d->ClosePending && !d->Dispatching) {
        d->ClosePending = false;
        d->ReleaseBuffers();
      }
    }
  } end{this};
  if (ClosePending || !DispatchBuffer) return false;
  RefreshStatus();
  if (!ClosePending && DeviceStatus.InQueueCount > 0) FillDispatchBuffer();
  if (ClosePending) return false;  // the owner closed the device while it was read
  if (!checkTriggers || Dispatching) {
    if (LogEnabled) AddLogEntry(lkError, 0, 0, nullptr, 0);
    return false;
  }
  const uint32_t tailBefore = BufferTail;
  const bool fullBefore = BufferFull;
  StatusHit = false;
  while (!ClosePending && CheckTriggers()) {
  }
  if (StatusHit) ResetStatusHits();
  return !ClosePending && (BufferTail != tailBefore || (fullBefore && !BufferFull));
}

// ------------------------------------------------------------ receiving

bool TApdBaseDispatcher::FillDispatchBuffer() {
  Locked lock(InputLock);
  if (!DispatchBuffer) return false;
  if (BufferFull) return true;
  RefreshStatus();
  const int32_t waiting = DeviceStatus.InQueueCount;
  if (waiting <= 0) return false;
  const uint32_t free = BufferHead == BufferTail ? kDispatchBufferSize
                        : BufferTail > BufferHead ? BufferTail - BufferHead
                                                  : BufferTail + kDispatchBufferSize - BufferHead;
  const uint32_t first = BufferTail > BufferHead ? BufferTail - BufferHead : kDispatchBufferSize - BufferHead;
  const uint32_t want = std::min(free, static_cast<uint32_t>(waiting));
  uint32_t second = first < want ? want - first : 0;

  // A failed read is reported and counts as nothing read: an error code
  // never moves the ring.
  auto readInto = [this](uint32_t count) -> uint32_t {
    const int32_t got = ReadDevice(DispatchBuffer.get() + BufferHead, count);
    const uint32_t n = got < 0 ? 0 : std::min(static_cast<uint32_t>(got), count);
    if (got < 0) ReportDeviceError(-1);
    if (LogEnabled) AddLogEntry(lkDispatch, lsReadCom, n, n ? DispatchBuffer.get() + BufferHead : nullptr, n);
    return n;
  };

  uint32_t got = 0;
  if (first != 0) {
    got = readInto(first);
    BufferHead += got;
    if (got < first) second = 0;
  }
  if (BufferHead >= kDispatchBufferSize) BufferHead = 0;
  if (got != 0) BufferFull = BufferHead == BufferTail;
  if (second != 0) {
    got = readInto(second);
    BufferHead += got;
    if (got != 0) BufferFull = BufferHead == BufferTail;
  }
  if (BufferFull && BufferHead == ScanPos) FillReachedScan = true;
  return true;
}

uint32_t TApdBaseDispatcher::ReadBuffered(void* buffer, uint32_t count, bool take) {
  Locked lock(InputLock);
  if (!DispatchBuffer) return 0;
  const uint32_t skip = AvailDispatching ? HandlerReadCount : 0;
  const uint32_t held = RingDistance(BufferHead, BufferTail, BufferFull);
  const uint32_t n = std::min(count, held > skip ? held - skip : 0);
  uint32_t pos = (BufferTail + skip) % kDispatchBufferSize;
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t done = 0; done < n;) {
    const uint32_t piece = std::min(n - done, kDispatchBufferSize - pos);
    std::memcpy(out + done, DispatchBuffer.get() + pos, piece);
    done += piece;
    pos = (pos + piece) % kDispatchBufferSize;
  }
  if (take && n != 0) {
    if (AvailDispatching) {
      HandlerReadCount += n;
    } else {
      BufferTail = (BufferTail + n) % kDispatchBufferSize;
      BufferFull = false;
      LastAvailPos = kNoScanPos;
    }
  }
  return n;
}

uint32_t TApdBaseDispatcher::GetBlock(void* buffer, uint32_t count) { return ReadBuffered(buffer, count, true); }
uint32_t TApdBaseDispatcher::PeekBlock(void* buffer, uint32_t count) { return ReadBuffered(buffer, count, false); }

// ------------------------------------------------------------ triggers

bool TApdBaseDispatcher::CheckTriggers() {
  return CheckTimerTriggers() || CheckStatusTriggers() || CheckDataTriggers();
}

bool TApdBaseDispatcher::CheckTimerTriggers() {
  for (size_t i = 0; i < TimerTriggerList.size(); ++i) {
    TTimerTriggerEntry& t = *TimerTriggerList[i];
    if (t.Active && TimerExpired(t.TickTimer)) {
      t.Active = false;
      const uint32_t handle = t.Handle;
      if (LogEnabled) AddLogEntry(lkTrigger, lsTimer, handle, nullptr, 0);
      return Notify(NoticeTimerTrigger, handle, 0);
    }
  }
  return false;
}

bool TApdBaseDispatcher::CheckStatusTriggers() {
  for (size_t i = 0; i < StatusTriggerList.size(); ++i) {
    TStatusTriggerEntry& s = *StatusTriggerList[i];
    if (!s.Armed || s.Hit) continue;
    bool fires = false;
    uint32_t count = 0;
    switch (s.Kind) {
      case stModem:
        fires = (((s.Value & 0xFF) ^ ModemStatusBits) & (s.Value >> 8) & 0xFF) != 0;
        break;
      case stLine:
        fires = (s.Value & LineErrors) != 0;
        if (fires) s.Value = static_cast<uint16_t>(LineErrors);
        break;
      case stOutBuffFree: {
        const int32_t n = OutputFree();
        fires = n >= static_cast<int32_t>(s.Value);
        count = static_cast<uint32_t>(n);
        break;
      }
      case stOutBuffUsed: {
        const int32_t n = OutputQueued();
        fires = n <= static_cast<int32_t>(s.Value);
        count = static_cast<uint32_t>(n);
        break;
      }
      case stOutSent:
        fires = StatusEventPending;
        StatusEventPending = false;
        break;
      default:
        break;
    }
    if (!fires) continue;
    s.Armed = false;
    StatusHit = true;
    s.Hit = true;
    const uint32_t handle = s.Handle;
    if (LogEnabled) AddLogEntry(lkTrigger, lsStatus, handle, nullptr, 0);
    return Notify(NoticeStatusTrigger, handle, count);
  }
  return false;
}

bool TApdBaseDispatcher::CheckDataTriggers() {
  if (!DispatchBuffer) return false;
  bool result = true;
  uint32_t p = ScanPos;
  // Bytes a delivery consumed past the scan position (taken by a handler,
  // or flushed) are gone: the scan goes on from the oldest byte still held.
  if (RingDistance(p, BufferTail, false) > RingDistance(BufferHead, BufferTail, BufferFull)) p = BufferTail;
  // A fill that ran the head round to the scan position left a whole ring
  // of unscanned bytes, with head = scan position.
  bool wholeRing = FillReachedScan && BufferFull && p == BufferHead;
  FillReachedScan = false;
  while (p != BufferHead || wholeRing) {
    wholeRing = false;
    const uint8_t c = DispatchBuffer[p];
    bool any = false;
    uint32_t longest = 0;
    for (auto& t : DataTriggerList) {
      if (t->Length == 0) continue;
      const bool matched = t->Matched || MatchStep(t->MatchStates, c, t->Length, t->IgnoreCase, t->Text);
      t->Matched = matched;
      if (matched && t->Length > longest) longest = t->Length;
      any = any || matched;
    }
    if (any) {
      if (AvailThreshold != 0 && LastAvailPos != p && CountTo(p, 0) >= AvailThreshold + longest) {
        const uint32_t n = CountTo(p, longest);
        if (LogEnabled) AddLogEntry(lkTrigger, lsAvail, n, nullptr, 0);
        ScanPos = p;
        LastAvailPos = p;  // before the notice: a delivery that takes bytes clears it
        result = Notify(NoticeDataAvailable, n, 0);
      }
      for (size_t i = DataTriggerList.size(); i-- > 0;) {
        if (i >= DataTriggerList.size()) continue;
        TDataTriggerEntry& t = *DataTriggerList[i];
        if (!t.Matched) continue;
        if (LogEnabled) AddLogEntry(lkTrigger, lsData, t.Handle, nullptr, 0);
        t.Matched = false;
        result = Notify(NoticeDataTrigger, t.Handle, t.Length);
      }
      ScanPos = (p + 1) % kDispatchBufferSize;
      return result;
    }
    p = (p + 1) % kDispatchBufferSize;
  }
  ScanPos = p;
  const uint32_t n = BytesAvailable();
  if (AvailThreshold != 0 && LastAvailPos != p && n >= AvailThreshold) {
    if (LogEnabled) AddLogEntry(lkTrigger, lsAvail, n, nullptr, 0);
    LastAvailPos = p;  // before the notice: a delivery that takes bytes clears it
    return Notify(NoticeDataAvailable, n, 0);
  }
  return false;
}

// ------------------------------------------------------------ notices

bool TApdBaseDispatcher::Notify(uint32_t notice, uint32_t value2, uint32_t low) {
  if (!HandlersPresent) return true;
  {
    Locked lock(HandlerLock);
    Dispatching = true;
  }
  bool result = true;
  MaxHandlerRead = 0;
  AvailDispatching = notice == NoticeDataAvailable || notice == NoticeDataTrigger;
  const uint32_t third = PortTag * 65536u + low;
  bool stopped = false;
  auto after = [&]() {
    if (ClosePending) {
      result = false;
      stopped = true;
      return;
    }
    MaxHandlerRead = std::max(MaxHandlerRead, HandlerReadCount);
  };
  struct EndOfDelivery {
    TApdBaseDispatcher* d;
    ~EndOfDelivery() {
      Locked lock(d->HandlerLock);
      d->Dispatching = false;
      if (d->HandlersRemoved) {
        auto purge = [](auto& list) {
          for (size_t i = list.size(); i-- > 0;)
            if (list[i]->Deleted) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        };
        purge(d->WindowHandlers);
        purge(d->ProcHandlers);
        purge(d->EventHandlers);
        d->HandlersRemoved = false;
        d->UpdateHandlerService(0);
      }
    }
  } end{this};

  // Handlers may register more handlers: walk by index, over the count at
  // each step.
  for (size_t i = 0; !stopped && i < EventHandlers.size(); ++i) {
    HandlerReadCount = 0;
    if (EventHandlers[i]->Deleted) continue;
    TNotifyMethod method = EventHandlers[i]->Method;
    if (method) method(notice, value2, third);
    after();
  }
  for (size_t i = 0; !stopped && i < ProcHandlers.size(); ++i) {
    HandlerReadCount = 0;
    if (ProcHandlers[i]->Deleted || ProcHandlers[i]->Proc == nullptr) continue;
    ProcHandlers[i]->Proc(notice, value2, third);
    after();
  }
  if (WindowHandlers.size() > 1 || PortHandlerActive) {
    for (size_t i = 0; !stopped && i < WindowHandlers.size(); ++i) {
      HandlerReadCount = 0;
      if (WindowHandlers[i]->Deleted) continue;
      DWORD_PTR reply = 0;
      SendMessageTimeoutA(WindowHandlers[i]->Window, notice, value2, third, SMTO_BLOCK, 3000, &reply);
      after();
    }
  }
  if (!stopped && AvailDispatching) {
    Locked lock(InputLock);
    AvailDispatching = false;
    BufferTail += MaxHandlerRead;
    if (BufferTail >= kDispatchBufferSize) BufferTail -= kDispatchBufferSize;
    if (MaxHandlerRead != 0) {
      BufferFull = false;
      // Bytes were taken: whatever arrives next is news, even when the head
      // comes round to the position of the last announcement.
      LastAvailPos = kNoScanPos;
    }
    if (notice == NoticeDataAvailable && MaxHandlerRead != value2) result = false;
  }
  if (stopped) AvailDispatching = false;
  return result;
}

bool TApdBaseDispatcher::HandlersInUse() const {
  return WindowHandlers.size() > 1 || !ProcHandlers.empty() || !EventHandlers.empty();
}

void TApdBaseDispatcher::UpdateHandlerService(int change) {
  Locked lock(HandlerLock);
  switch (change) {
    case 0: HandlersPresent = HandlersInUse() || PortHandlerActive; break;
    case 1: PortHandlerActive = true; HandlersPresent = true; break;
    case 2: PortHandlerActive = false; HandlersPresent = HandlersInUse(); break;
    default: break;
  }
}

void TApdBaseDispatcher::SetThreadBoost(uint8_t boost) {
  // This system's dispatchers have no worker threads: only the setting is
  // kept.
  if (boost == ThreadBoost || boost > 2) return;
  ThreadBoost = boost;
}

// ------------------------------------------------------------ handlers

void TApdBaseDispatcher::RegisterEventHandler(TNotifyMethod method, bool synchronize) {
  {
    Locked lock(HandlerLock);
    EventHandlers.push_back(std::unique_ptr<TEventHandlerEntry>(
        new TEventHandlerEntry{std::move(method), false, synchronize}));
  }
  UpdateHandlerService(0);
}

void TApdBaseDispatcher::RegisterProcHandler(TNotifyProc proc) {
  {
    Locked lock(HandlerLock);
    ProcHandlers.push_back(std::unique_ptr<TProcHandlerEntry>(new TProcHandlerEntry{proc, false}));
  }
  UpdateHandlerService(0);
}

void TApdBaseDispatcher::RegisterWindowHandler(HWND window) {
  {
    Locked lock(HandlerLock);
    WindowHandlers.push_back(std::unique_ptr<TWindowHandlerEntry>(new TWindowHandlerEntry{window, false}));
  }
  UpdateHandlerService(0);
}

namespace {

template <class List, class Match>
void RemoveHandler(List& list, bool dispatching, bool& removed, Match match) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->Deleted || !match(*list[i])) continue;
    if (dispatching) {
      list[i]->Deleted = true;
      removed = true;
    } else {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

}  // namespace

void TApdBaseDispatcher::DeregisterProcHandler(TNotifyProc proc) {
  {
    Locked lock(HandlerLock);
    RemoveHandler(ProcHandlers, Dispatching, HandlersRemoved, [proc](const TProcHandlerEntry& e) { return e.Proc == proc; });
  }
  if (!Dispatching) UpdateHandlerService(0);
}

void TApdBaseDispatcher::DeregisterWindowHandler(HWND window) {
  {
    Locked lock(HandlerLock);
    RemoveHandler(WindowHandlers, Dispatching, HandlersRemoved,
                  [window](const TWindowHandlerEntry& e) { return e.Window == window; });
  }
  if (!Dispatching) UpdateHandlerService(0);
}

void TApdBaseDispatcher::DeregisterEventHandler(size_t index) {
  {
    Locked lock(HandlerLock);
    if (index >= EventHandlers.size() || EventHandlers[index]->Deleted) return;
    if (Dispatching) {
      EventHandlers[index]->Deleted = true;
      HandlersRemoved = true;
    } else {
      EventHandlers.erase(EventHandlers.begin() + static_cast<std::ptrdiff_t>(index));
    }
  }
  if (!Dispatching) UpdateHandlerService(0);
}

// ------------------------------------------------------------ trigger lists

int32_t TApdBaseDispatcher::AddTimerTrigger() {
  auto t = std::make_unique<TTimerTriggerEntry>();
  t->Handle = NextHandle++;
  const int32_t handle = static_cast<int32_t>(t->Handle);
  TimerTriggerList.push_back(std::move(t));
  return handle;
}

int32_t TApdBaseDispatcher::SetTimerTrigger(uint32_t handle, uint32_t ticks, bool activate) {
  for (auto& t : TimerTriggerList) {
    if (t->Handle != handle) continue;
    t->Ticks = ticks;
    if (activate) t->TickTimer = NewTickTimer(ticks);
    t->Active = activate;
    return 0;
  }
  return -ecBadTriggerHandle;
}

int32_t TApdBaseDispatcher::AddDataTrigger(const std::string& text, bool ignoreCase) {
  if (text.empty() || text.size() > kMaxTriggerText) return -ecTriggerTooLong;
  auto t = std::make_unique<TDataTriggerEntry>();
  t->Handle = NextHandle++;
  t->Length = static_cast<uint32_t>(text.size());
  t->IgnoreCase = ignoreCase;
  for (size_t i = 0; i < text.size(); ++i)
    t->Text[i] = ignoreCase ? static_cast<char>(UpperAscii(static_cast<unsigned char>(text[i]))) : text[i];
  const int32_t handle = static_cast<int32_t>(t->Handle);
  DataTriggerList.push_back(std::move(t));
  return handle;
}

int32_t TApdBaseDispatcher::AddStatusTrigger(uint32_t kind) {
  if (kind < stModem || kind > stOutSent) return -ecBadTriggerHandle;
  auto s = std::make_unique<TStatusTriggerEntry>();
  s->Handle = NextHandle++;
  s->Kind = kind;
  const int32_t handle = static_cast<int32_t>(s->Handle);
  StatusTriggerList.push_back(std::move(s));
  return handle;
}

int32_t TApdBaseDispatcher::SetStatusTrigger(uint32_t handle, uint16_t value, bool activate) {
  for (auto& s : StatusTriggerList) {
    if (s->Handle != handle) continue;
    s->Value = value;
    s->Armed = activate;
    s->Hit = false;
    return 0;
  }
  return -ecBadTriggerHandle;
}

int32_t TApdBaseDispatcher::RemoveTrigger(uint32_t handle) {
  auto drop = [handle](auto& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->Handle == handle) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    return false;
  };
  if (drop(TimerTriggerList) || drop(DataTriggerList) || drop(StatusTriggerList)) return 0;
  return -ecBadTriggerHandle;
}

// ------------------------------------------------------------ the log

void TApdBaseDispatcher::AddLogEntry(uint8_t kind, uint8_t subKind, uint32_t value, const void* data,
                                     uint32_t dataLength) {
  Locked lock(HandlerLock);
  if (!Log) return;
  TDispatchLogEntry h{};
  h.Kind = kind;
  h.SubKind = subKind;
  h.Time = MillisecondClock() - LogStartTime;
  h.Value = value;
  h.DataLength = data ? dataLength : 0;
  Log->Add(h, data);
}

void TApdBaseDispatcher::StartLogging(uint32_t size) {
  Locked lock(HandlerLock);
  Log = std::make_unique<DispatchLog>(size);
  LogStartTime = MillisecondClock();
  LogEnabled = true;
}

void TApdBaseDispatcher::StopLogging() {
  Locked lock(HandlerLock);
  LogEnabled = false;
}

std::vector<DispatchLog::Record> TApdBaseDispatcher::LogEntries() {
  Locked lock(HandlerLock);
  return Log ? Log->Entries() : std::vector<DispatchLog::Record>{};
}

std::string TApdBaseDispatcher::LogListing() {
  std::ostringstream out;
  out << ErrorText(15501) << "\r\n" << ErrorText(15502) << "\r\n";
  for (const auto& r : LogEntries()) {
    out << std::left << std::setw(10) << (std::to_string(r.header.Time / 1000) + "." +
                                          std::to_string(r.header.Time % 1000 / 100))
        << std::setw(10) << ErrorText(15001 + r.header.Kind) << std::setw(14)
        << ErrorText(15100 + r.header.SubKind) << std::setw(10) << r.header.Value;
    for (uint8_t b : r.data) out << (b >= 32 && b < 127 ? static_cast<char>(b) : '.');
    out << "\r\n";
  }
  return out.str();
}

void TApdBaseDispatcher::CreateDispatchWindow() {
  DispatchWindow = CreateWindowExA(0, "awDispatch", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                   reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr);
  if (DispatchWindow) ShowWindow(DispatchWindow, SW_HIDE);
}

}  // namespace comms
