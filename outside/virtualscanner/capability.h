// One capability of the scanner: its item type, the values it allows (a
// list or a range), its default and current value, and how MSG_GET
// presents it. Containers are built and read here as plain bytes laid out
// as the protocol lays them out (packed to 2 bytes, little-endian), so the
// platform side only copies them into global memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vscan {

enum class Container { OneValue, Range, Enumeration, Array };

// The protocol's container code (TWON_...) of a container kind.
uint16_t ContainerCode(Container c);

// Values a capability allows: a list, or a range from min to max.
struct Domain {
  bool isList = true;
  std::vector<double> list;
  double min = 0, max = 0, step = 1;

  static Domain List(std::vector<double> values);
  static Domain Range(double min, double max, double step);
  // The allowed value nearest to v when v is allowed (list items match
  // within FIX32 precision), else nothing.
  std::optional<double> Match(double v) const;
  // The allowed value nearest to v: the closest list item, or v clamped to
  // the range and put on its nearest step.
  double Nearest(double v) const;
  // The values as a list: a list as it is, a range expanded step by step
  // when it has at most maxItems steps.
  std::optional<std::vector<double>> AsList(size_t maxItems) const;
  double Smallest() const;
  double Largest() const;
};

// Size in bytes of one item of an item type inside a list container; 0 for
// types the scanner does not use.
size_t ItemSize(uint16_t itemType);
// A value as the bits of one item of the given type (FIX32: whole in the
// low half, fraction in the high half), and back.
uint32_t ToRawItem(uint16_t itemType, double value);
double FromRawItem(uint16_t itemType, uint32_t raw);
// A FIX32 rounded to the nearest 1/65536 (negative values too), as its
// item bits and as its two halves.
uint32_t Fix32Bits(double value);
void SplitFix32(double value, int16_t& whole, uint16_t& frac);

// Container bytes.
std::vector<uint8_t> EncodeOneValue(uint16_t itemType, double value);
std::vector<uint8_t> EncodeRange(uint16_t itemType, double min, double max, double step,
                                 double def, double cur);
std::vector<uint8_t> EncodeEnumeration(uint16_t itemType, const std::vector<double>& items,
                                       uint32_t currentIndex, uint32_t defaultIndex);
std::vector<uint8_t> EncodeArray(uint16_t itemType, const std::vector<double>& items);

// What an application handed to MSG_SET, read from its container bytes.
struct SetRequest {
  uint16_t itemType = 0;
  uint32_t raw = 0;  // the chosen item's bits
};
// Reads a one value, or an enumeration's current item; nothing when the
// block is too short, the container kind is not one of the two, an
// enumeration's current index is past its items, or an item type is unknown.
std::optional<SetRequest> DecodeSetRequest(uint16_t conType, const uint8_t* data, size_t size);

// Reads a value sent in one type as a value of the capability's own type:
// integer bits are taken at the capability's width and sign (a 16-bit -1
// sent as 0xFFFF stays -1), FIX32 and integers convert into each other.
double ValueInType(uint16_t capType, const SetRequest& request);

struct Capability {
  uint16_t id = 0;
  uint16_t itemType = 0;
  Container container = Container::OneValue;
  Domain domain;
  double defaultValue = 0;
  double current = 0;
  bool supported = true;
  bool readOnly = false;
  bool nearest = false;  // a value not allowed is set to the nearest allowed one
};

}  // namespace vscan
