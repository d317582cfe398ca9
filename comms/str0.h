// Reader of "STR0" string tables over a span of bytes: a magic, a count, an
// index of (id, offset, length) entries sorted by id, and UTF-16LE texts.
// Every offset and length is checked against the table's size when it is
// opened, so a damaged table is refused instead of read out of bounds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace comms {

struct Str0Entry {
  int32_t id;
  uint32_t offset;  // byte position of the first character, from the table start
  uint32_t length;  // UTF-16 code units
};

enum class Str0Status {
  Ok,
  TooShort,     // fewer than 8 bytes
  BadMagic,     // the first four bytes are not "STR0"
  BadCount,     // the index does not fit into the table
  BadEntry,     // a text lies outside the text area
  Unsorted,     // ids not strictly ascending
};

class Str0Table {
 public:
  Str0Table() = default;
  // Checks the whole table; the view keeps pointing at `data`.
  static Str0Status Open(const uint8_t* data, size_t size, Str0Table& out);

  uint32_t Count() const { return count_; }
  Str0Entry EntryAt(uint32_t index) const;
  // Binary search by id; false when the table has no such id.
  bool Find(int32_t id, Str0Entry& entry) const;
  // The entry's characters (already checked to lie inside the table).
  std::u16string Text(const Str0Entry& entry) const;

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint32_t count_ = 0;
};

}  // namespace comms
