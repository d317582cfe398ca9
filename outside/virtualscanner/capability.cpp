/*
 * Describes a capability's allowed values as a list or a stepped range, and moves values between
 * doubles and the TWAIN wire forms. Writer builds little-endian container bytes, FIX32 values are
 * split into whole and fraction, and an application's MSG_SET container is read into one raw item
 * and then one value in the capability's type.
 */
#include "outside/virtualscanner/capability.h"

#include <algorithm>
#include <cmath>

#include "scanner/twain.h"

namespace vscan {
namespace {

using namespace twain;

// FIX32 keeps 1/65536; values closer than this are the same value.
constexpr double kSame = 1.0 / 512.0;

// Appends little-endian bytes; Take moves them out.
class Writer {
 public:
  void U16(uint32_t v) { Put(v, 2); }
  void U32(uint32_t v) { Put(v, 4); }
  void Put(uint32_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

uint32_t ReadLE(const uint8_t* p, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

int64_t Truncate(double v) { return static_cast<int64_t>(std::trunc(v)); }

}  // namespace

uint16_t ContainerCode(Container c) {
  switch (c) {
    case Container::OneValue: return TWON_ONEVALUE;
    case Container::Range: return TWON_RANGE;
    case Container::Enumeration: return TWON_ENUMERATION;
    case Container::Array: return TWON_ARRAY;
  }
  return TWON_ONEVALUE;
}

Domain Domain::List(std::vector<double> values) {
  Domain d;
  d.isList = true;
  d.list = std::move(values);
  return d;
}

// Bounds given in either order are sorted; a step of zero or less becomes 1.
Domain Domain::Range(double min, double max, double step) {
  Domain d;
  d.isList = false;
  d.min = std::min(min, max);
  d.max = std::max(min, max);
  d.step = step > 0 ? step : 1;
  return d;
}

// A list match returns the stored item within kSame; a range accepts values up to kSame outside
// and clamps them, without snapping to the step. NaN never matches.
std::optional<double> Domain::Match(double v) const {
  if (std::isnan(v)) return std::nullopt;
  if (isList) {
    for (double item : list)
      if (std::fabs(item - v) < kSame) return item;
    return std::nullopt;
  }
  if (v < min - kSame || v > max + kSame) return std::nullopt;
  return std::clamp(v, min, max);
}

double Domain::Nearest(double v) const {
  if (isList) {
    if (list.empty()) return v;
    double best = list.front();
    for (double item : list)
      if (std::fabs(item - v) < std::fabs(best - v)) best = item;
    return best;
  }
  // Example: min 0, max 10, step 3, v 10 rounds to 3 steps, giving 9; max 10 step 4 would round to
  // 12 and is capped at 10.
  const double steps = std::round((std::clamp(v, min, max) - min) / step);
  return std::min(min + steps * step, max);
}

std::optional<std::vector<double>> Domain::AsList(size_t maxItems) const {
  if (isList) return list;
  // kSame absorbs rounding: 0 to 1 step 0.25 gives 4 steps, 5 items.
  const double steps = std::floor((max - min) / step + kSame);
  if (steps + 1 > static_cast<double>(maxItems)) return std::nullopt;
  std::vector<double> out;
  for (int64_t i = 0; i <= static_cast<int64_t>(steps); ++i) out.push_back(min + i * step);
  return out;
}

double Domain::Smallest() const {
  if (!isList) return min;
  return list.empty() ? 0 : *std::min_element(list.begin(), list.end());
}

double Domain::Largest() const {
  if (!isList) return max;
  return list.empty() ? 0 : *std::max_element(list.begin(), list.end());
}

// 0 for any other type, which DecodeSetRequest refuses.
size_t ItemSize(uint16_t itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    default: return 0;
  }
}

uint32_t Fix32Bits(double value) {
  int16_t whole;
  uint16_t frac;
  SplitFix32(value, whole, frac);
  // Whole part in the low 16 bits, fraction in the high 16.
  return static_cast<uint16_t>(whole) | static_cast<uint32_t>(frac) << 16;
}

void SplitFix32(double value, int16_t& whole, uint16_t& frac) {
  // Example: -1.5 scales to -98304, 0xFFFE8000, giving whole -2 and fraction 0x8000, i.e. -2 +
  // 0.5.
  const double clamped = std::clamp(value, -32768.0, 32767.99998);
  const int32_t v = static_cast<int32_t>(std::lround(clamped * 65536.0));
  whole = static_cast<int16_t>(v >> 16);
  frac = static_cast<uint16_t>(v & 0xFFFF);
}

uint32_t ToRawItem(uint16_t itemType, double value) {
  if (itemType == TWTY_FIX32) return Fix32Bits(value);
  // Truncates toward zero and keeps the item's width: -1 as a 16-bit item is 0xFFFF, 2.9 is 2.
  const int64_t v = Truncate(value);
  switch (ItemSize(itemType)) {
    case 1: return static_cast<uint32_t>(v) & 0xFF;
    case 2: return static_cast<uint32_t>(v) & 0xFFFF;
    default: return static_cast<uint32_t>(v);
  }
}

double FromRawItem(uint16_t itemType, uint32_t raw) {
  switch (itemType) {
    case TWTY_INT8: return static_cast<int8_t>(raw & 0xFF);
    case TWTY_UINT8: return raw & 0xFF;
    case TWTY_INT16: return static_cast<int16_t>(raw & 0xFFFF);
    case TWTY_UINT16:
    case TWTY_BOOL: return raw & 0xFFFF;
    case TWTY_INT32: return static_cast<int32_t>(raw);
    case TWTY_UINT32: return raw;
    case TWTY_FIX32: return FromFix32(ItemToFix32(raw));
    default: return 0;
  }
}

// Type, then the item always in 4 bytes.
std::vector<uint8_t> EncodeOneValue(uint16_t itemType, double value) {
  Writer w;
  w.U16(itemType);
  w.U32(ToRawItem(itemType, value));
  return w.Take();
}

std::vector<uint8_t> EncodeRange(uint16_t itemType, double min, double max, double step,
                                 double def, double cur) {
  Writer w;
  w.U16(itemType);
  for (double v : {min, max, step, def, cur}) w.U32(ToRawItem(itemType, v));
  return w.Take();
}

std::vector<uint8_t> EncodeEnumeration(uint16_t itemType, const std::vector<double>& items,
                                       uint32_t currentIndex, uint32_t defaultIndex) {
  Writer w;
  w.U16(itemType);
  w.U32(static_cast<uint32_t>(items.size()));
  w.U32(currentIndex);
  w.U32(defaultIndex);
  // Items follow at their own size, e.g. 2 bytes each for UINT16.
  for (double v : items) w.Put(ToRawItem(itemType, v), ItemSize(itemType));
  return w.Take();
}

std::vector<uint8_t> EncodeArray(uint16_t itemType, const std::vector<double>& items) {
  Writer w;
  w.U16(itemType);
  w.U32(static_cast<uint32_t>(items.size()));
  for (double v : items) w.Put(ToRawItem(itemType, v), ItemSize(itemType));
  return w.Take();
}

std::optional<SetRequest> DecodeSetRequest(uint16_t conType, const uint8_t* data, size_t size) {
  if (data == nullptr || size < 2) return std::nullopt;
  SetRequest r;
  r.itemType = static_cast<uint16_t>(ReadLE(data, 2));
  const size_t itemSize = ItemSize(r.itemType);
  if (itemSize == 0) return std::nullopt;
  if (conType == TWON_ONEVALUE) {
    if (size < sizeof(TW_ONEVALUE)) return std::nullopt;
    // One-value items are read as 4 bytes whatever their type.
    r.raw = ReadLE(data + 2, 4);
    return r;
  }
  if (conType == TWON_ENUMERATION) {
    if (size < kEnumerationHeader) return std::nullopt;
    const uint32_t count = ReadLE(data + 2, 4);
    const uint32_t current = ReadLE(data + 6, 4);
    // Only the current item is read; it must be inside both the stated count and the bytes given.
    if (current >= count) return std::nullopt;
    const size_t room = (size - kEnumerationHeader) / itemSize;
    if (current >= room) return std::nullopt;
    r.raw = ReadLE(data + kEnumerationHeader + current * itemSize, itemSize);
    return r;
  }
  return std::nullopt;
}

double ValueInType(uint16_t capType, const SetRequest& request) {
  const bool capInteger = capType != TWTY_FIX32;
  if (request.itemType == TWTY_FIX32) {
    const double v = FromRawItem(TWTY_FIX32, request.raw);
    // A FIX32 sent to an integer capability is rounded: 2.5 becomes 3.
    return capInteger ? std::round(v) : v;
  }
  if (capInteger) {
    // Integer bits at the capability's own width and sign.
    const size_t sent = ItemSize(request.itemType);
    const size_t own = ItemSize(capType);
    // A narrower sent type is widened through its value, so INT8 -1 stays -1 for an INT16
    // capability; a wider one is cut to the capability's width, so UINT32 0x10005 reads as 5 for
    // UINT16.
    const uint32_t raw =
        sent < own ? static_cast<uint32_t>(static_cast<int64_t>(FromRawItem(request.itemType, request.raw)))
                   : request.raw;
    return FromRawItem(capType, raw);
  }
  return FromRawItem(request.itemType, request.raw);
}

}  // namespace vscan
