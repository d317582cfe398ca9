// Capability containers and FIX32 values as the library reads and writes
// them, on byte fixtures shaped like the blocks a source hands over.
#include "scanner/capability_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scanner/twain.h"

namespace tolk {
namespace {

using namespace twain;

// Little-endian block builder.
struct Block {
  std::vector<uint8_t> bytes;
  // Writes the low byte first, matching the little-endian blocks that the readers parse.
  Block& u16(uint16_t v) {
    bytes.push_back(v & 0xFF);
    bytes.push_back(v >> 8);
    return *this;
  }
  // Writes four bytes, least significant first.
  Block& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back((v >> (8 * i)) & 0xFF);
    return *this;
  }
  // Stores a FIX32 the way a container field holds it, with the whole part in the low half and the
  // fraction in the high half.
  Block& fix(float x) { return u32(twain::Fix32ToItem(FloatToFix32(x))); }
};

// Builds a 6-byte block: a 2-byte item type, then one 32-bit item.
Block OneValue(uint16_t type, uint32_t item) { return Block().u16(type).u32(item); }
// Builds a 22-byte block: the type, then min, max, step, default and current at 4 bytes each.
Block Range(uint16_t type, uint32_t min, uint32_t max, uint32_t step, uint32_t def, uint32_t cur) {
  return Block().u16(type).u32(min).u32(max).u32(step).u32(def).u32(cur);
}
// Builds a 14-byte header (type, count, current index, default index) followed by 2-byte items.
// When declared is passed, the header claims that many items whatever is stored; ~0u means the
// header uses the real number of items.
Block Enumeration16(std::vector<uint16_t> items, uint32_t current, uint32_t def, uint32_t declared = ~0u) {
  Block b;
  b.u16(TWTY_UINT16).u32(declared == ~0u ? items.size() : declared).u32(current).u32(def);
  for (uint16_t v : items) b.u16(v);
  return b;
}

// Negative values keep a whole part rounded down plus a positive fraction: -1.5 gives whole -2
// with 0x8000, and -0.25 gives -1 with 0xC000. Each value must survive a round trip both through
// float and through a container item.
TEST(Fix32, ConvertsBothWaysRoundingHalfAwayFromZero) {
  struct Case {
    float x;
    int16_t whole;
    uint16_t frac;
  } cases[] = {
      {1.5f, 1, 0x8000},  {-1.0f, -1, 0},     {-1.5f, -2, 0x8000}, {0.0f, 0, 0},
      {-12.0f, -12, 0},   {300.0f, 300, 0},   {8.5f, 8, 0x8000},   {-0.25f, -1, 0xC000},
  };
  for (const Case& c : cases) {
    const TW_FIX32 f = FloatToFix32(c.x);
    EXPECT_EQ(f.Whole, c.whole) << c.x;
    EXPECT_EQ(f.Frac, c.frac) << c.x;
    EXPECT_FLOAT_EQ(Fix32ToFloat(f), c.x);
    EXPECT_FLOAT_EQ(Fix32ToFloat(twain::ItemToFix32(twain::Fix32ToItem(f))), c.x);
  }
  // Values beyond what a FIX32 holds stay at its ends.
  EXPECT_EQ(FloatToFix32(1e9f).Whole, 32767);
  // Values beyond the FIX32 range clamp to 32767 and -32768, and NaN gives 0.
  EXPECT_EQ(FloatToFix32(-1e9f).Whole, -32768);
  EXPECT_EQ(FloatToFix32(std::nanf("")).Whole, 0);
  // Whole in the low half of a container field, fraction in the high half.
  EXPECT_EQ(twain::Fix32ToItem(FloatToFix32(1.5f)), 0x80000001u);
}

// Only the low 16 bits count for the 16-bit types: 0xFFF4 is -12 as INT16, and the high half is
// ignored for UINT16. For FIX32, 0x80000008 is whole 8 plus half, which is 8.5.
TEST(ReadOneValue, ReadsEachItemTypeAtItsWidthAndSign) {
  struct Case {
    uint16_t type;
    uint32_t item;
    float expected;
  } cases[] = {
      {TWTY_INT16, 0x0000FFF4, -12.0f},  // a negative contrast
      {TWTY_UINT16, 0xFFFFFFF4, 65524.0f},
      {TWTY_INT32, 0xFFFFFC18, -1000.0f},
      {TWTY_UINT32, 3000000000u, 3000000000.0f},
      {TWTY_BOOL, 1, 1.0f},
      {TWTY_FIX32, 0x80000008, 8.5f},
  };
  for (const Case& c : cases) {
    TCapabilityValues v;
    const Block b = OneValue(c.type, c.item);
    ReadOneValue(b.bytes.data(), b.bytes.size(), v);
    EXPECT_EQ(v.count, 1) << c.type;
    EXPECT_FLOAT_EQ(v.values[0], c.expected) << c.type;
  }
}

// An unknown type, a 5-byte block one byte short of 6, and a null block all leave the count at 0.
TEST(ReadOneValue, ReadsNothingFromUnknownTypesOrShortBlocks) {
  TCapabilityValues v;
  const Block str = OneValue(TWTY_STR32, 7);
  ReadOneValue(str.bytes.data(), str.bytes.size(), v);
  EXPECT_EQ(v.count, 0);
  const Block ok = OneValue(TWTY_UINT16, 7);
  ReadOneValue(ok.bytes.data(), 5, v);  // one byte short
  EXPECT_EQ(v.count, 0);
  ReadOneValue(nullptr, 6, v);
  EXPECT_EQ(v.count, 0);
}

// The FIX32 step 0.5 is truncated to 0. An INT16 min of 0xFF9C reads as -100. A 21-byte block, one
// short of 22, reads nothing.
TEST(ReadRange, GivesMinMaxStepAndTruncatesAFix32Step) {
  TCapabilityValues v;
  const Block fix = Block().u16(TWTY_FIX32).fix(-1000).fix(1000).fix(0.5f).fix(0).fix(0);
  ReadRange(fix.bytes.data(), fix.bytes.size(), v);
  EXPECT_EQ(v.count, 3);
  EXPECT_FLOAT_EQ(v.values[0], -1000);
  EXPECT_FLOAT_EQ(v.values[1], 1000);
  EXPECT_FLOAT_EQ(v.values[2], 0);

  TCapabilityValues w;
  const Block i16 = Range(TWTY_INT16, 0xFF9C, 100, 1, 0, 0);
  ReadRange(i16.bytes.data(), i16.bytes.size(), w);
  EXPECT_FLOAT_EQ(w.values[0], -100);

  TCapabilityValues none;
  ReadRange(i16.bytes.data(), 21, none);
  EXPECT_EQ(none.count, 0);
}

// The count is the last index read, not the number of items declared in the header. Three items
// give 2. A header claiming ten items while the block holds three still gives 2. Cutting one byte
// leaves two whole items and gives 1. A block with only the header gives 0.
TEST(ReadLists, CountIsTheLastIndexAndNoItemIsReadPastTheBlock) {
  struct Case {
    const char* what;
    Block block;
    size_t cut;  // bytes taken off the end
    int32_t count;
    float last;
  } cases[] = {
      {"three items", Enumeration16({0, 1, 2}, 0, 0), 0, 2, 2},
      {"declares ten, holds three", Enumeration16({5, 6, 7}, 0, 0, 10), 0, 2, 7},
      {"last item cut in half", Enumeration16({5, 6, 7}, 0, 0), 1, 1, 6},
      {"header only", Enumeration16({}, 0, 0), 0, 0, 0},
  };
  for (const Case& c : cases) {
    TCapabilityValues v;
    ReadEnumeration(c.block.bytes.data(), c.block.bytes.size() - c.cut, v);
    EXPECT_EQ(v.count, c.count) << c.what;
    EXPECT_FLOAT_EQ(v.values[v.count], c.last) << c.what;
  }
}

// From 300 items, 255 are taken, at indexes 0 through 254. An array of STR32 items is skipped. A
// two-item FIX32 array gives count 1, with 300 at index 1.
TEST(ReadLists, TakesAtMost255ItemsAndSkipsOtherItemTypes) {
  std::vector<uint16_t> many(300);
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint16_t>(i);
  const Block big = Enumeration16(many, 0, 0);
  TCapabilityValues v;
  ReadEnumeration(big.bytes.data(), big.bytes.size(), v);
  EXPECT_EQ(v.count, 254);
  EXPECT_FLOAT_EQ(v.values[254], 254);

  Block strings;
  strings.u16(TWTY_STR32).u32(2);
  strings.bytes.resize(strings.bytes.size() + 68, 'x');
  TCapabilityValues s;
  ReadArray(strings.bytes.data(), strings.bytes.size(), s);
  EXPECT_EQ(s.count, 0);

  Block fixes;
  fixes.u16(TWTY_FIX32).u32(2).fix(75).fix(300);
  TCapabilityValues f;
  ReadArray(fixes.bytes.data(), fixes.bytes.size(), f);
  EXPECT_EQ(f.count, 1);
  EXPECT_FLOAT_EQ(f.values[1], 300);
}

// Container type 9 is unknown, so the reader returns the substitute: count 3, with -100, 100, 0
// and 1 at indexes 0 to 3.
TEST(ReadContainer, AnUnknownContainerTypeGivesTheSubstitute) {
  const TCapabilityValues v = ReadContainer(9, nullptr, 0);
  EXPECT_EQ(v.count, 3);
  EXPECT_FLOAT_EQ(v.values[0], -100);
  EXPECT_FLOAT_EQ(v.values[1], 100);
  EXPECT_FLOAT_EQ(v.values[2], 0);
  EXPECT_FLOAT_EQ(v.values[3], 1);
}

// An enumeration's current and default values are items picked by the stored index: 2 picks 150
// and 1 picks 100. Index 3 in a three-item list finds nothing. An array gives its first item, an
// empty array gives nothing, and container type 42 gives nothing.
TEST(ReadSingleValue, LooksAtTheContainerTypeItGot) {
  const Block one = OneValue(TWTY_INT16, 0xFFF4);
  const Block range = Range(TWTY_INT32, 0, 255, 1, 128, 200);
  const Block list = Enumeration16({75, 100, 150}, 2, 1);
  const Block badIndex = Enumeration16({75, 100, 150}, 3, 7);
  const Block array = Block().u16(TWTY_UINT16).u32(2).u16(9).u16(8);
  const Block emptyArray = Block().u16(TWTY_UINT16).u32(0);
  struct Case {
    const char* what;
    uint16_t conType;
    const Block* block;
    ValueKind kind;
    bool found;
    float value;
  } cases[] = {
      {"one value", TWON_ONEVALUE, &one, ValueKind::Current, true, -12},
      {"range current", TWON_RANGE, &range, ValueKind::Current, true, 200},
      {"range default", TWON_RANGE, &range, ValueKind::Default, true, 128},
      {"enumeration current", TWON_ENUMERATION, &list, ValueKind::Current, true, 150},
      {"enumeration default", TWON_ENUMERATION, &list, ValueKind::Default, true, 100},
      {"index past the list", TWON_ENUMERATION, &badIndex, ValueKind::Current, false, 0},
      {"array", TWON_ARRAY, &array, ValueKind::Current, true, 9},
      {"empty array", TWON_ARRAY, &emptyArray, ValueKind::Current, false, 0},
      {"unknown container", 42, &one, ValueKind::Current, false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<float> v =
        ReadSingleValue(c.conType, c.block->bytes.data(), c.block->bytes.size(), c.kind);
    ASSERT_EQ(v.has_value(), c.found) << c.what;
    if (c.found) {
      EXPECT_FLOAT_EQ(*v, c.value) << c.what;
    }
  }
}

// INT16 -12 is sign-extended to 0xFFFFFFF4. UINT16 keeps only the low 16 bits of 70000. UINT32
// truncates 300.7 to 300. Each result keeps the item type it was given. Byte-sized, frame, string
// and unknown types get no item at all.
TEST(MakeOneValue, KeepsTheSourcesItemTypeAndRefusesTypesItCannotWrite) {
  struct Case {
    uint16_t type;
    float value;
    uint32_t item;
  } cases[] = {
      {TWTY_INT16, -12, 0xFFFFFFF4},  // stays signed
      {TWTY_UINT16, 70000, 70000 & 0xFFFF},
      {TWTY_INT32, -1000, static_cast<uint32_t>(-1000)},
      {TWTY_UINT32, 300.7f, 300},
      {TWTY_BOOL, 1, 1},
      {TWTY_FIX32, -12, twain::Fix32ToItem(TW_FIX32{-12, 0})},
  };
  for (const Case& c : cases) {
    const std::optional<OneValueItem> v = MakeOneValue(c.type, c.value);
    ASSERT_TRUE(v) << c.type;
    EXPECT_EQ(v->itemType, c.type);
    EXPECT_EQ(v->item, c.item) << c.type;
  }
  for (uint16_t type : {TWTY_INT8, TWTY_UINT8, TWTY_FRAME, TWTY_STR32, uint16_t{99}})
    EXPECT_FALSE(MakeOneValue(type, 1)) << type;
}

// Results clamp to the int32 range, and NaN gives 0.
TEST(TruncateToInt, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(TruncateToInt(-2.9), -2);
  EXPECT_EQ(TruncateToInt(4e9), INT32_MAX);
  EXPECT_EQ(TruncateToInt(-4e9), INT32_MIN);
  EXPECT_EQ(TruncateToInt(std::nan("")), 0);
}

}  // namespace
}  // namespace tolk
