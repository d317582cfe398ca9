// The base of the suite's device dispatchers: a ring of received bytes,
// timer, data and status triggers, four notices to registered handlers, an
// in-memory dispatch log and the registry of dispatchers by device id. A
// derived class reaches the device through the virtual device operations.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comms/critical_section.h"
#include "comms/dispatch_log.h"
#include "comms/dispatch_ring.h"
#include "comms/ticks.h"
#include "comms/trigger_match.h"
#include "win/message_window.h"

namespace comms {

enum : uint32_t {
  NoticeDataAvailable = 0x7E01,
  NoticeDataTrigger = 0x7E02,
  NoticeTimerTrigger = 0x7E03,
  NoticeStatusTrigger = 0x7E04,
};

// Error codes of trigger management, answered negated.
enum : int32_t { ecNoMoreTriggers = 5001, ecTriggerTooLong = 5002, ecBadTriggerHandle = 5003 };

// Status trigger kinds.
enum : uint32_t { stModem = 1, stLine = 2, stOutBuffFree = 3, stOutBuffUsed = 4, stOutSent = 5 };

constexpr uint32_t kModemCarrier = 0x80;  // carrier detect in ModemStatusBits
constexpr uint32_t kNoScanPos = 0xFFFFFFFFu;  // LastAvailPos before any announcement

// What UpdateHandlerService is told changed.
enum class HandlerChange : int {
  Lists = 0,               // a handler was added to or removed from the lists
  PortHandlerAdded = 1,    // the owning port's window handler was installed
  PortHandlerRemoved = 2,  // ... and removed again
};

struct TDeviceStatus {
  uint32_t StatusFlags;
  int32_t InQueueCount;
  int32_t OutQueueCount;
};

using TNotifyProc = void (*)(uint32_t notice, uint32_t value2, uint32_t value3);
using TNotifyMethod = std::function<void(uint32_t notice, uint32_t value2, uint32_t value3)>;

struct TTimerTriggerEntry {
  uint32_t Handle;
  TTickTimer TickTimer;
  uint32_t Ticks;  // length the timer was armed with
  uint32_t Reserved;
  bool Active;
};
struct TDataTriggerEntry {
  uint32_t Handle;
  uint32_t Length;
  int32_t MatchStates[kMaxTriggerText];
  bool Matched;
  bool IgnoreCase;
  char Text[kTriggerTextCapacity];
};
struct TStatusTriggerEntry {
  uint32_t Handle;
  uint32_t Kind;
  uint16_t Value;
  bool Armed;
  bool Hit;
};
struct TWindowHandlerEntry {
  HWND Window;
  bool Deleted;
};
struct TProcHandlerEntry {
  TNotifyProc Proc;
  bool Deleted;
};
struct TEventHandlerEntry {
  TNotifyMethod Method;
  bool Deleted;
  bool Synchronize;  // no event thread here: called directly
  size_t Id;         // given in registration order, never reused
};

class TApdBaseDispatcher {
 public:
  TApdBaseDispatcher();
  virtual ~TApdBaseDispatcher();
  TApdBaseDispatcher(const TApdBaseDispatcher&) = delete;
  TApdBaseDispatcher& operator=(const TApdBaseDispatcher&) = delete;

  // Device operations a derived class supplies.
  virtual int32_t FlushDevice(int32_t queue) = 0;
  virtual int32_t ReadDeviceStatus(TDeviceStatus& status) = 0;
  virtual int32_t ReportDeviceError(int32_t code) = 0;
  virtual int32_t GetLineSettings(DCB& settings) = 0;
  virtual int32_t ReadDevice(void* buffer, uint32_t count) = 0;
  virtual int32_t WriteDevice(const void* data, uint32_t count) = 0;
  virtual bool PrepareConnection() = 0;
  virtual void ReleaseBuffers();
  virtual void StartDispatching() = 0;
  virtual void StopDispatching() = 0;
  virtual int32_t OpenDevice(const std::string& name, uint32_t inSize, uint32_t outSize) = 0;
  virtual int32_t CloseDevice() = 0;
  virtual int32_t ProcessDevice() = 0;
  virtual void SetThreadBoost(uint8_t boost);
  virtual void UpdateHandlerService(HandlerChange change);

