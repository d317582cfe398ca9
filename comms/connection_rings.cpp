/*
 * Two byte rings sit between a connection and its peer socket, with telnet's escaping undone on
 * the way in and added on the way out. The input ring hands its free space out as one contiguous
 * stretch for a receive, then Deliver copies plain runs to the reader and turns each telnet
 * sequence into a byte, a handled command or a skipped subnegotiation. The output ring takes the
 * caller's bytes through Queue, doubles IAC and pads a bare CR, and gives back at most two
 * contiguous stretches to send. Both rings use a full flag, because equal indices alone would mean
 * empty.
 */
#include "comms/connection_rings.h"

#include "comms/dispatch_log.h"

#include <algorithm>
#include <cstring>

namespace comms {
namespace {

// Sequences must fit into the ring whole, so a ring is never smaller than this.
constexpr uint32_t kMinRing = 16;


// Length of the leading stretch a ring can copy as it is: all of it without telnet, up to the
// first IAC in binary mode, otherwise up to the first IAC or CR.
uint32_t PlainRun(const uint8_t* p, uint32_t n, bool telnet, bool binary) {
  if (!telnet) return n;
  uint32_t i = 0;
  if (binary) {
    const void* hit = std::memchr(p, tnIAC, n);
    return hit ? static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - p) : n;
  }
  while (i < n && p[i] != tnIAC && p[i] != tnCR) ++i;
  return i;
}

}  // namespace

// ---------------------------------------------------------------- input ring

InputRing::InputRing(uint32_t size) : ring_(std::max(size, kMinRing)), size_(std::max(size, kMinRing)) {}

// The contiguous room from the receive index runs up to the read index or to the ring's end. A
// full ring offers 0.
uint8_t* InputRing::FreeStretch(uint32_t& length) {
  if (full_) {
    length = 0;
    return ring_.data() + receive_;
  }
  length = read_ > receive_ ? read_ - receive_ : size_ - receive_;
  return ring_.data() + receive_;
}

void InputRing::Received(uint32_t count) {
  if (count == 0) return;
  receive_ = (receive_ + count) % size_;
  // The indices now meet while the ring holds bytes, so the flag tells this apart from an empty
  // ring.
  if (receive_ == read_) full_ = true;
}

uint32_t InputRing::Held() const {
  if (full_) return size_;
  return receive_ >= read_ ? receive_ - read_ : receive_ + size_ - read_;
}

void InputRing::Reset() {
  read_ = receive_ = 0;
  full_ = false;
}

void InputRing::Consume(uint32_t count) {
  if (count == 0) return;
  read_ = (read_ + count) % size_;
  full_ = false;
  if (read_ == receive_) read_ = receive_ = 0;  // empty: start again in one piece
}

// Bytes are consumed even when they produce no output, so commands and subnegotiation contents
// leave the ring. A sequence cut short stays held until more arrives.
uint32_t InputRing::Deliver(uint8_t* out, uint32_t size, TelnetState& state, TelnetPeer* peer) {
  uint32_t produced = 0;
  for (;;) {
    const uint32_t held = Held();
    if (held == 0) break;
    // For example, a ring of 16 with read_ 14 and 4 bytes held gives a stretch of 2, and the loop
    // comes back for the 2 at the start.
    const uint32_t contiguous = std::min(held, size_ - read_);
    const uint8_t* p = ring_.data() + read_;

    if (state.telnetMode && state.inSubnegotiation) {
      // Skip the subnegotiation's contents up to IAC SE.
      const uint32_t run = PlainRun(p, contiguous, true, true);
      if (run > 0) {
        Consume(run);
        continue;
      }
      if (held < 2) break;
      // Any other pair inside a subnegotiation, IAC IAC included, is dropped as a pair.
      if (At(1) == tnSE) state.inSubnegotiation = false;
      Consume(2);
      continue;
    }

    if (produced == size) break;
    const uint32_t run = PlainRun(p, std::min(contiguous, size - produced), state.telnetMode, state.binaryMode);
    if (run > 0) {
      std::memcpy(out + produced, p, run);
      produced += run;
      Consume(run);
      continue;
    }

    // A special byte: handle its sequence once all of it is here.
    if (held < 2) break;
    const uint8_t first = At(0), second = At(1);
    if (first == tnCR) {
      out[produced++] = tnCR;
      // CR NUL arrives as CR alone. Any other byte after a CR stays to be read as data.
      Consume(second == tnNUL ? 2 : 1);
      continue;
    }
    if (second == tnIAC) {
      out[produced++] = tnIAC;
      Consume(2);
    } else if (second >= tnWILL && second <= tnDONT) {
      if (held < 3) break;
      const uint8_t option = At(2);
      Consume(3);
      HandleTelnetCommand(state, peer, second, option);
    } else if (second == tnSB) {
      if (held < 3) break;
      const uint8_t option = At(2);
      // An IAC in the option place is left in the ring, so the subnegotiation skip reads it as the
      // start of a pair.
      Consume(option == tnIAC ? 2 : 3);
      state.inSubnegotiation = true;
      if (option == toTerminalType) SendTerminalType(state, peer);
    } else {
      Consume(2);
      if (peer != nullptr) peer->LogTelnet(lsCommand, second, nullptr, 0);
    }
  }
  return produced;
}

