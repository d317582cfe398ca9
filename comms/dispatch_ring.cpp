/*
 * Moves the ring's positions, with every wrap taken modulo kDispatchBufferSize. full_ tells a full
 * ring from an empty one when head_ equals tail_.
 */
#include "comms/dispatch_ring.h"

#include <algorithm>
#include <cstring>

namespace comms {

uint8_t* DispatchRing::FreeStretch(uint32_t& length) {
  // When the tail is ahead of the head, the free stretch ends at the tail (head 3, tail 10 gives 7
  // bytes). Otherwise it runs to the block's end, and that includes the empty ring.
  length = full_ || !data_ ? 0 : tail_ > head_ ? tail_ - head_ : kDispatchBufferSize - head_;
  return data_ ? data_.get() + head_ : nullptr;
}

void DispatchRing::Received(uint32_t count) {
  if (count == 0) return;
  head_ = (head_ + count) % kDispatchBufferSize;
  // The ring is full only when a nonzero move lands the head on the tail.
  full_ = head_ == tail_;
}

uint32_t DispatchRing::Copy(void* out, uint32_t count, uint32_t skip) const {
  if (!data_) return 0;
  const uint32_t held = Held();
  // Example: with 50 bytes held, skip 20 and count 40, this copies 30 bytes.
  const uint32_t n = std::min(count, held > skip ? held - skip : 0);
  uint32_t position = (tail_ + skip) % kDispatchBufferSize;
  auto* to = static_cast<uint8_t*>(out);
  for (uint32_t done = 0; done < n;) {
    const uint32_t piece = std::min(n - done, kDispatchBufferSize - position);
    std::memcpy(to + done, data_.get() + position, piece);
    done += piece;
    position = (position + piece) % kDispatchBufferSize;
  }
  return n;
}

void DispatchRing::Scanned(uint32_t count) { scanned_ += std::min(count, Unscanned()); }

void DispatchRing::Consume(uint32_t count) {
  if (count == 0) return;
  tail_ = (tail_ + count) % kDispatchBufferSize;
  full_ = false;
  // Consumed bytes come off the scanned count first. Taking more than was scanned leaves the count
  // at 0.
  scanned_ -= std::min(count, scanned_);
}

void DispatchRing::Discard() {
  tail_ = head_;
  full_ = false;
  scanned_ = 0;
}

void DispatchRing::ClearFull() {
  full_ = false;
  // The count is clamped so the scan never claims more bytes than the ring now holds.
  scanned_ = std::min(scanned_, Held());
}

void DispatchRing::Release() {
  data_.reset();
  head_ = tail_ = 0;
  full_ = false;
  scanned_ = 0;
}

}  // namespace comms
