// How one capability's values become keys of the capability report.
#include "scanner/capability_report.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "scanner/twain.h"

namespace tolk {
namespace {

using namespace twain;

// Keeps each write as one "section/key=value" string in call order, so a case can compare the
// whole sequence of writes against one list, order included.
struct RecordingSink : ProfileSink {
  std::vector<std::string> lines;
  void Write(const char* section, const char* key, const std::string& value) override {
    lines.push_back(std::string(section) + "/" + key + "=" + value);
  }
};

// Sets count exactly as given and does not derive it from the list. A case can therefore state a
// count that differs from the number of values: Values(5, ...) below holds six items, because for
// lists the count is the last index.
TCapabilityValues Values(int32_t count, std::initializer_list<float> values) {
  TCapabilityValues v;
  v.count = count;
  int i = 0;
  for (float x : values) v.values[i++] = x;
  return v;
}

// Feeds the rule a fixed default, with nullopt standing for a default that cannot be read. When
// probed is given, it stores the maximum that the rule asks about, and it answers that maximum
// with acceptsMax.
RangeProbe WithDefault(std::optional<float> d, bool acceptsMax = true, int32_t* probed = nullptr) {
  RangeProbe p;
  p.readDefault = [d] { return d; };
  p.acceptsMax = [acceptsMax, probed](int32_t max) {
    if (probed) *probed = max;
    return acceptsMax;
  };
  return p;
}

// A default equal to the maximum comes back as the middle: 0..255 gives 127 and -100..100 gives 0.
// A default 20 or less below the maximum comes back as the maximum: 90 on 0..100 gives 100. A
// count of 1 or 0 gives the flagged -100..100 substitute. A step of 0 becomes 1, and a reversed
// range with step -5 becomes 10..200 with step 5.
TEST(RangeRule, MinMaxStepAndDefaultFromRanges) {
  struct Case {
    const char* what;
    TCapabilityValues values;
    std::optional<float> def;
    RangeReport expected;
  } cases[] = {
      {"brightness -1000..1000 default 0", Values(3, {-1000, 1000, 1}), 0.0f, {-1000, 1000, 1, 0, false}},
      {"0..255 default at the top", Values(3, {0, 255, 1}), 255.0f, {0, 255, 1, 127, false}},
      {"0..100 default within 20 of the top", Values(3, {0, 100, 1}), 90.0f, {0, 100, 1, 100, false}},
      {"-100..100 default at the top", Values(3, {-100, 100, 1}), 100.0f, {-100, 100, 1, 0, false}},
      {"one value: substituted", Values(1, {5}), 0.0f, {-100, 100, 1, 0, true}},
      {"nothing read: substituted", Values(0, {}), std::nullopt, {-100, 100, 1, 0, true}},
      {"unreadable default counts as 0", Values(3, {-50, 300, 0}), std::nullopt, {-50, 300, 1, 0, false}},
      {"max below min swapped, step made positive", Values(3, {200, 10, -5}), 50.0f, {10, 200, 5, 50, false}},
      {"substitute record", Values(3, {-100, 100, 0, 1}), 3.0f, {-100, 100, 1, 3, false}},
  };
  // Checks every field on its own, so a failure names both the field and the case.
  for (const Case& c : cases) {
    const RangeReport r = ApplyRangeRule(c.values, WithDefault(c.def));
    EXPECT_EQ(r.min, c.expected.min) << c.what;
    EXPECT_EQ(r.max, c.expected.max) << c.what;
    EXPECT_EQ(r.step, c.expected.step) << c.what;
    EXPECT_EQ(r.defaultValue, c.expected.defaultValue) << c.what;
    EXPECT_EQ(r.substituted, c.expected.substituted) << c.what;
  }
}

// The step is the distance between the first two items (100 - 75 = 25), not the smallest gap in
// the list.
TEST(RangeRule, ListsOfSixOrMoreTakeSmallestLargestAndFirstDistance) {
  // Resolutions 75..600 as an enumeration: step from the first two items.
  const RangeReport r = ApplyRangeRule(Values(5, {75, 100, 150, 200, 300, 600}), WithDefault(100.0f));
  EXPECT_EQ(r.min, 75);
  EXPECT_EQ(r.max, 600);
  EXPECT_EQ(r.step, 25);
  EXPECT_EQ(r.defaultValue, 100);
}

// The list runs from -50 up to 0, so the rule asks the source whether it accepts 50, the mirror of
// the minimum. If the source accepts, 50 becomes the maximum; if it refuses, the maximum stays 0.
TEST(RangeRule, AListThatStopsAtZeroProbesTheMirroredMaximum) {
  int32_t probed = 0;
  const TCapabilityValues negative = Values(5, {-50, -40, -30, -20, -10, 0});
  const RangeReport taken = ApplyRangeRule(negative, WithDefault(-10.0f, true, &probed));
  EXPECT_EQ(probed, 50);
  EXPECT_EQ(taken.min, -50);
  EXPECT_EQ(taken.max, 50);
  EXPECT_EQ(taken.step, 10);
  EXPECT_EQ(taken.defaultValue, -10);

  const RangeReport refused = ApplyRangeRule(negative, WithDefault(-10.0f, false));
  EXPECT_EQ(refused.min, -50);
  EXPECT_EQ(refused.max, 0);
}

// Tries all 11 × 11 × 11 = 1331 combinations of minimum, maximum and default, each with step 0.
// Only the two invariants are checked, not the exact values.
TEST(RangeRule, MinNeverAboveMaxAndStepAtLeastOne) {
  const float samples[] = {-70000, -1000, -21, -1, 0, 1, 2, 19, 255, 9999, 70000};
  for (float a : samples)
    for (float b : samples)
      for (float d : samples) {
        const RangeReport r = ApplyRangeRule(Values(3, {a, b, 0}), WithDefault(d));
        EXPECT_LE(r.min, r.max);
        EXPECT_GE(r.step, 1);
      }
}

// Pixel types and units are keyed by the name at each value's position, and units stop after six
// names even though nine values are given. Count 0 for the flavour still writes one item. Physical
// sizes go to MISC with two decimals. Other capabilities use index keys with the value truncated
// toward zero, so -2.7 becomes -2. A one-value contrast is reported as a flagged substitute range.
TEST(CapabilitySection, WritesEachCapabilityKindAsTheReportHoldsIt) {
  struct Case {
    const char* what;
    uint16_t capability;
    TCapabilityValues values;
    std::vector<std::string> lines;
  } cases[] = {
      {"pixel types by position", ICAP_PIXELTYPE, Values(1, {0, 2}),
       {"ICAP_PIXELTYPE/BLACK AND WHITE=Yes", "ICAP_PIXELTYPE/GRAYSCALE=Yes"}},
      {"substituted pixel types: the first four names", ICAP_PIXELTYPE, SubstituteValues(),
       {"ICAP_PIXELTYPE/BLACK AND WHITE=Yes", "ICAP_PIXELTYPE/GRAYSCALE=Yes", "ICAP_PIXELTYPE/RGB COLOUR=Yes",
        "ICAP_PIXELTYPE/PALETTE=Yes"}},
      {"units stop at the six names", ICAP_UNITS, Values(8, {0, 1, 2, 3, 4, 5, 6, 7, 8}),
       {"ICAP_UNITS/INCHES=Yes", "ICAP_UNITS/CENTIMETERS=Yes", "ICAP_UNITS/PICAS=Yes", "ICAP_UNITS/POINTS=Yes",
        "ICAP_UNITS/TWIPS=Yes", "ICAP_UNITS/PIXELS=Yes"}},
      {"one flavour", ICAP_PIXELFLAVOR, Values(0, {0}), {"ICAP_PIXELFLAVOR/TWPF_CHOCOLATE=Yes"}},
      {"both flavours", ICAP_PIXELFLAVOR, Values(1, {0, 1}),
       {"ICAP_PIXELFLAVOR/TWPF_CHOCOLATE=Yes", "ICAP_PIXELFLAVOR/TWPF_VANILLA=Yes"}},
      {"physical width", ICAP_PHYSICALWIDTH, Values(1, {8.5f}), {"MISC/ICAP_PHYSICALWIDTH=8.50"}},
      {"physical height", ICAP_PHYSICALHEIGHT, Values(1, {11.69f}), {"MISC/ICAP_PHYSICALHEIGHT=11.69"}},
      {"bit depths by index", ICAP_BITDEPTH, Values(2, {1, 8, 24}),
       {"ICAP_BITDEPTH/0=1", "ICAP_BITDEPTH/1=8", "ICAP_BITDEPTH/2=24"}},
      {"values truncated toward zero", ICAP_BITDEPTH, Values(1, {-2.7f, 8.9f}), {"ICAP_BITDEPTH/0=-2", "ICAP_BITDEPTH/1=8"}},
      {"unsupported feeder: index keys", CAP_FEEDERENABLED, SubstituteValues(),
       {"CAP_FEEDERENABLED/0=-100", "CAP_FEEDERENABLED/1=100", "CAP_FEEDERENABLED/2=0", "CAP_FEEDERENABLED/3=1"}},
      {"contrast as one value", ICAP_CONTRAST, Values(1, {0}),
       {"ICAP_CONTRAST/SubstitutedValues=True", "ICAP_CONTRAST/MinValue=-100", "ICAP_CONTRAST/MaxValue=100",
        "ICAP_CONTRAST/StepValue=1", "ICAP_CONTRAST/DefaultValue=0"}},
      {"unsupported brightness: substitute without the flag", ICAP_BRIGHTNESS, SubstituteValues(),
       {"ICAP_BRIGHTNESS/MinValue=-100", "ICAP_BRIGHTNESS/MaxValue=100", "ICAP_BRIGHTNESS/StepValue=1",
        "ICAP_BRIGHTNESS/DefaultValue=0"}},
      {"pixel flavour codes are not reported", ICAP_PIXELFLAVORCODES, Values(1, {0, 1}), {}},
  };
  // Each case gets a fresh sink and a default of 0, so no lines carry over from one case to the
  // next.
  for (const Case& c : cases) {
    RecordingSink sink;
    WriteCapabilitySection(sink, c.capability, c.values, WithDefault(0.0f));
    EXPECT_EQ(sink.lines, c.lines) << c.what;
  }
}

// Twelve of the reported capabilities have names and ICAP_PIXELFLAVORCODES has none. HexCode
// writes lowercase hex without leading zeros, as "102" shows.
TEST(CapabilityNames, NameTwelveOfTheThirteenReportedCapabilitiesAndTheirCodes) {
  int named = 0;
  for (uint16_t c : kReportedCapabilities)
    if (CapabilityName(c)) ++named;
  EXPECT_EQ(named, 12);
  EXPECT_EQ(CapabilityName(ICAP_PIXELFLAVORCODES), nullptr);
  EXPECT_EQ(HexCode(ICAP_BRIGHTNESS), "1101");
  EXPECT_EQ(HexCode(ICAP_BITDEPTH), "112b");
  EXPECT_EQ(HexCode(ICAP_UNITS), "102");
}

}  // namespace
}  // namespace tolk
