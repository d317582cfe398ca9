/*
 * Registers every dispatcher in a process-wide list that FindDispatcher searches by device id.
 * Each dispatcher fills its receive ring from the device and scans it for timer, status and data
 * triggers. It delivers each notice to event, proc and window handlers. A service pass refreshes
 * status, fills the ring, then runs CheckTriggers until nothing fires. While a delivery runs, a
 * close only sets closePending_ and removed handlers are only marked Deleted; the end of the pass
 * or delivery finishes both. During a data notice, handler reads are counted in handlerReadCount_
 * and consumed from the ring only when the delivery ends.
 */
#include "comms/dispatcher.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <iomanip>

#include "comms/error_text.h"
#include "comms/timing.h"

namespace comms {

// ------------------------------------------------------------- the registry

namespace {

// LastDeviceId and LastDispatcher form a one-entry cache for FindDispatcher.
std::vector<TApdBaseDispatcher*>* DispatcherList = nullptr;
CriticalSection* DispatcherListLock = nullptr;
int32_t LastDeviceId = -1;
TApdBaseDispatcher* LastDispatcher = nullptr;

}  // namespace

// A dispatcher constructed before this call is not listed, because the constructor skips a null
// list.
void StartDispatcherUnit() {
  DispatcherListLock = new CriticalSection;
  DispatcherList = new std::vector<TApdBaseDispatcher*>;
  LastDeviceId = -1;
  LastDispatcher = nullptr;
}

// Dispatchers that outlive this find a null list and leave the registry alone.
void StopDispatcherUnit() {
  delete DispatcherList;
  DispatcherList = nullptr;
  delete DispatcherListLock;
  DispatcherListLock = nullptr;
  LastDeviceId = -1;
  LastDispatcher = nullptr;
}

// These do nothing before the unit starts or after it stops.
void LockDispatcherList() {
  if (DispatcherListLock) DispatcherListLock->Enter();
}
void UnlockDispatcherList() {
  if (DispatcherListLock) DispatcherListLock->Leave();
}

// Answers a copy, so the caller can walk it without holding the lock. The copy is empty when the
// unit is not running.
std::vector<TApdBaseDispatcher*> DispatcherListSnapshot() {
  DispatcherListLocked lock;
  return DispatcherList ? *DispatcherList : std::vector<TApdBaseDispatcher*>{};
}

size_t DispatcherListCount() { return DispatcherListSnapshot().size(); }

// A null isClass accepts any class. Otherwise the first listed dispatcher with the id and the
// class wins, and it becomes the cached one.
TApdBaseDispatcher* FindDispatcher(int32_t deviceId, bool (*isClass)(const TApdBaseDispatcher*)) {
  if (DispatcherList == nullptr) return nullptr;
  DispatcherListLocked lock;
  TApdBaseDispatcher* found = nullptr;
  // The cache answers only while its dispatcher still has the id (a closed
  // one gives its id up, and Winsock gives the number to a later socket),
  // and only for the class asked for.
  if (deviceId == LastDeviceId && LastDispatcher != nullptr && LastDispatcher->DeviceId == deviceId &&
      (!isClass || isClass(LastDispatcher))) {
    found = LastDispatcher;
  } else {
    for (TApdBaseDispatcher* d : *DispatcherList) {
      // Null entries are slots left by destroyed dispatchers.
      if (d != nullptr && d->DeviceId == deviceId && (!isClass || isClass(d))) {
        found = d;
        LastDeviceId = deviceId;
        LastDispatcher = d;
        break;
      }
    }
  }
  return found;
}

// ------------------------------------------------------- life of a dispatcher

TApdBaseDispatcher::TApdBaseDispatcher() : OutBuffer(new uint8_t[kDispatchBufferSize]) {
  // OutputFree subtracts the device's queue count from this size.
  OutBufferSize = kDispatchBufferSize;
  DispatcherListLocked lock;
  if (DispatcherList) DispatcherList->push_back(this);
}

// A second call does nothing. A close that already waited for a delivery has done its device work,
// so only the buffers remain to release.
void TApdBaseDispatcher::ShutdownDispatcher() {
  if (shutDown_) return;
  shutDown_ = true;
  if (closePending_)
    ReleaseBuffers();
  else
    CloseDispatcher();
}

TApdBaseDispatcher::~TApdBaseDispatcher() {
  // A derived class has run ShutdownDispatcher already; nothing virtual can
  // be called from here.
  DispatcherListLocked lock;
  if (DispatcherList) {
    auto& list = *DispatcherList;
    // The slot is nulled rather than erased, and only trailing nulls are trimmed, so other entries
    // keep their places.
    std::replace(list.begin(), list.end(), this, static_cast<TApdBaseDispatcher*>(nullptr));
    while (!list.empty() && list.back() == nullptr) list.pop_back();
  }
  // Clearing the cache keeps FindDispatcher from ever answering a destroyed dispatcher.
  if (LastDispatcher == this) {
    LastDispatcher = nullptr;
    LastDeviceId = -1;
  }
}

void TApdBaseDispatcher::CloseDispatcher() {
  // Output is flushed before input, and both before the device closes. The id check makes a
  // repeated close skip the device entirely.
  if (DeviceId >= 0) {
    FlushOutput();
    FlushInput();
    CloseDevice();
    // The device id is Winsock's socket number, which a later socket may
    // reuse: a closed dispatcher no longer answers to it.
    DeviceId = -1;
  }
  // Inside a delivery the buffers stay until the pass or delivery ends, because handlers may still
  // be reading them.
  if (Dispatching)
    closePending_ = true;
  else
    ReleaseBuffers();
}

void TApdBaseDispatcher::ReleaseBuffers() {
  if (DispatchStarted) StopDispatching();
  OutBuffer.reset();
  // The ring is released under InputLock, so a concurrent fill or read sees it unallocated rather
  // than half freed.
  Locked lock(InputLock);
  ring_.Release();
}

// ------------------------------------------------------------------ status

void TApdBaseDispatcher::RefreshStatus() {
  const int32_t errors = ReadDeviceStatus(DeviceStatus);
  // Each refresh ORs the low five error bits into LineErrors, so they accumulate across refreshes.
  LineErrors |= static_cast<uint32_t>(errors) & 31;
}

void TApdBaseDispatcher::ResetStatusHits() {
  // Runs after a pass in which a status trigger fired. A disarmed trigger still needs
  // SetStatusTrigger before it can fire again.
  for (auto it = statusTriggerList_.rbegin(); it != statusTriggerList_.rend(); ++it) (*it)->Hit = false;
  statusHit_ = false;
}

void TApdBaseDispatcher::ResetDataMatches() {
  // Partial matches are dropped, so a trigger text is never matched across flushed bytes.
  for (auto it = dataTriggerList_.rbegin(); it != dataTriggerList_.rend(); ++it)
    std::fill(std::begin((*it)->MatchStates), std::end((*it)->MatchStates), 0);
}

uint32_t TApdBaseDispatcher::BytesAvailable() {
  Locked lock(InputLock);
  uint32_t n = ring_.Held();
  // Bytes the current handler has already read do not count. For example, 100 held with 30 read
  // answers 70.
  if (availDispatching_) n -= std::min(n, handlerReadCount_);
  return n;
}

uint32_t TApdBaseDispatcher::CountTo(uint32_t pos, uint32_t back) const {
  // at is pos stepped back by back, wrapping below zero. The answer counts held bytes from the
  // tail through at, inclusive. Example: tail 10, pos 19, back 4 gives at 15 and 6 bytes, which
  // are the bytes before a 4-byte match that ends at 19.
  const uint32_t at = (pos + kDispatchBufferSize - back % kDispatchBufferSize) % kDispatchBufferSize;
  uint32_t n = RingDistance(at, ring_.Tail(), ring_.Full()) + 1;
  if (availDispatching_) n -= std::min(n, handlerReadCount_);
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

// 0 selects the output side of FlushDevice and 1 the input side.
void TApdBaseDispatcher::FlushOutput() { FlushDevice(0); }

int32_t TApdBaseDispatcher::FlushInput() {
  Locked lock(InputLock);
  const int32_t r = FlushDevice(1);
  if (availDispatching_) {
    // The end of the delivery consumes everything held.
    maxHandlerRead_ = ring_.Held();
    ring_.ClearFull();
  } else {
    ring_.Discard();
    handlerReadCount_ = 0;
  }
  // With the announcement position reset and the matches cleared, data that arrives after the
  // flush is announced and matched afresh.
  LastAvailPos = kNoScanPos;
  ResetDataMatches();
  return r;
}

// ------------------------------------------------------------ service pass

bool TApdBaseDispatcher::ServicePass(bool checkTriggers) {
  // The guard runs on every way out of the pass, exceptions included.
  struct EndOfPass {
    TApdBaseDispatcher* d;
    ~EndOfPass() {
      // A pass started inside a delivery leaves the release to the pass
      // that runs the delivery.
      if (d->closePending_ && !d->Dispatching) {
        d->closePending_ = false;
        d->ReleaseBuffers();
      }
    }
  } end{this};
  // A pass does nothing once a close is pending or the buffers are gone.
  if (closePending_ || !ring_.Allocated()) return false;
  RefreshStatus();
  if (!closePending_ && DeviceStatus.InQueueCount > 0) FillDispatchBuffer();
  if (closePending_) return false;  // the owner closed the device while it was read
  // A pass that may not check triggers, or one nested in a delivery, only reads. It logs an
  // error-kind entry.
  if (!checkTriggers || Dispatching) {
    if (LogEnabled) AddLogEntry(lkError, 0, 0, nullptr, 0);
    return false;
  }
  const uint32_t tailBefore = ring_.Tail();
  // fullBefore covers a full ring whose bytes were all taken: the tail then comes back to the same
  // position.
  const bool fullBefore = ring_.Full();
  statusHit_ = false;
  // Each CheckTriggers call fires at most one timer or status notice, or the notices for one
  // scanned byte. The loop repeats until nothing fires or a close is pending.
  while (!closePending_ && CheckTriggers()) {
  }
  if (statusHit_) ResetStatusHits();
  // True when the handlers took data: the caller may run another pass.
  return !closePending_ && (ring_.Tail() != tailBefore || (fullBefore && !ring_.Full()));
}

// ------------------------------------------------------------ receiving

bool TApdBaseDispatcher::FillDispatchBuffer() {
  Locked lock(InputLock);
  if (!ring_.Allocated()) return false;
  // A full ring answers true without reading the device.
  if (ring_.Full()) return true;
  RefreshStatus();
  const int32_t waiting = DeviceStatus.InQueueCount;
  if (waiting <= 0) return false;
  const uint32_t want = std::min(ring_.FreeSpace(), static_cast<uint32_t>(waiting));

  // A failed read is reported and counts as nothing read: an error code
  // never moves the ring.
  auto readInto = [this](uint8_t* at, uint32_t count) -> uint32_t {
    const int32_t got = ReadDevice(at, count);
    // Clamping to count keeps a device that answers more than asked from moving the head past the
    // stretch.
    const uint32_t n = got < 0 ? 0 : std::min(static_cast<uint32_t>(got), count);
    if (got < 0) ReportDeviceError(-1);
    // Data is attached to the log entry only when bytes were read.
    if (LogEnabled) AddLogEntry(lkDispatch, lsReadCom, n, n ? at : nullptr, n);
    return n;
  };

  // The device is asked for the whole stretch up to the ring's end (or the
  // tail), then, when that was filled, for the rest of what waits.
  uint32_t first = 0;
  // Example: head at kDispatchBufferSize-10, tail at 5, 30 bytes waiting. Free space is 15, so
  // want is 15. The first read asks for 10 and the second for 5, which starts at position 0.
  uint8_t* at = ring_.FreeStretch(first);
  uint32_t second = first < want ? want - first : 0;
  const uint32_t got = first != 0 ? readInto(at, first) : 0;
  ring_.Received(got);
  // A short first read means the device had nothing more, so the second read is skipped.
  if (got < first) second = 0;
  if (second != 0) {
    uint32_t room = 0;
    at = ring_.FreeStretch(room);
    ring_.Received(readInto(at, second));
  }
  return true;
}

uint32_t TApdBaseDispatcher::ReadBuffered(void* buffer, uint32_t count, bool take) {
  Locked lock(InputLock);
  // During a data delivery the copy starts after the bytes this handler has already read. A take
  // only adds to that count, and the ring moves when the delivery ends.
  const uint32_t n = ring_.Copy(buffer, count, availDispatching_ ? handlerReadCount_ : 0);
  if (take && n != 0) {
    if (availDispatching_) {
      handlerReadCount_ += n;
    } else {
      ring_.Consume(n);
      // Outside a delivery, consumed bytes make the next arrival count as news for the
      // data-available notice.
      LastAvailPos = kNoScanPos;
    }
  }
  return n;
}

// GetBlock takes the bytes it copies.
uint32_t TApdBaseDispatcher::GetBlock(void* buffer, uint32_t count) { return ReadBuffered(buffer, count, true); }
// PeekBlock leaves the ring as it was.
uint32_t TApdBaseDispatcher::PeekBlock(void* buffer, uint32_t count) { return ReadBuffered(buffer, count, false); }

// ------------------------------------------------------------ triggers

bool TApdBaseDispatcher::CheckTriggers() {
  // Timers come first, then status, then data. A call stops at the first class that fires.
  return CheckTimerTriggers() || CheckStatusTriggers() || CheckDataTriggers();
}

bool TApdBaseDispatcher::CheckTimerTriggers() {
  for (size_t i = 0; i < timerTriggerList_.size(); ++i) {
    TTimerTriggerEntry& t = *timerTriggerList_[i];
    // The first expired active timer fires. It is deactivated before its notice, so it fires once
    // until SetTimerTrigger arms it again.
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
  for (size_t i = 0; i < statusTriggerList_.size(); ++i) {
    TStatusTriggerEntry& s = *statusTriggerList_[i];
    if (!s.Armed || s.Hit) continue;
    bool fires = false;
    uint32_t count = 0;
    switch (s.Kind) {
      case stModem:
        // The low byte of Value is the reference and the high byte is a mask. The trigger fires
        // when a masked bit of ModemStatusBits differs from the reference. Example: Value 0x0100
        // fires once bit 0 is set.
        fires = (((s.Value & 0xFF) ^ ModemStatusBits) & (s.Value >> 8) & 0xFF) != 0;
        break;
      case stLine:
        fires = (s.Value & LineErrors) != 0;
        // Value keeps the line errors that were seen.
        if (fires) s.Value = static_cast<uint16_t>(LineErrors);
        break;
      case stOutBuffFree: {
        const int32_t n = OutputFree();
        // Fires when at least Value bytes are free. The free count goes to the notice as its low
        // word.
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
        // The pending event is consumed whether or not this trigger fires.
        StatusEventPending = false;
        break;
      default:
        break;
    }
    if (!fires) continue;
    s.Armed = false;
    // statusHit_ makes ServicePass clear the Hit flags once its loop ends.
    statusHit_ = true;
    s.Hit = true;
    const uint32_t handle = s.Handle;
    if (LogEnabled) AddLogEntry(lkTrigger, lsStatus, handle, nullptr, 0);
    return Notify(NoticeStatusTrigger, handle, count);
  }
  return false;
}

bool TApdBaseDispatcher::CheckDataTriggers() {
  if (!ring_.Allocated()) return false;
  bool result = true;
  // The scan goes on at the oldest held byte it has not examined: bytes
  // consumed before they were scanned (taken, flushed) are gone.
  uint32_t p = ring_.ScanPos();
  const uint32_t unscanned = ring_.Unscanned();
  // examined starts at 1, so Scanned(examined) includes the byte at p.
  for (uint32_t examined = 1; examined <= unscanned; ++examined) {
    const uint8_t c = ring_.At(p);
    bool any = false;
    uint32_t longest = 0;
    for (auto& t : dataTriggerList_) {
      if (t->Length == 0) continue;
      // A trigger that has already matched stays matched, without advancing its state, until its
      // notice clears the flag.
      const bool matched = t->Matched || MatchStep(t->MatchStates, c, t->Length, t->IgnoreCase, t->Text);
      t->Matched = matched;
      // The longest matched text is kept out of the data-available count.
      if (matched && t->Length > longest) longest = t->Length;
      any = any || matched;
    }
    if (any) {
      // The byte at p is scanned; what the handlers now take goes with it.
      ring_.Scanned(examined);
      // Before the trigger notices, the bytes ahead of the longest match are announced, but only
      // when they reach AvailThreshold. Example: threshold 5, longest 4, and 10 bytes through p
      // gives 10 ≥ 9, so n is 6.
      if (AvailThreshold != 0 && LastAvailPos != p && CountTo(p, 0) >= AvailThreshold + longest) {
        const uint32_t n = CountTo(p, longest);
        if (LogEnabled) AddLogEntry(lkTrigger, lsAvail, n, nullptr, 0);
        LastAvailPos = p;  // before the notice: a delivery that takes bytes clears it
        result = Notify(NoticeDataAvailable, n, 0);
      }
      // The walk runs from the last trigger back. The bounds check allows for handlers removing
      // triggers while they are notified.
      for (size_t i = dataTriggerList_.size(); i-- > 0;) {
        if (i >= dataTriggerList_.size()) continue;
        TDataTriggerEntry& t = *dataTriggerList_[i];
        if (!t.Matched) continue;
        if (LogEnabled) AddLogEntry(lkTrigger, lsData, t.Handle, nullptr, 0);
        t.Matched = false;
        result = Notify(NoticeDataTrigger, t.Handle, t.Length);
      }
      // The scan stops at the first byte that matched, and the next call goes on after it.
      return result;
    }
    p = (p + 1) % kDispatchBufferSize;
  }
  // No byte matched, so everything held is scanned.
  ring_.Scanned(unscanned);
  const uint32_t n = BytesAvailable();
  // Checking LastAvailPos against p keeps the notice from repeating while no new byte arrives and
  // nothing was taken.
  if (AvailThreshold != 0 && LastAvailPos != p && n >= AvailThreshold) {
    if (LogEnabled) AddLogEntry(lkTrigger, lsAvail, n, nullptr, 0);
    LastAvailPos = p;  // before the notice: a delivery that takes bytes clears it
    return Notify(NoticeDataAvailable, n, 0);
  }
  return false;
}

// ------------------------------------------------------------ notices

bool TApdBaseDispatcher::Notify(uint32_t notice, uint32_t value2, uint32_t low) {
  // With no handlers, the notice counts as delivered.
  if (!handlersPresent_) return true;
  {
    Locked lock(HandlerLock);
    // Dispatching is set under HandlerLock, so registration and removal see it and defer.
    Dispatching = true;
  }
  bool result = true;
  maxHandlerRead_ = 0;
  // Only data notices count handler reads.
  availDispatching_ = notice == NoticeDataAvailable || notice == NoticeDataTrigger;
  // PortTag goes in the high 16 bits and low in the low 16. Example: PortTag 2 and low 7 give
  // 131079.
  const uint32_t third = PortTag * 65536u + low;
  bool stopped = false;
  auto after = [&]() {
    // A close requested by a handler stops the delivery, and later handlers are not called.
    if (closePending_) {
      result = false;
      stopped = true;
      return;
    }
    // The bytes consumed at the end are the most that any single handler read.
    maxHandlerRead_ = std::max(maxHandlerRead_, handlerReadCount_);
  };
  struct EndOfDelivery {
    TApdBaseDispatcher* d;
    ~EndOfDelivery() {
      // A handler raised: what the handlers took before is gone all the
      // same, and the data delivery is over.
      if (d->availDispatching_) d->ConsumeDelivered(std::max(d->maxHandlerRead_, d->handlerReadCount_));
      Locked lock(d->HandlerLock);
      d->Dispatching = false;
      if (d->handlersRemoved_) {
        auto purge = [](auto& list) {
          for (size_t i = list.size(); i-- > 0;)
            if (list[i]->Deleted) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        };
        purge(d->windowHandlers_);
        purge(d->procHandlers_);
        purge(d->eventHandlers_);
        d->handlersRemoved_ = false;
        d->UpdateHandlerService(HandlerChange::Lists);
      }
    }
  } end{this};

  // Handlers may register more handlers: walk by index, over the count at
  // each step.
  for (size_t i = 0; !stopped && i < eventHandlers_.size(); ++i) {
    // Each handler starts with a fresh count, so each one sees the delivered data from its start.
    handlerReadCount_ = 0;
    if (eventHandlers_[i]->Deleted) continue;
    TNotifyMethod method = eventHandlers_[i]->Method;
    if (method) method(notice, value2, third);
    after();
  }
  for (size_t i = 0; !stopped && i < procHandlers_.size(); ++i) {
    handlerReadCount_ = 0;
    if (procHandlers_[i]->Deleted || procHandlers_[i]->Proc == nullptr) continue;
    procHandlers_[i]->Proc(notice, value2, third);
    after();
  }
  // Window handlers are notified only when more than one is registered or the port handler is
  // active.
  if (windowHandlers_.size() > 1 || portHandlerActive_) {
    for (size_t i = 0; !stopped && i < windowHandlers_.size(); ++i) {
      handlerReadCount_ = 0;
      if (windowHandlers_[i]->Deleted) continue;
      DWORD_PTR reply = 0;
      // The call waits up to 3000 ms for each window. The reply is not used.
      SendMessageTimeoutA(windowHandlers_[i]->Window, notice, value2, third, SMTO_BLOCK, 3000, &reply);
      after();
    }
  }
  if (!stopped && availDispatching_) {
    ConsumeDelivered(maxHandlerRead_);
    // When handlers did not take exactly the announced count, the answer is false, which ends the
    // ServicePass loop.
    if (notice == NoticeDataAvailable && maxHandlerRead_ != value2) result = false;
  }
  // After a stop the delivery ends without consuming what the handlers read.
  if (stopped) availDispatching_ = false;
  return result;
}

void TApdBaseDispatcher::ConsumeDelivered(uint32_t taken) {
  Locked lock(InputLock);
  // The flag is cleared first, so the delivery guard does not consume a second time.
  availDispatching_ = false;
  ring_.Consume(taken);
  if (taken != 0) {
    // Bytes were taken: whatever arrives next is news, even when the head
    // comes round to the position of the last announcement.
    LastAvailPos = kNoScanPos;
  }
}

bool TApdBaseDispatcher::HandlersInUse() const {
  // A single window handler does not count as in use.
  return windowHandlers_.size() > 1 || !procHandlers_.empty() || !eventHandlers_.empty();
}

void TApdBaseDispatcher::UpdateHandlerService(HandlerChange change) {
  Locked lock(HandlerLock);
  switch (change) {
    case HandlerChange::Lists:
      // Recomputes presence from the lists and the port handler.
      handlersPresent_ = HandlersInUse() || portHandlerActive_;
      break;
    case HandlerChange::PortHandlerAdded:
      portHandlerActive_ = true;
      handlersPresent_ = true;
      break;
    case HandlerChange::PortHandlerRemoved:
      portHandlerActive_ = false;
      handlersPresent_ = HandlersInUse();
      break;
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
    // Each event handler gets the next id. DeregisterEventHandler removes a handler by that id.
    eventHandlers_.push_back(std::unique_ptr<TEventHandlerEntry>(
        new TEventHandlerEntry{std::move(method), false, synchronize, nextEventHandlerId_++}));
  }
  UpdateHandlerService(HandlerChange::Lists);
}

void TApdBaseDispatcher::RegisterProcHandler(TNotifyProc proc) {
  {
    Locked lock(HandlerLock);
    procHandlers_.push_back(std::unique_ptr<TProcHandlerEntry>(new TProcHandlerEntry{proc, false}));
  }
  UpdateHandlerService(HandlerChange::Lists);
}

void TApdBaseDispatcher::RegisterWindowHandler(HWND window) {
  {
    Locked lock(HandlerLock);
    windowHandlers_.push_back(std::unique_ptr<TWindowHandlerEntry>(new TWindowHandlerEntry{window, false}));
  }
  UpdateHandlerService(HandlerChange::Lists);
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
    RemoveHandler(procHandlers_, Dispatching, handlersRemoved_, [proc](const TProcHandlerEntry& e) { return e.Proc == proc; });
  }
  // During a delivery the service update waits for the delivery's end.
  if (!Dispatching) UpdateHandlerService(HandlerChange::Lists);
}

void TApdBaseDispatcher::DeregisterWindowHandler(HWND window) {
  {
    Locked lock(HandlerLock);
    RemoveHandler(windowHandlers_, Dispatching, handlersRemoved_,
                  [window](const TWindowHandlerEntry& e) { return e.Window == window; });
  }
  if (!Dispatching) UpdateHandlerService(HandlerChange::Lists);
}

void TApdBaseDispatcher::DeregisterEventHandler(size_t id) {
  {
    Locked lock(HandlerLock);
    RemoveHandler(eventHandlers_, Dispatching, handlersRemoved_, [id](const TEventHandlerEntry& e) { return e.Id == id; });
  }
  if (!Dispatching) UpdateHandlerService(HandlerChange::Lists);
}

// ------------------------------------------------------------ trigger lists

int32_t TApdBaseDispatcher::AddTimerTrigger() {
  auto t = std::make_unique<TTimerTriggerEntry>();
  // The three trigger lists share one handle sequence. That keeps handles unique, so RemoveTrigger
  // can search the lists in turn.
  t->Handle = nextHandle_++;
  const int32_t handle = static_cast<int32_t>(t->Handle);
  timerTriggerList_.push_back(std::move(t));
  return handle;
}

int32_t TApdBaseDispatcher::SetTimerTrigger(uint32_t handle, uint32_t ticks, bool activate) {
  for (auto& t : timerTriggerList_) {
    if (t->Handle != handle) continue;
    t->Ticks = ticks;
    // Ticks is stored either way, but only arming starts the tick timer.
    if (activate) t->TickTimer = NewTickTimer(ticks);
    t->Active = activate;
    return 0;
  }
  return -ecBadTriggerHandle;
}

int32_t TApdBaseDispatcher::AddDataTrigger(const std::string& text, bool ignoreCase) {
  // The text must be 1 to kMaxTriggerText bytes long.
  if (text.empty() || text.size() > kMaxTriggerText) return -ecTriggerTooLong;
  auto t = std::make_unique<TDataTriggerEntry>();
  t->Handle = nextHandle_++;
  t->Length = static_cast<uint32_t>(text.size());
  t->IgnoreCase = ignoreCase;
  for (size_t i = 0; i < text.size(); ++i)
    t->Text[i] = ignoreCase ? static_cast<char>(UpperAscii(static_cast<unsigned char>(text[i]))) : text[i];
  const int32_t handle = static_cast<int32_t>(t->Handle);
  dataTriggerList_.push_back(std::move(t));
  return handle;
}

int32_t TApdBaseDispatcher::AddStatusTrigger(uint32_t kind) {
  // Only kinds stModem through stOutSent are accepted.
  if (kind < stModem || kind > stOutSent) return -ecBadTriggerHandle;
  auto s = std::make_unique<TStatusTriggerEntry>();
  s->Handle = nextHandle_++;
  s->Kind = kind;
  const int32_t handle = static_cast<int32_t>(s->Handle);
  statusTriggerList_.push_back(std::move(s));
  return handle;
}

int32_t TApdBaseDispatcher::SetStatusTrigger(uint32_t handle, uint16_t value, bool activate) {
  for (auto& s : statusTriggerList_) {
    if (s->Handle != handle) continue;
    s->Value = value;
    s->Armed = activate;
    // Setting a trigger clears Hit, so it can fire again once armed.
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
  if (drop(timerTriggerList_) || drop(dataTriggerList_) || drop(statusTriggerList_)) return 0;
  return -ecBadTriggerHandle;
}

// ------------------------------------------------------------ the log

void TApdBaseDispatcher::AddLogEntry(uint8_t kind, uint8_t subKind, uint32_t value, const void* data,
                                     uint32_t dataLength) {
  Locked lock(HandlerLock);
  // Nothing is stored until StartLogging has created the log. The log stays after StopLogging, so
  // its entries remain readable.
  if (!log_) return;
  TDispatchLogEntry h{};
  h.Kind = kind;
  h.SubKind = subKind;
  // The time is in milliseconds since StartLogging, in unsigned 32-bit arithmetic.
  h.Time = MillisecondClock() - LogStartTime;
  h.Value = value;
  h.DataLength = data ? dataLength : 0;
  log_->Add(h, data);
}

void TApdBaseDispatcher::StartLogging(uint32_t size) {
  Locked lock(HandlerLock);
  // A new log replaces the previous one and drops its entries.
  log_ = std::make_unique<DispatchLog>(size);
  LogStartTime = MillisecondClock();
  LogEnabled = true;
}

void TApdBaseDispatcher::StopLogging() {
  Locked lock(HandlerLock);
  // Only the flag is cleared. Callers check LogEnabled before they add entries.
  LogEnabled = false;
}

std::vector<DispatchLog::Record> TApdBaseDispatcher::LogEntries() {
  Locked lock(HandlerLock);
  return log_ ? log_->Entries() : std::vector<DispatchLog::Record>{};
}

std::string TApdBaseDispatcher::LogListing() {
  std::ostringstream out;
  out << ErrorText(15501) << "\r\n" << ErrorText(15502) << "\r\n";
  for (const auto& r : LogEntries()) {
    // The time shows as seconds with one decimal, so 12345 ms prints as "12.3". The kind and
    // subkind names come from texts 15001+Kind and 15100+SubKind.
    out << std::left << std::setw(10) << (std::to_string(r.header.Time / 1000) + "." +
                                          std::to_string(r.header.Time % 1000 / 100))
        << std::setw(10) << ErrorText(15001 + r.header.Kind) << std::setw(14)
        << ErrorText(15100 + r.header.SubKind) << std::setw(10) << r.header.Value;
    // Bytes outside printable ASCII show as '.'.
    for (uint8_t b : r.data) out << (b >= 32 && b < 127 ? static_cast<char>(b) : '.');
    out << "\r\n";
  }
  return out.str();
}

void TApdBaseDispatcher::CreateDispatchWindow(win::MessageWindow::Procedure procedure) {
  dispatchWindow_.emplace(L"awDispatch", std::move(procedure), win::MessageWindowOptions::Hidden(0));
}

}  // namespace comms