  void CloseDispatcher();
  // One service pass: reads the device status, pulls waiting input into the
  // dispatch buffer and, when asked and no delivery is running, checks the
  // triggers until none fires or a close is asked for. A close asked for
  // during the pass releases the buffers at its end. Answers whether the
  // handlers took delivered data (and no close was asked for), so that
  // another pass may go on.
  bool ServicePass(bool checkTriggers);
  void RefreshStatus();
  void ResetStatusHits();
  void ResetDataMatches();
  uint32_t BytesAvailable();
  int32_t OutputQueued();
  int32_t OutputFree();
  void FlushOutput();
  int32_t FlushInput();
  bool FillDispatchBuffer();
  bool CheckTriggers();
  bool CheckTimerTriggers();
  bool CheckStatusTriggers();
  bool CheckDataTriggers();
  bool Notify(uint32_t notice, uint32_t value2, uint32_t low);
  void AddLogEntry(uint8_t kind, uint8_t subKind, uint32_t value, const void* data, uint32_t dataLength);
  // The hidden window ("awDispatch") that wakes the dispatcher, its messages
  // handed to `procedure`; DestroyDispatchWindow takes it down again.
  void CreateDispatchWindow(win::MessageWindow::Procedure procedure);
  void DestroyDispatchWindow() { dispatchWindow_.reset(); }
  HWND DispatchWindow() const { return dispatchWindow_ ? dispatchWindow_->Handle() : nullptr; }

  // Triggers: handles, or a negated error code.
  int32_t AddTimerTrigger();
  int32_t SetTimerTrigger(uint32_t handle, uint32_t ticks, bool activate);
  int32_t AddDataTrigger(const std::string& text, bool ignoreCase);
  int32_t AddStatusTrigger(uint32_t kind);
  int32_t SetStatusTrigger(uint32_t handle, uint16_t value, bool activate);
  int32_t RemoveTrigger(uint32_t handle);

  // Handlers; removing one during a delivery only marks it.
  void RegisterEventHandler(TNotifyMethod method, bool synchronize = false);
  void RegisterProcHandler(TNotifyProc proc);
  void RegisterWindowHandler(HWND window);
  void DeregisterProcHandler(TNotifyProc proc);
  void DeregisterWindowHandler(HWND window);
  // Event handlers are told apart by the id that registration order gives
  // them (0 for the first); removing one leaves the others' ids as they are.
  void DeregisterEventHandler(size_t id);

  // Takes received bytes for the running handler (or, outside a delivery,
  // for the caller); answers the count taken.
  uint32_t GetBlock(void* buffer, uint32_t count);
  uint32_t PeekBlock(void* buffer, uint32_t count);
  // Queues bytes for the device.
  int32_t PutBlock(const void* data, uint32_t count) { return WriteDevice(data, count); }

  // Dispatch log.
  void StartLogging(uint32_t size);
  void StopLogging();
  std::vector<DispatchLog::Record> LogEntries();
  // The log as text: the two heading lines, then one line per entry with the
  // names of its kind and subkind.
  std::string LogListing();

  // Fields the operations share (public for the device classes and tests).
  uint32_t PortTag = 0;
  int32_t DeviceId = -1;
  uint32_t LineErrors = 0;
  int32_t OutBufferSize = 0;
  uint32_t ModemStatusBits = 0;
  TDeviceStatus DeviceStatus = {};
  HWND OwnerWindow = nullptr;  // window of the object that opened the device
  UINT_PTR TimerId = 0;
  bool BoostAuxThread = false;
  uint32_t AvailThreshold = 0;
  uint32_t LastAvailPos = kNoScanPos;
  uint8_t ThreadBoost = 0;
  bool Dispatching = false;
  bool StatusEventPending = false;
  bool LogEnabled = false;
  uint32_t LogStartTime = 0;
  bool DispatchStarted = false;

  std::unique_ptr<uint8_t[]> OutBuffer;

  // The ring of received bytes (no block once the buffers are released).
  const uint8_t* DispatchBuffer() const { return ring_.Data(); }
  uint32_t BufferHead() const { return ring_.Head(); }
  uint32_t BufferTail() const { return ring_.Tail(); }
  bool BufferFull() const { return ring_.Full(); }
  // The next position the data-trigger scan examines.
  uint32_t ScanPos() const { return ring_.ScanPos(); }

