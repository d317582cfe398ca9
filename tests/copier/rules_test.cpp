// The copier's platform-free rules: profile integers, paper size slots, the
// fax search, the capability report and the natural size percent.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "copier/capsreport.h"
#include "copier/faxsearch.h"
#include "copier/papersizes.h"
#include "copier/sizepercent.h"
#include "copier/millimetres.h"
#include "tests/copier/fakeprofile.h"

namespace copier {
namespace {

using testing::FakeProfile;

TEST(ParseDecimal, AcceptsOnlyWholeDecimalNumbersWithin32Bits) {
  struct Case { const char* text; std::optional<int32_t> value; };
  // Only the text around the number may be blank: "1 2", a '$' prefix, a fraction or TRUE all
  // fail, and so does one past either 32-bit limit.
  const Case cases[] = {
      {"0", 0}, {"255", 255}, {"-100", -100}, {"+7", 7}, {"  42 ", 42},
      {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
      {"", std::nullopt}, {"-", std::nullopt}, {"12a", std::nullopt}, {"$FF", std::nullopt},
      {"1.5", std::nullopt}, {"TRUE", std::nullopt}, {"1 2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

struct PaperCase {
  const char* name;
  const char* file;
  std::vector<std::string> items;
  std::vector<int> slots;  // slot index of each item
  int defaultItem;
};

// Appended after each case's own text, so the [eng] section comes first. A case's own [Paper Size]
// keys merge with these, because the fake profile joins repeated sections.
const char kNames[] =
    "[Paper Name]\nA4=A4 paper\nA5=A5 paper\nA3=A3 paper\nLetter=US Letter\nLegal=US Legal\n"
    "[Paper Size]\nA4Width=210\nA4Height=297\nA5Width=148\nA5Height=210\nA3Width=297\n"
    "A3Height=420\nLetterWidth=216\nLetterHeight=279\nLegalWidth=216\nLegalHeight=356\n";

class PaperSizesTest : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PaperSizesTest, OffersValidSlotsAndMapsItemsToThem) {
  const PaperCase& c = GetParam();
  // Sizes are read from the "eng" section only.
  PaperSizes sizes = LoadPaperSizes(FakeProfile(std::string(c.file) + kNames), "eng");
  EXPECT_EQ(sizes.ItemNames(), c.items);
  EXPECT_EQ(sizes.offered, c.slots);
  EXPECT_EQ(sizes.DefaultItem(), c.defaultItem);
  // Each offered item must point into slots at its own slot index, not at its position in the
  // list. For example, with Size.3 missing, Letter's item 2 points to slot 3.
  for (size_t item = 0; item < c.slots.size(); ++item) {
    const PaperSizeSlot* slot = sizes.SlotOfItem(static_cast<int>(item));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, &sizes.slots[c.slots[item]]);
    EXPECT_GT(slot->widthMm, 0);
    EXPECT_GT(slot->heightMm, 0);
  }
  // One past the last item, and -1, both give no slot.
  EXPECT_EQ(sizes.SlotOfItem(static_cast<int>(c.slots.size())), nullptr);
  EXPECT_EQ(sizes.SlotOfItem(-1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PaperSizesTest,
    ::testing::Values(
        PaperCase{"AllFive",
                  "[eng]\nSize.1=A4\nSize.2=A5\nSize.3=A3\nSize.4=Letter\nSize.5=Legal\nDefaultSize=3\n",
                  {"A4 paper", "A5 paper", "A3 paper", "US Letter", "US Legal"}, {0, 1, 2, 3, 4}, 2},
        PaperCase{"TwoThenEmptyDefaultFirst", "[eng]\nSize.1=A4\nSize.2=A5\nSize.3=\nDefaultSize=1\n",
                  {"A4 paper", "A5 paper"}, {0, 1}, 0},
        PaperCase{"GapKeepsLaterSlotsOnTheirItems",
                  "[eng]\nSize.1=A4\nSize.2=A5\nSize.4=Letter\nDefaultSize=4\n",
                  {"A4 paper", "A5 paper", "US Letter"}, {0, 1, 3}, 2},
        PaperCase{"DefaultOnAGapTakesTheSlotBefore",
                  "[eng]\nSize.1=A4\nSize.2=A5\nSize.4=Letter\nDefaultSize=3\n",
                  {"A4 paper", "A5 paper", "US Letter"}, {0, 1, 3}, 1},
        PaperCase{"DefaultPastTheEndTakesTheLast", "[eng]\nSize.1=A4\nSize.2=A5\nDefaultSize=9\n",
                  {"A4 paper", "A5 paper"}, {0, 1}, 1},
        PaperCase{"DefaultBelowOneTakesTheFirst", "[eng]\nSize.1=A4\nSize.2=A5\nDefaultSize=0\n",
                  {"A4 paper", "A5 paper"}, {0, 1}, 0},
        PaperCase{"DefaultVeryNegative", "[eng]\nSize.1=A4\nSize.2=A5\nDefaultSize=-2147483648\n",
                  {"A4 paper", "A5 paper"}, {0, 1}, 0},
        PaperCase{"NoDefaultKeyMeansTwo", "[eng]\nSize.1=A4\nSize.2=A5\nSize.3=A3\n",
                  {"A4 paper", "A5 paper", "A3 paper"}, {0, 1, 2}, 1},
        PaperCase{"ZeroAndNegativeSizesAreRefused",
                  "[eng]\nSize.1=Bad1\nSize.2=A5\nSize.3=Bad2\nSize.4=Bad3\nDefaultSize=1\n"
                  "[Paper Size]\nBad1Width=0\nBad1Height=100\nBad2Width=100\nBad2Height=-5\n"
                  "Bad3Width=-1\nBad3Height=-1\n",
                  {"A5 paper"}, {1}, 0},
        PaperCase{"EmptyFirstIdStillOffersTheBuiltInSize", "[eng]\nSize.1=\nSize.2=A5\nDefaultSize=1\n",
                  {"A4", "A5 paper"}, {0, 1}, 0},
        PaperCase{"OtherLanguageSectionReadsTheDefaults", "[deu]\nSize.1=A5\n",
                  {"A4 paper"}, {0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaperSizes, MissingFileGivesOneA4SlotOfTheBuiltInSize) {
  PaperSizes sizes = LoadPaperSizes(FakeProfile(), "eng");
  ASSERT_EQ(sizes.offered, std::vector<int>{0});
  EXPECT_EQ(sizes.slots[0].id, "A4");
  EXPECT_EQ(sizes.slots[0].name, "A4");
  EXPECT_EQ(sizes.slots[0].widthMm, 210);
  // The built-in A4 is 296 mm high, one less than the 297 in kNames.
  EXPECT_EQ(sizes.slots[0].heightMm, 296);
  // defaultSizeIndex is 1-based, so 1 becomes item 0.
  EXPECT_EQ(sizes.defaultSizeIndex, 1);
  EXPECT_EQ(sizes.DefaultItem(), 0);
}

TEST(PaperSizes, NothingValidOffersNothing) {
  PaperSizes sizes = LoadPaperSizes(
      FakeProfile("[eng]\nSize.1=X\n[Paper Size]\nXWidth=0\nXHeight=0\n"), "eng");
  EXPECT_TRUE(sizes.offered.empty());
  // With no offered item there is no default: -1.
  EXPECT_EQ(sizes.DefaultItem(), -1);
  EXPECT_EQ(sizes.SlotOfItem(0), nullptr);
}

TEST(FaxSearch, LastMatchingEntryWinsAndMatchingIsCaseSensitive) {
  struct Case { std::vector<std::string> printers; int index; };
  // When several printers match, the last index wins. An empty list, or only wrongly cased names,
  // gives -1.
  const Case cases[] = {
      {{"Fax", "My fax", "Laser"}, 1},
      {{"Laser", "FACTORY floor"}, 1},
      {{"Fac-simile", "Laser"}, 0},
      {{"CopierPDF", "Laser"}, -1},
      {{"fAx machine", "FaX"}, -1},
      {{}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindFaxPrinterIndex(c.printers), c.index) << ::testing::PrintToString(c.printers);
  }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct Case { double value; int64_t rounded; };
  // Exact halves go to the even neighbour on both signs; values just off a half round normally.
  const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {127.5, 128}, {-0.5, 0}, {-1.5, -2},
                        {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {200.0, 200}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

struct CapsCase {
  const char* name;
  const char* report;  // nullptr: no current report
  ScannerCaps expected;
};

// The arguments follow the field order of ScannerCaps; steps is the number of contrast positions.
ScannerCaps Caps(int32_t min, int32_t max, int32_t step, int32_t def, int32_t steps, bool known,
                 int32_t brightness, bool feeder) {
  ScannerCaps caps;
  caps.contrastMin = min;
  caps.contrastMax = max;
  caps.contrastStep = step;
  caps.contrastDefault = def;
  caps.contrastSteps = steps;
  caps.contrastRangeKnown = known;
  caps.brightnessDefault = brightness;
  caps.feederAvailable = feeder;
  return caps;
}

class CapsReportTest : public ::testing::TestWithParam<CapsCase> {};

TEST_P(CapsReportTest, ReadsTheValuesTheCopierKeeps) {
  const CapsCase& c = GetParam();
  std::optional<FakeProfile> report;
  if (c.report) report.emplace(c.report);
  ScannerCaps caps = ReadScannerCaps(report ? &*report : nullptr);
  const ScannerCaps& e = c.expected;
  EXPECT_EQ(caps.contrastMin, e.contrastMin);
  EXPECT_EQ(caps.contrastMax, e.contrastMax);
  EXPECT_EQ(caps.contrastStep, e.contrastStep);
  EXPECT_EQ(caps.contrastDefault, e.contrastDefault);
  EXPECT_EQ(caps.contrastSteps, e.contrastSteps);
  EXPECT_EQ(caps.contrastRangeKnown, e.contrastRangeKnown);
  EXPECT_EQ(caps.brightnessDefault, e.brightnessDefault);
  EXPECT_EQ(caps.feederAvailable, e.feederAvailable);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, CapsReportTest,
    ::testing::Values(
        CapsCase{"SymmetricRange",
                 "[ICAP_CONTRAST]\nMinValue=-100\nMaxValue=100\nStepValue=1\nDefaultValue=0\n"
                 "[ICAP_BRIGHTNESS]\nDefaultValue=20\n[MISC]\nCAP_FEEDERENABLED=TRUE\n",
                 Caps(-100, 100, 1, 0, 201, true, 20, true)},
        CapsCase{"HalfStepRoundsToEven",
                 "[ICAP_CONTRAST]\nMinValue=0\nMaxValue=255\nStepValue=2\nDefaultValue=128\n",
                 Caps(0, 255, 2, 128, 129, true, 9999, false)},
        CapsCase{"NegativeStepReadsAsPositive",
                 "[ICAP_CONTRAST]\nMinValue=0\nMaxValue=100\nStepValue=-5\n",
                 Caps(0, 100, 5, 9999, 21, true, 9999, false)},
        CapsCase{"StepZeroMeansUnknownRange",
                 "[ICAP_CONTRAST]\nMinValue=-50\nMaxValue=50\nStepValue=0\nDefaultValue=3\n",
                 Caps(0, 0, 0, 3, 0, false, 9999, false)},
        CapsCase{"MaximumBelowMinimumIsUnknown",
                 "[ICAP_CONTRAST]\nMinValue=100\nMaxValue=-100\nStepValue=1\n",
                 Caps(0, 0, 0, 9999, 0, false, 9999, false)},
        CapsCase{"StepsBeyond32BitsAreUnknown",
                 "[ICAP_CONTRAST]\nMinValue=-2147483648\nMaxValue=2147483647\nStepValue=1\n",
                 Caps(0, 0, 0, 9999, 0, false, 9999, false)},
        CapsCase{"LowerCaseTrueIsNoFeeder", "[MISC]\nCAP_FEEDERENABLED=true\n",
                 Caps(0, 0, 0, 9999, 0, false, 9999, false)},
        CapsCase{"ValuesThatAreNoIntegersReadAsDefaults",
                 "[ICAP_CONTRAST]\nMinValue=low\nMaxValue=10\nStepValue=1\nDefaultValue=x\n"
                 "[ICAP_BRIGHTNESS]\nDefaultValue=1.5\n",
                 Caps(0, 10, 1, 9999, 11, true, 9999, false)},
        CapsCase{"EmptyReport", "", Caps(0, 0, 0, 9999, 0, false, 9999, false)},
        CapsCase{"NoCurrentReport", nullptr, Caps(0, 0, 0, 9999, 0, false, 9999, false)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NaturalSizePercent, ComesFromWidthsThenHeights) {
  struct Case { int32_t copyW, copyH, printW, printH, percent; };
  const Case cases[] = {
      {210, 296, 148, 210, 70},     // A4 onto A5
      {148, 210, 210, 297, 141},    // A5 onto A4
      {210, 297, 210, 297, 100},    // same size
      {216, 279, 216, 356, 127},    // same width: from the heights
      {0, 0, 210, 297, 100},        // no copy size offered
      {1, 1, 2147483647, 1, INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NaturalSizePercent(c.copyW, c.copyH, c.printW, c.printH), c.percent)
        << c.copyW << "x" << c.copyH << " -> " << c.printW << "x" << c.printH;
  }
}

TEST(MillimetresToInches, UsesTheCopiersFactor) {
  EXPECT_NEAR(MillimetresToInches(210), 8.2873, 1e-4);
  // 2534 mm is exactly 100 inches, so the factor is 25.34 mm per inch; 210 / 25.34 = 8.2873.
  EXPECT_NEAR(MillimetresToInches(2534), 100.0, 1e-9);
}

}  // namespace
}  // namespace copier
