// A growable byte stream with a position, the container of request and
// response bodies. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace inet {

class MemoryStream {
 public:
  MemoryStream() = default;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  size_t Size() const { return size_; }
  size_t Position() const { return pos_; }
  // Moves the position; beyond the end it stops at the end.
  void Seek(size_t offset) { pos_ = offset < size_ ? offset : size_; }
  // Reads up to count bytes from the position; returns how many were read.
  size_t Read(void* buffer, size_t count);
  // Writes at the position, growing the stream as needed.
  void Write(const void* buffer, size_t count);
  void Clear() { size_ = pos_ = 0; }
  const uint8_t* Data() const { return data_.get(); }
  std::string ToString() const;
  void Assign(const std::string& text);
  // Makes room for a stream of at least this many bytes in all. Growth
  // doubles the room, but never past most (unless bytes itself is more).
  void Reserve(size_t bytes, size_t most = SIZE_MAX);
  size_t Capacity() const { return capacity_; }
  // Room for count bytes at the position, to be filled in place (say, by a
  // receive); Commit then keeps the first used of them and moves on.
  uint8_t* Prepare(size_t count);
  void Commit(size_t used);

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
  size_t size_ = 0;
  size_t pos_ = 0;
  size_t prepared_ = 0;  // size before the last Prepare
};

}  // namespace inet