  CriticalSection HandlerLock, OutputLock, InputLock;

  // State kept by the operations, read by the device classes and tests.
  bool PortHandlerActive() const { return portHandlerActive_; }
  bool HandlersPresent() const { return handlersPresent_; }
  bool StatusHit() const { return statusHit_; }
  bool AvailDispatching() const { return availDispatching_; }
  uint32_t HandlerReadCount() const { return handlerReadCount_; }
  uint32_t MaxHandlerRead() const { return maxHandlerRead_; }
  bool HandlersRemoved() const { return handlersRemoved_; }
  bool ClosePending() const { return closePending_; }
  const std::vector<std::unique_ptr<TWindowHandlerEntry>>& WindowHandlers() const { return windowHandlers_; }
  const std::vector<std::unique_ptr<TProcHandlerEntry>>& ProcHandlers() const { return procHandlers_; }
  const std::vector<std::unique_ptr<TEventHandlerEntry>>& EventHandlers() const { return eventHandlers_; }
  const std::vector<std::unique_ptr<TTimerTriggerEntry>>& TimerTriggerList() const { return timerTriggerList_; }
  const std::vector<std::unique_ptr<TDataTriggerEntry>>& DataTriggerList() const { return dataTriggerList_; }
  const std::vector<std::unique_ptr<TStatusTriggerEntry>>& StatusTriggerList() const { return statusTriggerList_; }

 protected:
  // A derived class's destructor calls this first, while its device
  // operations still exist: it closes the device and releases the buffers.
  void ShutdownDispatcher();
  uint32_t CountTo(uint32_t pos, uint32_t back) const;

 private:
  uint32_t ReadBuffered(void* buffer, uint32_t count, bool take);
  // Ends a delivery of received data: the ring advances past what the
  // handlers took (the most any one of them took).
  void ConsumeDelivered(uint32_t taken);
  bool HandlersInUse() const;

  std::optional<win::MessageWindow> dispatchWindow_;
  bool portHandlerActive_ = false;
  bool handlersPresent_ = false;
  bool statusHit_ = false;
  bool availDispatching_ = false;
  uint32_t handlerReadCount_ = 0;
  uint32_t maxHandlerRead_ = 0;
  bool handlersRemoved_ = false;
  bool closePending_ = false;
  std::vector<std::unique_ptr<TWindowHandlerEntry>> windowHandlers_;
  std::vector<std::unique_ptr<TProcHandlerEntry>> procHandlers_;
  std::vector<std::unique_ptr<TEventHandlerEntry>> eventHandlers_;
  std::vector<std::unique_ptr<TTimerTriggerEntry>> timerTriggerList_;
  std::vector<std::unique_ptr<TDataTriggerEntry>> dataTriggerList_;
  std::vector<std::unique_ptr<TStatusTriggerEntry>> statusTriggerList_;
  DispatchRing ring_;
  std::unique_ptr<DispatchLog> log_;
  uint32_t nextHandle_ = 1;
  size_t nextEventHandlerId_ = 0;
  bool shutDown_ = false;
};

// The registry of dispatchers, created by the dispatcher unit's start-up.
TApdBaseDispatcher* FindDispatcher(int32_t deviceId,
                                   bool (*isClass)(const TApdBaseDispatcher*) = nullptr);
template <class T>
T* FindDispatcherOf(int32_t deviceId) {
  return static_cast<T*>(FindDispatcher(
      deviceId, [](const TApdBaseDispatcher* d) { return dynamic_cast<const T*>(d) != nullptr; }));
}
void LockDispatcherList();
void UnlockDispatcherList();
// Holds the registry's lock for its scope.
class DispatcherListLocked {
 public:
  DispatcherListLocked() { LockDispatcherList(); }
  ~DispatcherListLocked() { UnlockDispatcherList(); }
  DispatcherListLocked(const DispatcherListLocked&) = delete;
  DispatcherListLocked& operator=(const DispatcherListLocked&) = delete;
};
// Every registered dispatcher slot, in order (entries may be null).
std::vector<TApdBaseDispatcher*> DispatcherListSnapshot();
size_t DispatcherListCount();

void StartDispatcherUnit();
void StopDispatcherUnit();

}  // namespace comms
