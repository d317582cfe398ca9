// Capability containers, the capability set and the state table.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "outside/virtualscanner/capabilities.h"
#include "outside/virtualscanner/capability.h"
#include "outside/virtualscanner/state_table.h"
#include "scanner/twain.h"

namespace vscan {
namespace {

using namespace twain;

// Reads n bytes (at most 4) starting at offset at as a little-endian number; at() throws if the
// range runs past the buffer. Bytes 9C FF 00 00 give 0xFF9C.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(b.at(at + i)) << (8 * i);
  return v;
}

// Wraps a (section, key) to value map as a ProfileLookup; the lambda keeps its own copy of the
// map, and a missing pair gives nullopt.
ProfileLookup Profile(std::map<std::pair<std::string, std::string>, std::string> entries) {
  return [entries](const std::string& s, const std::string& k) -> std::optional<std::string> {
    auto it = entries.find({s, k});
    if (it == entries.end()) return std::nullopt;
    return it->second;
  };
}

TEST(Items, ValuesBecomeTheBitsOfTheirTypeAndBack) {
  struct Case {
    uint16_t type;
    double value;
    uint32_t raw;
  };
  // FIX32 keeps the signed whole part in the low 16 bits and the fraction in the high 16:
  // 0x8000FFFE is whole -2 plus 0x8000/65536 = 0.5, so -1.5. 16-bit types are not sign-extended
  // (-1 is 0xFFFF), and the way back may be off by one fraction step.
  const Case cases[] = {
      {TWTY_INT16, -1, 0xFFFF},       {TWTY_UINT16, 65535, 0xFFFF}, {TWTY_BOOL, 1, 1},
      {TWTY_INT32, -2, 0xFFFFFFFE},   {TWTY_UINT8, 200, 200},       {TWTY_FIX32, 1.5, 0x80000001},
      {TWTY_FIX32, -1.5, 0x8000FFFE}, {TWTY_FIX32, -1, 0x0000FFFF}, {TWTY_FIX32, 100 / 2.54, 0x5EBD0027},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.raw, ToRawItem(c.type, c.value));
    EXPECT_NEAR(c.value, FromRawItem(c.type, c.raw), 1.0 / 65536);
  }
}

TEST(Containers, LayoutsArePackedAsTheProtocolLaysThemOut) {
  // TW_ONEVALUE is the 2-byte item type followed directly by a 4-byte item, with no padding
  // between them.
  const auto one = EncodeOneValue(TWTY_FIX32, -12);
  ASSERT_EQ(sizeof(TW_ONEVALUE), one.size());
  EXPECT_EQ(TWTY_FIX32, Le(one, 0, 2));
  EXPECT_EQ(static_cast<uint16_t>(-12), Le(one, 2, 2));  // whole low, fraction 0
  EXPECT_EQ(0u, Le(one, 4, 2));

  // TW_RANGE's five 4-byte fields follow the type at offsets 2, 6, 10, 14 and 18, the last holding
  // 20 here.
  const auto range = EncodeRange(TWTY_INT16, -100, 100, 5, 0, 20);
  ASSERT_EQ(sizeof(TW_RANGE), range.size());
  EXPECT_EQ(0xFF9Cu, Le(range, 2, 4));  // -100 in 16 bits, upper half zero
  EXPECT_EQ(20u, Le(range, 18, 4));

  // The count sits at 2, the current index at 6 and the default at 10; items are packed at their
  // type's own size, 2 bytes for UINT16, so after the 14-byte header the third item, 2, is at
  // offset 18.
  const auto en = EncodeEnumeration(TWTY_UINT16, {0, 1, 2}, 2, 0);
  ASSERT_EQ(kEnumerationHeader + 3 * 2, en.size());
  EXPECT_EQ(3u, Le(en, 2, 4));
  EXPECT_EQ(2u, Le(en, 6, 4));
  EXPECT_EQ(0u, Le(en, 10, 4));
  EXPECT_EQ(2u, Le(en, 18, 2));

  // Array items follow a 6-byte header, 4 bytes each for FIX32; offset 10 is the whole part of the
  // second item, 150.
  const auto arr = EncodeArray(TWTY_FIX32, {75, 150});
  ASSERT_EQ(kArrayHeader + 2 * 4, arr.size());
  EXPECT_EQ(150u, Le(arr, 10, 2));
}

