// The two byte rings of a Winsock device connection. The input ring receives
// from the socket in at most two blocks and delivers through the telnet
// filter, copying plain runs in one move; the output ring queues writes with
// telnet's escapes and hands out the oldest unsent stretch.
#pragma once
#include <cstdint>
#include <vector>

#include "comms/telnet.h"

namespace comms {

class InputRing {
 public:
  explicit InputRing(uint32_t size);

  // The free stretch that starts at the receive position (0 bytes when full).
  uint8_t* FreeStretch(uint32_t& length);
  void Received(uint32_t count);

  uint32_t Size() const { return size_; }
  uint32_t Held() const;
  bool Full() const { return full_; }
  void Reset();

  // Delivers up to `size` bytes into `out` in ring order. With telnet on,
  // commands are answered through `peer` and removed, IAC IAC becomes one
  // 255 and, outside binary mode, CR NUL becomes CR. A sequence not yet
  // received whole stays for a later call; a subnegotiation is consumed as it
  // arrives, so however long it is it never blocks the ring.
  uint32_t Deliver(uint8_t* out, uint32_t size, TelnetState& state, TelnetPeer* peer);

 private:
  uint8_t At(uint32_t i) const { return ring_[(read_ + i) % size_]; }
  void Consume(uint32_t count);

  std::vector<uint8_t> ring_;
  uint32_t size_;
  uint32_t read_ = 0;     // oldest byte not yet delivered
  uint32_t receive_ = 0;  // where the next received byte goes
  bool full_ = false;
};

class OutputRing {
 public:
  explicit OutputRing(uint32_t size);

  // Queues what fits and answers how many bytes of `data` it took. With
  // telnet on, IAC is queued as IAC IAC and, outside binary mode, a CR that
  // no LF follows as CR NUL; an escaped pair is queued whole or not at all.
  // A CR that ends a write is queued alone, and its NUL goes first in the
  // next write unless that one begins with LF.
  uint32_t Queue(const uint8_t* data, uint32_t length, bool telnet, bool binary);

  // The oldest unsent bytes that lie in one piece.
  const uint8_t* PendingStretch(uint32_t& length) const;
  void Sent(uint32_t count);

  uint32_t Size() const { return size_; }
  uint32_t Pending() const;
  bool Full() const { return full_; }
  bool Empty() const { return !full_ && send_ == write_; }
  void Reset();

 private:
  uint32_t FreeSpace() const { return size_ - Pending(); }
  void Put(const uint8_t* bytes, uint32_t count);

  std::vector<uint8_t> ring_;
  uint32_t size_;
  uint32_t send_ = 0;   // oldest unsent byte
  uint32_t write_ = 0;  // where the next queued byte goes
  bool full_ = false;
  bool crPending_ = false;  // the last write ended in a bare CR
};

}  // namespace comms
