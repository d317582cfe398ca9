/*
 * Keeps log entries in a byte ring. Add writes a header and its data at head_, first discarding
 * the oldest entries from tail_ until the new one fits. Entries walks forward from tail_, using
 * each header's DataLength to find the next header. free_ counts unused bytes, which tells an
 * empty ring from a full one when head_ equals tail_.
 */
#include "comms/dispatch_log.h"

#include <algorithm>
#include <cstring>

namespace comms {

DispatchLog::DispatchLog(uint32_t size) : ring_(size), size_(size), free_(size) {}

void DispatchLog::Write(const void* bytes, uint32_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    // The copy splits at the ring's end. Add has already made sure that count fits in free_.
    const uint32_t piece = std::min(count, size_ - head_);
    std::memcpy(ring_.data() + head_, p, piece);
    head_ = (head_ + piece) % size_;
    p += piece;
    count -= piece;
    free_ -= piece;
  }
}

void DispatchLog::Read(uint32_t& pos, void* bytes, uint32_t count) const {
  auto* p = static_cast<uint8_t*>(bytes);
  while (count > 0) {
    pos %= size_;
    const uint32_t piece = std::min(count, size_ - pos);
    if (p != nullptr) {
      std::memcpy(p, ring_.data() + pos, piece);
      p += piece;
    }
    pos += piece;
    count -= piece;
  }
  pos %= size_;
}

bool DispatchLog::Add(TDispatchLogEntry header, const void* data) {
  if (data == nullptr) header.DataLength = 0;
  // The sum is taken in 64 bits so a huge DataLength cannot wrap it. An entry must be strictly
  // smaller than the ring, so an entry of exactly size_ bytes is refused.
  const uint64_t total = uint64_t{sizeof header} + header.DataLength;
  if (size_ == 0 || total >= size_) return false;
  while (total > free_)
    if (!DiscardOldest()) break;
  Write(&header, sizeof header);
  if (header.DataLength != 0) Write(data, header.DataLength);
  return true;
}

bool DispatchLog::DiscardOldest(TDispatchLogEntry* header) {
  if (Empty()) return false;
  TDispatchLogEntry h;
  Read(tail_, &h, sizeof h);
  free_ += sizeof h;
  // The data is read into scratch_ only to move tail_ past it.
  if (h.DataLength != 0) {
    scratch_.resize(h.DataLength);
    Read(tail_, scratch_.data(), h.DataLength);
    free_ += h.DataLength;
  }
  if (header != nullptr) *header = h;
  return true;
}

std::vector<DispatchLog::Record> DispatchLog::Entries() const {
  std::vector<Record> out;
  uint32_t pos = tail_;
  uint32_t left = size_ - free_;
  // left counts the stored bytes, so the walk stops right after the newest entry.
  while (left >= sizeof(TDispatchLogEntry)) {
    Record r;
    Read(pos, &r.header, sizeof r.header);
    r.data.resize(r.header.DataLength);
    if (r.header.DataLength != 0) Read(pos, r.data.data(), r.header.DataLength);
    left -= sizeof(TDispatchLogEntry) + r.header.DataLength;
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace comms