TEST(Containers, SetRequestsAreReadOnlyWithinTheirBlock) {
  const auto one = EncodeOneValue(TWTY_UINT16, 7);
  // A decoded request carries the item's raw bits; a block one byte short of a whole TW_ONEVALUE
  // is refused.
  auto got = DecodeSetRequest(TWON_ONEVALUE, one.data(), one.size());
  ASSERT_TRUE(got);
  EXPECT_EQ(7u, got->raw);
  EXPECT_FALSE(DecodeSetRequest(TWON_ONEVALUE, one.data(), one.size() - 1));

  const auto en = EncodeEnumeration(TWTY_UINT16, {10, 20, 30}, 1, 0);
  got = DecodeSetRequest(TWON_ENUMERATION, en.data(), en.size());
  ASSERT_TRUE(got);
  // Current index 1 picks the second item, 20.
  EXPECT_EQ(20u, got->raw);

  // The current index past the items, or items past the block.
  EXPECT_FALSE(DecodeSetRequest(TWON_ENUMERATION, en.data(), en.size() - 4));
  // Index 3 equals the count of 3, one past the last item.
  auto past = EncodeEnumeration(TWTY_UINT16, {10, 20, 30}, 3, 0);
  EXPECT_FALSE(DecodeSetRequest(TWON_ENUMERATION, past.data(), past.size()));
  auto lying = EncodeEnumeration(TWTY_UINT16, {10}, 0, 0);
  // Writing single bytes works because both values fit the low byte of their little-endian fields.
  lying[2] = 200;  // claims 200 items
  lying[6] = 150;  // current index 150
  // The index 150 is below the claimed count of 200, but 200 two-byte items reach far past the end
  // of the block.
  EXPECT_FALSE(DecodeSetRequest(TWON_ENUMERATION, lying.data(), lying.size()));

  auto unknown = EncodeOneValue(TWTY_UINT16, 1);
  // An unknown item type is refused, and so are bytes too short for the named container and a null
  // block.
  unknown[0] = 42;
  EXPECT_FALSE(DecodeSetRequest(TWON_ONEVALUE, unknown.data(), unknown.size()));
  EXPECT_FALSE(DecodeSetRequest(TWON_RANGE, one.data(), one.size()));
  EXPECT_FALSE(DecodeSetRequest(TWON_ONEVALUE, nullptr, 0));
}

