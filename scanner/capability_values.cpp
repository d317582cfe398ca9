/*
 * Turns the raw bytes of a TWAIN container into a TCapabilityValues record or a single float, and
 * builds the one-value item a set sends. Each reader starts from the 16-bit item type at the
 * block's start and reads fields through Load16 and Load32, so no alignment is assumed. ItemWidth
 * decides which item types are readable at all, and every offset is checked against the block's
 * size before it is read. MakeOneValue works the other way, from a float back to a 32-bit field in
 * the source's own item type.
 */
#include "scanner/capability_values.h"
#include "scanner/unaligned.h"

#include <cmath>
#include <cstring>

#include "scanner/twain.h"

namespace tolk {

namespace {

// Width of one list item of a numeric type, 0 for the others.
size_t ItemWidth(uint16_t itemType) {
  // TWTY_BOOL falls to 0 here, so lists and ranges of booleans read nothing; only ReadOneValue
  // admits BOOL explicitly.
  switch (itemType) {
    case twain::TWTY_INT16:
    case twain::TWTY_UINT16:
      return 2;
    case twain::TWTY_INT32:
    case twain::TWTY_UINT32:
    case twain::TWTY_FIX32:
      return 4;
    default:
      return 0;
  }
}

// A value held in a 32-bit field, read at the width of its type.
float FieldValue(uint16_t itemType, uint32_t field) {
  // The field is masked to its type's width before conversion: an INT16 field holding 0x0000FFFF
  // reads as -1, a UINT16 one as 65535.
  switch (itemType) {
    case twain::TWTY_INT16:
      return static_cast<float>(static_cast<int16_t>(field & 0xFFFF));
    case twain::TWTY_UINT16:
    case twain::TWTY_BOOL:
      return static_cast<float>(field & 0xFFFF);
    case twain::TWTY_INT32:
      return static_cast<float>(static_cast<int32_t>(field));
    case twain::TWTY_UINT32:
      return static_cast<float>(field);
    case twain::TWTY_FIX32:
      return Fix32ToFloat(twain::ItemToFix32(field));
    default:
      return 0.0f;
  }
}

// A list item at its own width.
float ListItem(uint16_t itemType, const uint8_t* p) {
  return ItemWidth(itemType) == 2 ? FieldValue(itemType, Load16(p)) : FieldValue(itemType, Load32(p));
}

// A one value is the 2-byte item type and one 4-byte field; a range is the type and five 4-byte
// fields (minimum, maximum, step, default, current), 2 + 5 x 4 = 22 bytes, which the offsets below
// index.
constexpr size_t kOneValueSize = 6;
constexpr size_t kRangeSize = 22;
constexpr size_t kRangeMin = 2, kRangeMax = 6, kRangeStep = 10, kRangeDefault = 14,
                 kRangeCurrent = 18;
// An enumeration keeps its current and default item indexes as 4-byte fields at these offsets,
// after its item type and item count.
constexpr size_t kEnumCurrentIndex = 6, kEnumDefaultIndex = 10;

// Items of a list block that lie wholly inside it, capped at what a record
// holds.
uint32_t ItemsInside(uint32_t declared, size_t header, size_t width, size_t size) {
  // The item count is the smallest of what the block declares, what fits after the header and the
  // record's 255 slots: a block with room for five items after its header that declares 1000
  // yields 5.
  if (size < header || width == 0) return 0;
  const size_t fit = (size - header) / width;
  uint64_t n = declared < fit ? declared : fit;
  if (n > static_cast<uint64_t>(kMaxCapabilityValues)) n = kMaxCapabilityValues;
  return static_cast<uint32_t>(n);
}

void ReadList(const uint8_t* block, size_t size, size_t header, TCapabilityValues& out) {
  if (!block || size < header) return;
  const uint16_t type = Load16(block);
  const size_t width = ItemWidth(type);
  if (width == 0) return;  // items of other types are skipped
  const uint32_t n = ItemsInside(Load32(block + 2), header, width, size);
  // count ends as the index of the last item written, so three items leave it at 2; an empty list
  // leaves it at 0.
  for (uint32_t i = 0; i < n; ++i) {
    out.values[i] = ListItem(type, block + header + i * width);
    out.count = static_cast<int32_t>(i);
  }
}

std::optional<float> ListEntry(const uint8_t* block, size_t size, size_t header, uint32_t index) {
  if (!block || size < header) return std::nullopt;
  const uint16_t type = Load16(block);
  const size_t width = ItemWidth(type);
  if (width == 0) return std::nullopt;
  const uint32_t declared = Load32(block + 2);
  // The declared count is checked before the size, so an index past the list reads nothing even
  // when the block is long enough to hold it.
  if (index >= declared) return std::nullopt;
  if (header + (static_cast<uint64_t>(index) + 1) * width > size) return std::nullopt;
  return ListItem(type, block + header + index * width);
}

}  // namespace

// count 3 marks the first three values as minimum, maximum and step, the same shape as a range
// record.
TCapabilityValues SubstituteValues() {
  TCapabilityValues r;
  r.count = 3;
  r.values[0] = -100.0f;
  r.values[1] = 100.0f;
  r.values[2] = 0.0f;
  r.values[3] = 1.0f;
  return r;
}

int32_t TruncateToInt(double x) {
  // Examples: -2.7 gives -2, 3e9 gives INT32_MAX, NaN gives 0.
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(x);
}

twain::TW_FIX32 FloatToFix32(float x) {
  double v = x;
  if (std::isnan(v)) v = 0;
  // Clamped to the 16-bit whole part a FIX32 can hold: 40000 becomes 32767 before conversion.
  if (v > 32767.0) v = 32767.0;
  if (v < -32768.0) v = -32768.0;
  return twain::ToFix32(v);
}

float Fix32ToFloat(twain::TW_FIX32 f) { return static_cast<float>(twain::FromFix32(f)); }

bool IsNumericItemType(uint16_t itemType) { return ItemWidth(itemType) != 0; }

void ReadOneValue(const uint8_t* block, size_t size, TCapabilityValues& out) {
  if (!block || size < kOneValueSize) return;
  const uint16_t type = Load16(block);
  if (type != twain::TWTY_BOOL && !IsNumericItemType(type)) return;
  out.values[0] = FieldValue(type, Load32(block + 2));
  out.count = 1;
}

void ReadRange(const uint8_t* block, size_t size, TCapabilityValues& out) {
  if (!block || size < kRangeSize) return;
  const uint16_t type = Load16(block);
  if (!IsNumericItemType(type)) return;
  out.values[0] = FieldValue(type, Load32(block + kRangeMin));
  out.values[1] = FieldValue(type, Load32(block + kRangeMax));
  const float step = FieldValue(type, Load32(block + kRangeStep));
  // A FIX32 step is cut to its whole part, so 0.5 reads as 0 and 2.75 as 2; integer steps pass
  // unchanged.
  out.values[2] = type == twain::TWTY_FIX32 ? std::trunc(step) : step;
  out.count = 3;
}

void ReadEnumeration(const uint8_t* block, size_t size, TCapabilityValues& out) {
  ReadList(block, size, twain::kEnumerationHeader, out);
}

void ReadArray(const uint8_t* block, size_t size, TCapabilityValues& out) {
  ReadList(block, size, twain::kArrayHeader, out);
}

TCapabilityValues ReadContainer(uint16_t conType, const uint8_t* block, size_t size) {
  TCapabilityValues r;
  // A known container type whose block cannot be read gives a zero-count record; only an unknown
  // container type gives the substitute values.
  switch (conType) {
    case twain::TWON_ARRAY:
      ReadArray(block, size, r);
      break;
    case twain::TWON_ENUMERATION:
      ReadEnumeration(block, size, r);
      break;
    case twain::TWON_ONEVALUE:
      ReadOneValue(block, size, r);
      break;
    case twain::TWON_RANGE:
      ReadRange(block, size, r);
      break;
    default:
      r = SubstituteValues();
      break;
  }
  return r;
}

std::optional<float> ReadSingleValue(uint16_t conType, const uint8_t* block, size_t size,
                                     ValueKind kind) {
  if (!block) return std::nullopt;
  switch (conType) {
    case twain::TWON_ONEVALUE: {
      TCapabilityValues r;
      ReadOneValue(block, size, r);
      if (r.count == 0) return std::nullopt;
      return r.values[0];
    }
    case twain::TWON_RANGE: {
      if (size < kRangeSize) return std::nullopt;
      const uint16_t type = Load16(block);
      if (!IsNumericItemType(type)) return std::nullopt;
      // Unlike ReadRange, this reads the default or current field, not the minimum, maximum or
      // step.
      return FieldValue(type, Load32(block + (kind == ValueKind::Current ? kRangeCurrent : kRangeDefault)));
    }
    case twain::TWON_ENUMERATION: {
      if (size < twain::kEnumerationHeader) return std::nullopt;
      // The stored index is looked up as an item position, so an index the enumeration does not
      // hold yields nothing.
      const uint32_t index =
          Load32(block + (kind == ValueKind::Current ? kEnumCurrentIndex : kEnumDefaultIndex));
      return ListEntry(block, size, twain::kEnumerationHeader, index);
    }
    case twain::TWON_ARRAY:
      // An array has no current or default of its own; its first item stands for both kinds.
      return ListEntry(block, size, twain::kArrayHeader, 0);
    default:
      return std::nullopt;
  }
}

std::optional<uint16_t> ContainerItemType(const uint8_t* block, size_t size) {
  if (!block || size < 2) return std::nullopt;
  return Load16(block);
}

std::optional<OneValueItem> MakeOneValue(uint16_t sourceItemType, float value) {
  // Integer types take the truncated value, while FIX32 below converts the untruncated float, so
  // 1.5 stays 1.5 there.
  const int32_t v = TruncateToInt(value);
  switch (sourceItemType) {
    // Example: 40000 keeps its low 16 bits 0x9C40, which as int16 is -25536 and is sent as
    // 0xFFFF9C40.
    case twain::TWTY_INT16:  // sign-extended, so either reading of the field agrees
      return OneValueItem{sourceItemType,
                          static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v & 0xFFFF)))};
    case twain::TWTY_UINT16:
    case twain::TWTY_BOOL:
      // Negative values wrap: -1 is sent as 0xFFFF.
      return OneValueItem{sourceItemType, static_cast<uint32_t>(v) & 0xFFFF};
    case twain::TWTY_INT32:
    case twain::TWTY_UINT32:
      return OneValueItem{sourceItemType, static_cast<uint32_t>(v)};
    case twain::TWTY_FIX32:
      return OneValueItem{sourceItemType, twain::Fix32ToItem(FloatToFix32(value))};
    default:
      return std::nullopt;
  }
}

}  // namespace tolk
