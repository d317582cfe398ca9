/*
 * Keeps received bytes in one vector between a start index and an end index. Append, or
 * PrepareAppend followed by CommitAppend, adds bytes at the end. TakeLine, TakeRest and Take
 * remove bytes from the front through Consume. PrepareAppend must come before its CommitAppend,
 * because only PrepareAppend makes the room. Once every held byte is consumed, both indexes return
 * to zero, so later appends reuse the room without a move.
 */
#include "inet/linebuffer.h"

#include <cstring>

namespace inet {

namespace {

// Only the first CR goes: "a\rb\r" becomes "ab\r".
void DropFirstCR(std::string& line) {
  size_t cr = line.find('\r');
  if (cr != std::string::npos) line.erase(cr, 1);
}

}  // namespace

char* LineBuffer::PrepareAppend(size_t count) {
  if (data_.size() - end_ < count) {
    // Move what is held to the front, then grow if that is not enough.
    if (start_ > 0) {
      std::memmove(data_.data(), data_.data() + start_, end_ - start_);
      end_ -= start_;
      start_ = 0;
    }
    if (data_.size() - end_ < count) data_.resize(end_ + count);
  }
  return data_.data() + end_;
}

void LineBuffer::Append(const char* data, size_t count) {
  if (!count) return;
  std::memcpy(PrepareAppend(count), data, count);
  CommitAppend(count);
}

LineBuffer::Status LineBuffer::TakeLine(std::string& line) {
  size_t avail = Available();
  // The LF is searched for only within maxLine bytes. With maxLine 2047 and 3000 bytes held but no
  // LF among the first 2047, the result is TooLong.
  size_t scan = avail < maxLine_ ? avail : maxLine_;
  const void* lf = scan ? std::memchr(Begin(), '\n', scan) : nullptr;
  if (!lf) return avail >= maxLine_ ? Status::TooLong : Status::NeedMore;
  size_t len = static_cast<size_t>(static_cast<const char*>(lf) - Begin());
  line.assign(Begin(), len);
  Consume(len + 1);
  DropFirstCR(line);
  return Status::Line;
}

bool LineBuffer::TakeRest(std::string& line) {
  if (Available() == 0) return false;
  line.assign(Begin(), Available());
  Consume(Available());
  DropFirstCR(line);
  return true;
}

size_t LineBuffer::Take(void* out, size_t max) {
  size_t n = Available() < max ? Available() : max;
  if (n) std::memcpy(out, Begin(), n);
  Consume(n);
  return n;
}

void LineBuffer::Consume(size_t count) {
  start_ += count;
  if (start_ == end_) start_ = end_ = 0;
}

}  // namespace inet
