// The dispatcher's in-memory log: a fixed ring of entries, each a 16-byte
// header followed by its data. Old entries make room for new ones, and an
// entry is stored whole or not at all, so the ring never holds a header
// without its data.
#pragma once
#include <cstdint>
#include <vector>

namespace comms {

struct TDispatchLogEntry {
  uint8_t Kind;
  uint8_t SubKind;
  uint8_t Reserved[2];
  uint32_t Time;        // milliseconds since logging started
  uint32_t Value;
  uint32_t DataLength;  // bytes of data that follow the header
};
static_assert(sizeof(TDispatchLogEntry) == 16, "log entry header is 16 bytes");

// Entry kinds and subkinds the suite writes; their names are the error texts
// 15001 + kind and 15100 + subkind.
enum LogKind : uint8_t { lkDispatch = 1, lkTrigger = 2, lkError = 3, lkTelnet = 10 };
enum LogSubKind : uint8_t {
  lsReadCom = 1, lsWriteCom = 2, lsAvail = 5, lsTimer = 6, lsData = 7, lsStatus = 8,
  lsSentWill = 20, lsSentWont = 21, lsSentDo = 22, lsSentDont = 23,
  lsRecvWill = 24, lsRecvWont = 25, lsRecvDo = 26, lsRecvDont = 27,
  lsCommand = 28, lsSentTermType = 29,
};

class DispatchLog {
 public:
  explicit DispatchLog(uint32_t size);

  // Stores header and data; older entries are discarded to make room. An
  // entry of LogSize bytes or more stores nothing and answers false.
  bool Add(TDispatchLogEntry header, const void* data);
  // Removes the oldest entry; false when the log is empty. Its data lands in
  // the scratch block.
  bool DiscardOldest(TDispatchLogEntry* header = nullptr);

  uint32_t Size() const { return size_; }
  uint32_t Free() const { return free_; }
  bool Empty() const { return free_ == size_; }

  struct Record {
    TDispatchLogEntry header;
    std::vector<uint8_t> data;
  };
  // Every stored entry, oldest first.
  std::vector<Record> Entries() const;

 private:
  void Write(const void* bytes, uint32_t count);
  void Read(uint32_t& pos, void* bytes, uint32_t count) const;

  std::vector<uint8_t> ring_;
  std::vector<uint8_t> scratch_;
  uint32_t size_;
  uint32_t head_ = 0;
  uint32_t tail_ = 0;
  uint32_t free_;
};

}  // namespace comms
