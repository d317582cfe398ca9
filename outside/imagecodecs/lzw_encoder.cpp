// LZW as TIFF stores it: codes written most significant bit first, 9 to 12
// bits wide, Clear (256) at the start of a strip and whenever the table is
// full, EndOfInformation (257) at the end. The code width grows one code
// before the decoder would need it (the "early change" of TIFF readers).
#include "outside/imagecodecs/tiff_encoders.h"

#include <cstring>
#include <memory>
#include <vector>

namespace imagelib {
namespace {

constexpr int kClear = 256;
constexpr int kEndOfInformation = 257;
constexpr int kFirstCode = 258;
constexpr int kMaxCode = 4095;
constexpr int kHashBits = 13;
constexpr uint32_t kHashSize = 1u << kHashBits;

// Open-addressed table from (prefix code, next byte) to code; each slot
// packs the 20-bit key and the 12-bit code, so a probe is one load.
class Dictionary {
 public:
  Dictionary() : slots_(new uint32_t[kHashSize]) {
    std::memset(recentByte_, 0, sizeof recentByte_);
    Reset();
  }
  void Reset() {
    std::memset(slots_.get(), 0xFF, kHashSize * sizeof(uint32_t));
    ResetRecent();
  }
  // Returns the code of `key`, or -1 leaving `slot` at the free place.
  int Find(uint32_t key, uint32_t& slot) {
    uint32_t h = (key * 2654435761u) >> (32 - kHashBits);
    for (;;) {
      const uint32_t v = slots_[h];
      if (v == kEmpty) break;
      if ((v >> 12) == key) {
        Remember(key, int(v & 0xFFF));
        return int(v & 0xFFF);
      }
      h = (h + 1) & (kHashSize - 1);
    }
    slot = h;
    return -1;
  }
  void Insert(uint32_t slot, uint32_t key, int code) {
    slots_[slot] = key << 12 | uint32_t(code);
    Remember(key, code);
  }
  // The child of `prefix` used last, checked before the table: strings
  // that repeat (flat areas, patterns) mostly hit it. Byte and code are
  // kept apart, so the next lookup waits only for the code.
  int Recent(uint32_t prefix, uint8_t c) const {
    return recentByte_[prefix] == c ? recentCode_[prefix] : -1;
  }
  void ResetRecent() { std::memset(recentCode_, 0xFF, sizeof recentCode_); }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  void Remember(uint32_t key, int code) {
    recentByte_[key >> 8] = uint8_t(key);
    recentCode_[key >> 8] = int16_t(code);
  }
  std::unique_ptr<uint32_t[]> slots_;
  int16_t recentCode_[4096];  // -1: none
  uint8_t recentByte_[4096];
};

// Codes go straight into output reserved up front: a 64-bit accumulator,
// flushed four bytes at a time.
class CodeWriter {
 public:
  CodeWriter(std::vector<uint8_t>& out, size_t maxBytes) : out_(out), start_(out.size()) {
    out_.resize(start_ + maxBytes);
    p_ = out_.data() + start_;
  }
  void Put(uint32_t code, int count) {
    acc_ = (acc_ << count) | code;
    bits_ += count;
    if (bits_ >= 32) {
      bits_ -= 32;
      const uint32_t v = uint32_t(acc_ >> bits_);
      p_[0] = uint8_t(v >> 24);
      p_[1] = uint8_t(v >> 16);
      p_[2] = uint8_t(v >> 8);
      p_[3] = uint8_t(v);
      p_ += 4;
    }
  }
  // Flushes the rest, padded with zero bits to a byte, and trims the output.
  void Finish() {
    while (bits_ >= 8) {
      bits_ -= 8;
      *p_++ = uint8_t(acc_ >> bits_);
    }
    if (bits_ > 0) *p_++ = uint8_t(acc_ << (8 - bits_));
    out_.resize(size_t(p_ - out_.data()));
  }

 private:
  std::vector<uint8_t>& out_;
  size_t start_;
  uint8_t* p_ = nullptr;
  uint64_t acc_ = 0;  // the low `bits_` bits (fewer than 32) are pending
  int bits_ = 0;
};

}  // namespace

void EncodeLzw(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  // At most one 12-bit code per byte, plus a Clear whenever the table
  // fills and the first Clear, last code and EndOfInformation.
  CodeWriter w(out, size + size / 2 + size / 1024 + 16);
  int bits = 9;
  w.Put(kClear, bits);
  if (size == 0) {
    w.Put(kEndOfInformation, bits);
    w.Finish();
    return;
  }
  static thread_local Dictionary table;
  Dictionary& dict = table;
  dict.Reset();
  int next = kFirstCode;
  int prefix = data[0];
  for (size_t i = 1; i < size; ++i) {
    const uint8_t c = data[i];
    const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | c;
    int found = dict.Recent(uint32_t(prefix), c);
    if (found >= 0) {
      prefix = found;
      continue;
    }
    uint32_t slot = 0;
    found = dict.Find(key, slot);
    if (found >= 0) {
      prefix = found;
      continue;
    }
    w.Put(static_cast<uint32_t>(prefix), bits);
    dict.Insert(slot, key, next++);
    prefix = c;
    if (next == kMaxCode - 1) {
      w.Put(kClear, bits);
      dict.Reset();
      next = kFirstCode;
      bits = 9;
    } else if (next > (1 << bits) - 1) {
      ++bits;
    }
  }
  w.Put(static_cast<uint32_t>(prefix), bits);
  ++next;  // the decoder adds an entry for this code before reading the next
  if (next == kMaxCode - 1) {
    w.Put(kClear, bits);
    bits = 9;
  } else if (next > (1 << bits) - 1) {
    ++bits;
  }
  w.Put(kEndOfInformation, bits);
  w.Finish();
}

}  // namespace imagelib