TEST(Containers, SentValuesAreTakenInTheCapabilitysType) {
  struct Case {
    const char* what;
    uint16_t capType;
    uint16_t sentType;
    uint32_t raw;
    double value;
  };
  // The raw bits are read in the capability's type, not the sender's: 0xFFFF sent to an INT16
  // capability is -1, and 0xFFF4 read as INT16 is -12 before it becomes FIX32.
  const Case cases[] = {
      {"-1 sent as unsigned 16 bits to a signed capability", TWTY_INT16, TWTY_UINT16, 0xFFFF, -1},
      {"-1 sent as a 32-bit item of a 16-bit type", TWTY_INT16, TWTY_INT16, 0xFFFFFFFF, -1},
      {"a small signed type widened", TWTY_INT16, TWTY_INT8, 0xFF, -1},
      {"an integer to a FIX32 capability", TWTY_FIX32, TWTY_UINT16, 300, 300},
      {"a signed integer to a FIX32 capability", TWTY_FIX32, TWTY_INT16, 0xFFF4, -12},
      {"a FIX32 to an integer capability, rounded", TWTY_UINT16, TWTY_FIX32, Fix32Bits(2.0), 2},
      {"FIX32 to FIX32", TWTY_FIX32, TWTY_FIX32, Fix32Bits(-0.25), -0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(c.value, ValueInType(c.capType, SetRequest{c.sentType, c.raw}));
  }
}

TEST(Domains, ListsMatchWithinFix32PrecisionAndRangesClamp) {
  // List matching allows for FIX32's step of 1/65536: 100.00001 is within it, 101 is not, and NaN
  // matches nothing.
  const Domain list = Domain::List({75, 100, 150});
  EXPECT_EQ(100, list.Match(100.00001));
  EXPECT_FALSE(list.Match(101));
  EXPECT_FALSE(list.Match(NAN));
  // A value just below the minimum matches -1000, but 1000.5 above the maximum is refused, not
  // clamped.
  const Domain range = Domain::Range(-1000, 1000, 1);
  EXPECT_EQ(-1000, range.Match(-1000 - 1e-6));
  EXPECT_FALSE(range.Match(1000.5));
  // AsList takes a limit: 0 to 20 by 5 gives 0, 5, 10, 15, 20, five values; -1000 to 1000 by 1 has
  // 2001, over 1000, so it gives no list.
  EXPECT_EQ(5u, Domain::Range(0, 20, 5).AsList(100)->size());
  EXPECT_FALSE(range.AsList(1000));
}

TEST(Capabilities, UnitsRescaleResolutionsAndSizes) {
  CapabilitySet caps(DeviceConfig{}, Profile({}));
  auto set = [&](uint16_t cap, uint16_t type, double v) {
    const auto bytes = EncodeOneValue(type, v);
    return caps.Handle(MSG_SET, cap, TWON_ONEVALUE, bytes.data(), bytes.size());
  };
  // Once the units are centimetres, resolutions are reported per centimetre: the first enumeration
  // item, 75 dots per inch, reads as 75/2.54, about 29.53.
  ASSERT_EQ(TWRC_SUCCESS, set(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS).rc);
  const auto res = caps.Handle(MSG_GET, ICAP_XRESOLUTION, 0, nullptr, 0);
  ASSERT_EQ(TWON_ENUMERATION, res.conType);
  EXPECT_NEAR(75 / 2.54, FromRawItem(TWTY_FIX32, Le(res.container, kEnumerationHeader, 4)), 1e-4);
  ASSERT_EQ(TWRC_SUCCESS, set(ICAP_XRESOLUTION, TWTY_FIX32, 600 / 2.54).rc);
  EXPECT_DOUBLE_EQ(600, caps.Current(ICAP_XRESOLUTION));  // kept in dots per inch
  // 600 per centimetre would be 1524 dots per inch, a value the resolution domain does not hold.
  EXPECT_EQ(TWCC_BADVALUE, set(ICAP_XRESOLUTION, TWTY_FIX32, 600).cc);
}

TEST(Capabilities, ProfileValuesOutsideTheDomainAreIgnored) {
  // 123 is not in the resolution domain, so the current value stays 100; "1,x,3" does not parse as
  // a list; pixel type 2, TWAIN's RGB, is valid.
  CapabilitySet caps(DeviceConfig{}, Profile({{{"ICAP_XRESOLUTION", "Default"}, "123"},
                                              {{"ICAP_CONTRAST", "Container"}, "Enumeration"},
                                              {{"ICAP_BRIGHTNESS", "Values"}, "1,x,3"},
                                              {{"ICAP_PIXELTYPE", "Current"}, "2"}}));
  EXPECT_EQ(100, caps.Current(ICAP_XRESOLUTION));
  // A range of 2001 steps is too long for an enumeration: it stays a range.
  EXPECT_EQ(TWON_RANGE, caps.Handle(MSG_GET, ICAP_CONTRAST, 0, nullptr, 0).conType);
  EXPECT_EQ(TWON_RANGE, caps.Handle(MSG_GET, ICAP_BRIGHTNESS, 0, nullptr, 0).conType);
  EXPECT_EQ(24, caps.Current(ICAP_BITDEPTH));  // follows the current pixel type
}

TEST(Capabilities, ReadOnlyFeederCanDifferFromItsDefault) {
  DeviceConfig feeder;
  feeder.feeder = true;
  // ReadOnly makes MSG_SET fail, yet the profile's current and default values are both kept, 0 and
  // 1.
  CapabilitySet caps(feeder, Profile({{{"CAP_FEEDERENABLED", "ReadOnly"}, "1"},
                                      {{"CAP_FEEDERENABLED", "Current"}, "0"},
                                      {{"CAP_FEEDERENABLED", "Default"}, "1"}}));
  const auto on = EncodeOneValue(TWTY_BOOL, 1);
  EXPECT_EQ(TWCC_CAPBADOPERATION, caps.Handle(MSG_SET, CAP_FEEDERENABLED, TWON_ONEVALUE, on.data(), on.size()).cc);
  const auto current = caps.Handle(MSG_GETCURRENT, CAP_FEEDERENABLED, 0, nullptr, 0);
  const auto byDefault = caps.Handle(MSG_GETDEFAULT, CAP_FEEDERENABLED, 0, nullptr, 0);
  // The item of the returned TW_ONEVALUE starts at offset 2, right after its type.
  EXPECT_EQ(0u, Le(current.container, 2, 4));
  EXPECT_EQ(1u, Le(byDefault.container, 2, 4));
}

TEST(StateTable, EachTripletHasItsStates) {
  struct Case {
    uint32_t dg;
    uint16_t dat, msg;
    DsState state;
    bool strict;
    TripletCheck expected;
  };
  // The strict flag narrows some states: MSG_DISABLEDS in TransferReady and MSG_CLOSEDS in Enabled
  // pass only when it is off. Triplets the table does not hold, such as DAT 0x0103 or
  // MSG_USERSELECT, give Unknown instead of WrongState.
  const Case cases[] = {
      {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, DsState::Closed, false, TripletCheck::Allowed},
      {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, DsState::Open, false, TripletCheck::WrongState},
      {DG_CONTROL, DAT_CAPABILITY, MSG_SET, DsState::Open, false, TripletCheck::Allowed},
      {DG_CONTROL, DAT_CAPABILITY, MSG_SET, DsState::Enabled, false, TripletCheck::WrongState},
      {DG_CONTROL, DAT_CAPABILITY, MSG_GET, DsState::Transferring, false, TripletCheck::Allowed},
      {DG_CONTROL, DAT_CAPABILITY, MSG_GET, DsState::Closed, false, TripletCheck::WrongState},
      {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, DsState::TransferReady, false, TripletCheck::Allowed},
      {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, DsState::Transferring, false, TripletCheck::WrongState},
      {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, DsState::Transferring, false, TripletCheck::Allowed},
      {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, DsState::Enabled, false, TripletCheck::WrongState},
      {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, DsState::TransferReady, false, TripletCheck::Allowed},
      {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, DsState::TransferReady, true, TripletCheck::WrongState},
      {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, DsState::Transferring, false, TripletCheck::WrongState},
      {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, DsState::Transferring, false, TripletCheck::Allowed},
      {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, DsState::Enabled, true, TripletCheck::WrongState},
      {DG_IMAGE, 0x0103, MSG_GET, DsState::TransferReady, false, TripletCheck::Unknown},
      {DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, DsState::Open, false, TripletCheck::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dat << "/" << c.msg << " in " << static_cast<int>(c.state));
    EXPECT_EQ(c.expected, CheckTriplet(c.dg, c.dat, c.msg, c.state, c.strict));
  }
}

}  // namespace
}  // namespace vscan
