/*
 * Open validates a STR0 table once; after that EntryAt decodes the 12-byte index records, Find
 * binary-searches them by id, and Text copies an entry's UTF-16LE units out. The table reads the
 * caller's bytes in place without owning them, so they must outlive it, and every read relies on
 * the bounds Open checked.
 */
#include "comms/str0.h"

#include <cstring>

namespace comms {
namespace {

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

Str0Status Str0Table::Open(const uint8_t* data, size_t size, Str0Table& out) {
  out = Str0Table();
  if (data == nullptr || size < 8) return Str0Status::TooShort;
  if (std::memcmp(data, "STR0", 4) != 0) return Str0Status::BadMagic;
  const uint32_t count = ReadU32(data + 4);
  // Dividing keeps the check free of overflow: with size 40, (40 - 8) / 12 = 2, so a count of 3 is
  // refused.
  if (count > (size - 8) / 12) return Str0Status::BadCount;
  const uint64_t textStart = 8 + uint64_t{12} * count;
  Str0Table table;
  table.data_ = data;
  table.size_ = size;
  table.count_ = count;
  for (uint32_t i = 0; i < count; ++i) {
    const Str0Entry e = table.EntryAt(i);
    // Empty texts skip the offset check. In a 3-entry table textStart is 44, so offset 44 with
    // length 3 needs a size of at least 50.
    if (e.length != 0 &&
        (e.offset < textStart || uint64_t{e.offset} + uint64_t{e.length} * 2 > size))
      return Str0Status::BadEntry;
    if (i > 0 && table.EntryAt(i - 1).id >= e.id) return Str0Status::Unsorted;
  }
  out = table;
  return Str0Status::Ok;
}

Str0Entry Str0Table::EntryAt(uint32_t index) const {
  const uint8_t* p = data_ + 8 + size_t{12} * index;
  return Str0Entry{static_cast<int32_t>(ReadU32(p)), ReadU32(p + 4), ReadU32(p + 8)};
}

bool Str0Table::Find(int32_t id, Str0Entry& entry) const {
  uint32_t lo = 0, hi = count_;  // search [lo, hi)
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const Str0Entry e = EntryAt(mid);
    if (e.id == id) {
      entry = e;
      return true;
    }
    if (e.id < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return false;
}

std::u16string Str0Table::Text(const Str0Entry& entry) const {
  std::u16string text(entry.length, u'\0');
  const uint8_t* p = data_ + entry.offset;
  for (uint32_t i = 0; i < entry.length; ++i)
    text[i] = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
  return text;
}

}  // namespace comms