// --------------------------------------------------------------- output ring

OutputRing::OutputRing(uint32_t size) : ring_(std::max(size, kMinRing)), size_(std::max(size, kMinRing)) {}

uint32_t OutputRing::Pending() const {
  if (full_) return size_;
  return write_ >= send_ ? write_ - send_ : write_ + size_ - send_;
}

void OutputRing::Reset() {
  send_ = write_ = 0;
  full_ = false;
  crPending_ = false;
}

// There is no check of the free space here. Queue limits each Put to the space it has found.
void OutputRing::Put(const uint8_t* bytes, uint32_t count) {
  while (count > 0) {
    const uint32_t piece = std::min(count, size_ - write_);
    std::memcpy(ring_.data() + write_, bytes, piece);
    write_ = (write_ + piece) % size_;
    bytes += piece;
    count -= piece;
  }
  if (write_ == send_) full_ = true;
}

uint32_t OutputRing::Queue(const uint8_t* data, uint32_t length, bool telnet, bool binary) {
  // A deferred CR matters only in telnet text mode, so it is dropped when that mode is off.
  if (!telnet || binary) crPending_ = false;
  if (length == 0 || full_) return 0;
  uint32_t taken = 0;
  // The ring is not full, so one byte still fits. A CR that ended the last write becomes CR NUL
  // unless this write begins with LF.
  if (crPending_) {
    if (data[0] != tnLF) {
      static const uint8_t nul = tnNUL;
      Put(&nul, 1);
    }
    crPending_ = false;
  }
  while (taken < length) {
    const uint32_t space = FreeSpace();
    if (space == 0) break;
    const uint32_t run = PlainRun(data + taken, std::min(length - taken, space), telnet, binary);
    if (run > 0) {
      Put(data + taken, run);
      taken += run;
      continue;
    }
    const uint8_t b = data[taken];
    if (b == tnIAC) {
      if (space < 2) break;
      const uint8_t pair[2] = {tnIAC, tnIAC};
      Put(pair, 2);
    } else if (taken + 1 == length) {  // a CR that ends the write
      Put(&b, 1);
      crPending_ = true;
    } else if (data[taken + 1] == tnLF) {
      Put(&b, 1);
    } else {
      if (space < 2) break;
      const uint8_t pair[2] = {tnCR, tnNUL};
      Put(pair, 2);
    }
    ++taken;
  }
  return taken;
}

const uint8_t* OutputRing::PendingStretch(uint32_t& length) const {
  if (Empty()) {
    length = 0;
  } else {
    length = write_ > send_ ? write_ - send_ : size_ - send_;
  }
  return ring_.data() + send_;
}

void OutputRing::Sent(uint32_t count) {
  if (count == 0) return;
  // A count above what is pending would push send_ past write_, so it is capped.
  count = std::min(count, Pending());
  send_ = (send_ + count) % size_;
  full_ = false;
  if (send_ == write_) send_ = write_ = 0;
}

}  // namespace comms
