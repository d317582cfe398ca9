// Capability values as the library sees them: one record of up to 255
// floats read from any of the four TWAIN containers, FIX32 conversions, and
// the readers that take a container apart. Every reader works on a plain
// byte block with its size, so a container shorter than it claims is never
// read past. No Windows header needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "scanner/twain.h"

namespace tolk {

constexpr int kMaxCapabilityValues = 255;

// One report entry. For a list (array or enumeration) `count` is the index
// of its last item; for a range 3 (minimum, maximum, step); for a one value
// 1; 0 when nothing was read.
struct TCapabilityValues {
  int32_t count = 0;
  float values[kMaxCapabilityValues] = {};
};

// Stands in for a capability that cannot be read: -100, 100, 0, 1.
TCapabilityValues SubstituteValues();

// FIX32 values of the library: x * 65536 rounded half away from zero (x
// kept inside what a FIX32 holds), and back. A FIX32 travels in a
// container's 32-bit field as twain::Fix32ToItem lays it out.
twain::TW_FIX32 FloatToFix32(float x);
float Fix32ToFloat(twain::TW_FIX32 f);

// Truncation toward zero that saturates instead of overflowing.
int32_t TruncateToInt(double x);

// Item types the readers take: the integer types and FIX32.
bool IsNumericItemType(uint16_t itemType);

// Readers of a container block. Each sets `out` only from what the block
// holds; a block too short for its header reads nothing.
void ReadOneValue(const uint8_t* block, size_t size, TCapabilityValues& out);
void ReadRange(const uint8_t* block, size_t size, TCapabilityValues& out);
void ReadEnumeration(const uint8_t* block, size_t size, TCapabilityValues& out);
void ReadArray(const uint8_t* block, size_t size, TCapabilityValues& out);
// Reads a container of the given type; an unknown type yields the
// substitute record.
TCapabilityValues ReadContainer(uint16_t conType, const uint8_t* block, size_t size);

// The single value a MSG_GETCURRENT or MSG_GETDEFAULT answer stands for,
// looked up by the container type: a one value's item, a range's current or
// default value, an enumeration's current or default item, an array's
// first item. Nothing when the block holds no readable value.
enum class ValueKind { Current, Default };
std::optional<float> ReadSingleValue(uint16_t conType, const uint8_t* block, size_t size,
                                     ValueKind kind);

// The item type every container starts with; nothing when the block is
// too short.
std::optional<uint16_t> ContainerItemType(const uint8_t* block, size_t size);

// Builds the one value a set sends, keeping the item type the source uses.
// Nothing when the item type is one the library cannot write.
struct OneValueItem {
  uint16_t itemType;
  uint32_t item;
};
std::optional<OneValueItem> MakeOneValue(uint16_t sourceItemType, float value);

}  // namespace tolk
