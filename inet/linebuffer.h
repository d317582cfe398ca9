// Read-ahead buffer of a socket: lines are cut from it at LF, the bytes
// after a line stay for the body that follows. Portable.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace inet {

class LineBuffer {
 public:
  // A line with its LF must fit in maxLine bytes.
  explicit LineBuffer(size_t maxLine = 2047) : maxLine_(maxLine) {}

  enum class Status { Line, NeedMore, TooLong };

  void Append(const char* data, size_t count);
  // Room for count more bytes at the end, to be filled in place (say, by a
  // receive); CommitAppend then keeps the first used of them.
  char* PrepareAppend(size_t count);
  void CommitAppend(size_t used) { end_ += used; }

  // Cuts the next line: the text before the first LF, with the first CR in
  // it removed (wherever it stands). Any other byte, NUL included, stays.
  // TooLong when no LF comes within maxLine bytes; the buffer is untouched.
  Status TakeLine(std::string& line);

  // After the peer closed: the bytes left without an LF, as the last line
  // (same CR rule). False when nothing is left.
  bool TakeRest(std::string& line);

  size_t Available() const { return end_ - start_; }

  // Moves up to max raw bytes out of the buffer; returns how many.
  size_t Take(void* out, size_t max);

  void Clear() { start_ = end_ = 0; }

 private:
  void Consume(size_t count);
  const char* Begin() const { return data_.data() + start_; }

  size_t maxLine_;
  std::vector<char> data_;  // bytes start_..end_ are held
  size_t start_ = 0;
  size_t end_ = 0;
};

}  // namespace inet
