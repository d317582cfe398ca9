// The dispatcher's ring of received bytes: one block of kDispatchBufferSize
// bytes (released when the dispatcher closes), the head where the next
// received byte goes and the tail at the oldest byte not yet consumed.
// Equal positions mean empty, or the whole ring when Full. It also keeps
// how far the data-trigger scan has come: the held bytes from the tail on
// that the scan has examined. Bytes consumed leave the scan with them, so
// the scan always goes on at the oldest held byte it has not seen. Unlike a
// connection's input ring it never moves its positions back to the start:
// the dispatcher keeps positions of its own in it.
#pragma once
#include <cstdint>
#include <memory>

#include "comms/trigger_match.h"

namespace comms {

class DispatchRing {
 public:
  DispatchRing() : data_(new uint8_t[kDispatchBufferSize]) {}

  bool Allocated() const { return data_ != nullptr; }
  const uint8_t* Data() const { return data_.get(); }
  uint8_t At(uint32_t position) const { return data_[position]; }
  uint32_t Head() const { return head_; }
  uint32_t Tail() const { return tail_; }
  bool Full() const { return full_; }
  uint32_t Held() const { return RingDistance(head_, tail_, full_); }
  uint32_t FreeSpace() const { return kDispatchBufferSize - Held(); }
  // The next position the scan examines, and the held bytes from there on.
  uint32_t ScanPos() const { return (tail_ + scanned_) % kDispatchBufferSize; }
  uint32_t Unscanned() const { return Held() - scanned_; }
  // The scan has examined `count` more bytes (at most what is held).
  void Scanned(uint32_t count);

  // The free stretch that starts at the head (0 bytes when full).
  uint8_t* FreeStretch(uint32_t& length);
  // The head moves past `count` bytes just written into the free stretch.
  void Received(uint32_t count);
  // Copies up to `count` held bytes that follow the first `skip` into `out`;
  // answers the count copied. The ring is left as it was.
  uint32_t Copy(void* out, uint32_t count, uint32_t skip) const;
  // The tail moves past `count` bytes (nothing for 0), scanned or not.
  void Consume(uint32_t count);
  // Every held byte is dropped.
  void Discard();
  // A full ring reads as empty from here on; the positions stay.
  void ClearFull();
  // Frees the block; both positions go back to 0.
  void Release();

 private:
  std::unique_ptr<uint8_t[]> data_;
  uint32_t head_ = 0;
  uint32_t tail_ = 0;
  bool full_ = false;
  uint32_t scanned_ = 0;  // held bytes from the tail on that the scan has examined
};

}  // namespace comms
