/*
 * Keeps bytes in one heap array with a separate capacity, size and position. Write and Read move
 * the position, and Prepare followed by Commit lets a caller fill bytes in place. Reserve
 * allocates a new array and copies the held bytes into it, so pointers taken from Data or Prepare
 * go stale after any growth.
 */
#include "inet/memorystream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace inet {

void MemoryStream::Reserve(size_t bytes, size_t most) {
  if (bytes <= capacity_) return;
  // Growing step by step (chunk after chunk) stays linear.
  if (capacity_ <= SIZE_MAX / 2 && bytes < 2 * capacity_) bytes = std::max(bytes, std::min(2 * capacity_, most));
  std::unique_ptr<uint8_t[]> grown(new uint8_t[bytes]);
  if (size_) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = bytes;
}

size_t MemoryStream::Read(void* buffer, size_t count) {
  size_t n = size_ - pos_;
  if (n > count) n = count;
  if (n) std::memcpy(buffer, data_.get() + pos_, n);
  pos_ += n;
  return n;
}

uint8_t* MemoryStream::Prepare(size_t count) {
  prepared_ = size_;
  if (count > SIZE_MAX - pos_) throw std::bad_alloc();
  size_t end = pos_ + count;
  if (end > capacity_) Reserve(end);
  if (end > size_) size_ = end;
  return data_.get() + pos_;
}

void MemoryStream::Commit(size_t used) {
  pos_ += used;
  // Bytes prepared but not filled do not belong to the stream.
  size_t keep = pos_ > prepared_ ? pos_ : prepared_;
  if (size_ > keep) size_ = keep;
}

void MemoryStream::Write(const void* buffer, size_t count) {
  if (!count) return;
  std::memcpy(Prepare(count), buffer, count);
  Commit(count);
}

std::string MemoryStream::ToString() const {
  return size_ ? std::string(reinterpret_cast<const char*>(data_.get()), size_) : std::string();
}

void MemoryStream::Assign(const std::string& text) {
  Clear();
  Write(text.data(), text.size());
  pos_ = 0;
}

}  // namespace inet
