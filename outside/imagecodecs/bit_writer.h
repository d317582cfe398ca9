// MSB-first bit packer for the CCITT encoders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagelib {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // Room for `bytes` more output without reallocation.
  void Reserve(size_t bytes) { out_.reserve(out_.size() + bytes); }
  // Appends the low `count` bits of `code` (count <= 24).
  void Put(uint32_t code, int count) {
    acc_ = (acc_ << count) | (code & ((1u << count) - 1));
    bits_ += count;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_.push_back(static_cast<uint8_t>(acc_ >> bits_));
    }
    acc_ &= (1u << bits_) - 1;
  }
  // Pads with zero bits to the next byte boundary.
  void Align() {
    if (bits_ > 0) Put(0, 8 - bits_);
  }

 private:
  std::vector<uint8_t>& out_;
  uint32_t acc_ = 0;
  int bits_ = 0;
};

}  // namespace imagelib
