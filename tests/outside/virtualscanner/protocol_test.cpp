// Identity, capability negotiation and the state rules, through Wine's
// source manager.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/outside/virtualscanner/session.h"

namespace vstest {
namespace {

// ---- identity and several devices -------------------------------------------

TEST(Identity, ManagerListsEveryConfiguredDeviceAndOpensTheOneNamed) {
  // Asks for three devices but gives a section only to the second. The first and third take
  // default names, and the third gets its number appended.
  WriteProfile(
      "[Scanner]\r\nDevices=3\r\n"
      "[Device2]\r\nProductName=Second Scanner\r\nFeeder=1\r\n");
  {
    TwainApp app;
    ASSERT_EQ(TWRC_SUCCESS, app.OpenManager());
    std::vector<std::string> names;
    TW_IDENTITY id{};
    // Walks the manager's list with MSG_GETFIRST and then MSG_GETNEXT until a call returns
    // anything other than success.
    for (TW_UINT16 rc = app.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS;
         rc = app.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id))
      names.push_back(id.ProductName);
    // Only the first three entries are checked, so additional sources in the list do not fail the
    // test.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ("Virtual Scanner", names[0]);
    EXPECT_EQ("Second Scanner", names[1]);
    EXPECT_EQ("Virtual Scanner 3", names[2]);

    // The second device opens by name and is the device its section describes.
    ASSERT_EQ(TWRC_SUCCESS, app.OpenSource("Second Scanner"));
    EXPECT_STREQ("Second Scanner", app.SourceId().ProductName);
    EXPECT_STREQ("Trevalex Test Devices", app.SourceId().Manufacturer);
    // Feeder=1 in the Device2 section makes the feeder capability exist and read as on.
    EXPECT_EQ(1.0, app.Value(MSG_GETCURRENT, CAP_FEEDERENABLED));
    EXPECT_EQ(TWRC_SUCCESS, app.CloseSource());

    // The default source is the first device, a flatbed.
    ASSERT_EQ(TWRC_SUCCESS, app.OpenSource());
    EXPECT_STREQ("Virtual Scanner", app.SourceId().ProductName);
    // The flatbed does not have the feeder capability at all, so even MSG_GET fails and the
    // condition code is TWCC_CAPUNSUPPORTED.
    EXPECT_EQ(TWRC_FAILURE, app.GetCap(MSG_GET, CAP_FEEDERENABLED).rc);
    EXPECT_EQ(TWCC_CAPUNSUPPORTED, app.SourceStatus());
  }
  // Runs after the block has destroyed the session. It clears the profile so later tests start
  // from no profile.
  WriteProfile("");
}

TEST(Identity, RefusedOpenFailsAndALaterSessionOpens) {
  // The RefuseOpen fault makes the source fail its own open while the manager still opens.
  WriteProfile("[Faults]\r\nRefuseOpen=1\r\n");
  {
    TwainApp app;
    ASSERT_EQ(TWRC_SUCCESS, app.OpenManager());
    EXPECT_EQ(TWRC_FAILURE, app.OpenSource());
  }
  // Clearing the profile is enough for the next session to open the source, as the following lines
  // show.
  WriteProfile("");
  // A later session with a sane profile opens again.
  TwainApp app;
  ASSERT_EQ(TWRC_SUCCESS, app.OpenManager());
  EXPECT_EQ(TWRC_SUCCESS, app.OpenSource());
}

// ---- capabilities -------------------------------------------------------------

using Capabilities = OpenScanner;

// One row of expectations for a capability's container type, item type and values.
struct CapCase {
  TW_UINT16 cap;
  TW_UINT16 conType;
  TW_UINT16 itemType;
  std::vector<double> items;  // list items, range min/max/step, or the one value
  // Expected MSG_GETCURRENT result, and for a range also the current field inside the container.
  double current;
  // Expected MSG_GETDEFAULT result, and for a range also the default field inside the container.
  double byDefault;
};

// What MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT give for each capability of
// a flatbed without profile.
TEST_F(Capabilities, EachCapabilityComesInItsContainer) {
  Open("");
  const CapCase cases[] = {
      {CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, {-1}, -1, -1},
      {ICAP_COMPRESSION, TWON_ENUMERATION, TWTY_UINT16, {0}, 0, 0},
      {ICAP_PIXELTYPE, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2}, 0, 0},
      {ICAP_UNITS, TWON_ENUMERATION, TWTY_UINT16, {0, 1}, 0, 0},
      {ICAP_XFERMECH, TWON_ENUMERATION, TWTY_UINT16, {0}, 0, 0},
      {ICAP_AUTOBRIGHT, TWON_ONEVALUE, TWTY_BOOL, {0}, 0, 0},
      {ICAP_BRIGHTNESS, TWON_RANGE, TWTY_FIX32, {-1000, 1000, 1}, 0, 0},
      {ICAP_CONTRAST, TWON_RANGE, TWTY_FIX32, {-1000, 1000, 1}, 0, 0},
      {ICAP_PHYSICALWIDTH, TWON_ONEVALUE, TWTY_FIX32, {8.5}, 8.5, 8.5},
      {ICAP_PHYSICALHEIGHT, TWON_ONEVALUE, TWTY_FIX32, {11.7}, 11.7, 11.7},
      {ICAP_XRESOLUTION, TWON_ENUMERATION, TWTY_FIX32, {75, 100, 150, 200, 300, 600}, 100, 100},
      {ICAP_YRESOLUTION, TWON_ENUMERATION, TWTY_FIX32, {75, 100, 150, 200, 300, 600}, 100, 100},
      {ICAP_PIXELFLAVOR, TWON_ENUMERATION, TWTY_UINT16, {0, 1}, 0, 0},
      {ICAP_PIXELFLAVORCODES, TWON_ARRAY, TWTY_UINT16, {0, 1}, 0, 0},
      {ICAP_BITDEPTH, TWON_ENUMERATION, TWTY_UINT16, {1}, 1, 1},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "capability 0x" << std::hex << c.cap);
    // Each capability must answer MSG_GET in the container type the case names.
    const auto got = app_->GetCap(MSG_GET, c.cap);
    ASSERT_EQ(TWRC_SUCCESS, got.rc);
    EXPECT_EQ(c.conType, got.conType);
    ASSERT_GE(got.bytes.size(), 2u);
    // The container starts with its item type as a little-endian 16-bit value.
    EXPECT_EQ(c.itemType, got.bytes[0] | got.bytes[1] << 8);
    // ItemAt indexes the range fields as min, max, step, default and current, in that order. That
    // is why the default is item 3 and the current value is item 4.
    if (c.conType == TWON_RANGE) {
      for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(c.items[i], ItemAt(got, i), 1e-3);
      EXPECT_NEAR(c.byDefault, ItemAt(got, 3), 1e-3);
      EXPECT_NEAR(c.current, ItemAt(got, 4), 1e-3);
    } else if (c.conType == TWON_ONEVALUE) {
      EXPECT_NEAR(c.items[0], ItemAt(got, 0), 1e-3);
    } else {
      // Enumerations and arrays must hold exactly the listed items, in order.
      ASSERT_EQ(c.items.size(), ItemCount(got));
      for (size_t i = 0; i < c.items.size(); ++i) EXPECT_NEAR(c.items[i], ItemAt(got, i), 1e-3);
    }
    // The current and default queries must agree with the container returned by MSG_GET.
    EXPECT_NEAR(c.current, app_->Value(MSG_GETCURRENT, c.cap), 1e-3);
    EXPECT_NEAR(c.byDefault, app_->Value(MSG_GETDEFAULT, c.cap), 1e-3);
  }
}

TEST_F(Capabilities, EnumerationMarksCurrentAndDefaultItems) {
  Open("");
  // 300 is item 4 of the resolution list.
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, Fix32ToItem(ToFix32(300))));
  const auto got = app_->GetCap(MSG_GET, ICAP_XRESOLUTION);
  ASSERT_EQ(TWON_ENUMERATION, got.conType);
  // An enumeration holds the item type in two bytes, then a four-byte item count, a four-byte
  // current index at offset 6 and a four-byte default index at offset 10. Only the low 16 bits of
  // each index are compared.
  const uint8_t* p = got.bytes.data();
  EXPECT_EQ(4u, p[6] | p[7] << 8);   // current: 300
  EXPECT_EQ(1u, p[10] | p[11] << 8);  // default: 100
}

TEST_F(Capabilities, SupportedCapsListsExactlyTheSupportedOnes) {
  // Supported=0 in a capability's section removes it from the source.
  Open("[ICAP_CONTRAST]\r\nSupported=0\r\n");
  const auto got = app_->GetCap(MSG_GET, CAP_SUPPORTEDCAPS);
  ASSERT_EQ(TWRC_SUCCESS, got.rc);
  ASSERT_EQ(TWON_ARRAY, got.conType);
  std::set<int> ids;
  // Array items are capability ids, collected into a set.
  for (size_t i = 0; i < ItemCount(got); ++i) ids.insert(static_cast<int>(ItemAt(got, i)));
  EXPECT_EQ(1u, ids.count(ICAP_BRIGHTNESS));
  EXPECT_EQ(1u, ids.count(CAP_SUPPORTEDCAPS));
  EXPECT_EQ(0u, ids.count(ICAP_CONTRAST));
  EXPECT_EQ(0u, ids.count(CAP_FEEDERENABLED));  // a flatbed
  // Every listed capability answers MSG_GET.
  for (int id : ids) EXPECT_EQ(TWRC_SUCCESS, app_->GetCap(MSG_GET, static_cast<TW_UINT16>(id)).rc) << id;
}

// MSG_SET outcomes: value, type sent, and the condition code.
struct SetCase {
  const char* what;
  TW_UINT16 cap;
  TW_UINT16 itemType;
  TW_UINT32 item;
  TW_UINT16 rc;
  TW_UINT16 cc;
  // NaN means the capability has no current value to read.
  double after;  // current value afterwards
};

TEST_F(Capabilities, SetAcceptsAllowedValuesAndRefusesOthers) {
  Open("");
  auto fix = [](double v) { return Fix32ToItem(ToFix32(v)); };
  // The cases run in order on one session. A refused set must leave the value from the case
  // before, which is why -12 carries through the brightness and contrast rows. Bit pattern 0xFFF4
  // is -12 as a signed 16-bit item but 65524 as an unsigned one, and 65524 is past the 1000
  // maximum. A transfer count of -1 is taken from the low 16 bits whether the item is signed or
  // unsigned. The bit-depth row relies on grey having been set just before, so 24 is refused and 8
  // stays.
  const SetCase cases[] = {
      {"brightness inside the range", ICAP_BRIGHTNESS, TWTY_FIX32, fix(-12), TWRC_SUCCESS, TWCC_SUCCESS, -12},
      {"brightness past the range", ICAP_BRIGHTNESS, TWTY_FIX32, fix(1001), TWRC_FAILURE, TWCC_BADVALUE, -12},
      {"contrast as a signed 16-bit integer", ICAP_CONTRAST, TWTY_INT16, 0xFFF4, TWRC_SUCCESS, TWCC_SUCCESS, -12},
      {"contrast as an unsigned integer past the range", ICAP_CONTRAST, TWTY_UINT16, 0xFFF4, TWRC_FAILURE, TWCC_BADVALUE, -12},
      {"resolution in the list", ICAP_XRESOLUTION, TWTY_FIX32, fix(150), TWRC_SUCCESS, TWCC_SUCCESS, 150},
      {"resolution not in the list", ICAP_XRESOLUTION, TWTY_FIX32, fix(123), TWRC_FAILURE, TWCC_BADVALUE, 150},
      {"resolution as an integer", ICAP_YRESOLUTION, TWTY_UINT16, 300, TWRC_SUCCESS, TWCC_SUCCESS, 300},
      {"transfer count -1 as a 16-bit item", CAP_XFERCOUNT, TWTY_INT16, 0xFFFFFFFF, TWRC_SUCCESS, TWCC_SUCCESS, -1},
      {"transfer count -1 as unsigned 16 bits", CAP_XFERCOUNT, TWTY_UINT16, 0xFFFF, TWRC_SUCCESS, TWCC_SUCCESS, -1},
      {"transfer count 1 as unsigned", CAP_XFERCOUNT, TWTY_UINT16, 1, TWRC_SUCCESS, TWCC_SUCCESS, 1},
      {"transfer count 0", CAP_XFERCOUNT, TWTY_INT16, 0, TWRC_FAILURE, TWCC_BADVALUE, 1},
      {"pixel type grey", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY, TWRC_SUCCESS, TWCC_SUCCESS, TWPT_GRAY},
      {"pixel type palette", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_PALETTE, TWRC_FAILURE, TWCC_BADVALUE, TWPT_GRAY},
      {"bit depth of another pixel type", ICAP_BITDEPTH, TWTY_UINT16, 24, TWRC_FAILURE, TWCC_BADVALUE, 8},
      {"physical width is read only", ICAP_PHYSICALWIDTH, TWTY_FIX32, fix(5), TWRC_FAILURE, TWCC_CAPBADOPERATION, 8.5},
      {"auto brightness on", ICAP_AUTOBRIGHT, TWTY_BOOL, 1, TWRC_SUCCESS, TWCC_SUCCESS, 1},
      {"unknown item type", ICAP_AUTOBRIGHT, 77, 0, TWRC_FAILURE, TWCC_BADVALUE, 1},
      {"feeder on a flatbed", CAP_FEEDERENABLED, TWTY_BOOL, 1, TWRC_FAILURE, TWCC_CAPUNSUPPORTED, NAN},
      {"unknown capability", 0x1234, TWTY_UINT16, 1, TWRC_FAILURE, TWCC_CAPUNSUPPORTED, NAN},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each set is checked for both the return code and the condition code.
    EXPECT_EQ(c.rc, app_->SetOneValue(c.cap, c.itemType, c.item));
    EXPECT_EQ(c.cc, app_->SourceStatus());
    const double now = app_->Value(MSG_GETCURRENT, c.cap);
    // For rows without a current value, the read is required to fail only when the capability is
    // unsupported.
    if (std::isnan(c.after)) {
      if (c.cc == TWCC_CAPUNSUPPORTED) {
        EXPECT_TRUE(std::isnan(now));
      }
    } else {
      EXPECT_NEAR(c.after, now, 1e-3);
    }
  }
}

TEST_F(Capabilities, PixelTypeBringsItsBitDepthAndResetRestoresDefaults) {
  Open("");
  // Setting a pixel type also moves the bit depth to that type's depth, and setting that depth
  // back is then accepted.
  for (auto [type, depth] : {std::pair{TWPT_RGB, 24}, {TWPT_GRAY, 8}, {TWPT_BW, 1}}) {
    ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, type));
    EXPECT_EQ(depth, app_->Value(MSG_GETCURRENT, ICAP_BITDEPTH)) << type;
    EXPECT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_BITDEPTH, TWTY_UINT16, depth));
  }
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB));
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_CONTRAST, TWTY_FIX32, Fix32ToItem(ToFix32(250))));
  for (TW_UINT16 cap : {ICAP_PIXELTYPE, ICAP_CONTRAST}) {
    // MSG_RESET through GetCap restores each capability's default.
    const auto reset = app_->GetCap(MSG_RESET, cap);
    EXPECT_EQ(TWRC_SUCCESS, reset.rc);
  }
  // Resetting the pixel type returns it to black and white, and the bit depth follows it back to
  // 1.
  EXPECT_EQ(TWPT_BW, app_->Value(MSG_GETCURRENT, ICAP_PIXELTYPE));
  EXPECT_EQ(1, app_->Value(MSG_GETCURRENT, ICAP_BITDEPTH));
  EXPECT_EQ(0, app_->Value(MSG_GETCURRENT, ICAP_CONTRAST));
  // A read-only capability cannot be reset, which is reported as TWCC_CAPBADOPERATION.
  EXPECT_EQ(TWRC_FAILURE, app_->GetCap(MSG_RESET, ICAP_PHYSICALWIDTH).rc);
  EXPECT_EQ(TWCC_CAPBADOPERATION, app_->SourceStatus());
}

TEST_F(Capabilities, CentimetresChangeResolutionAndSizes) {
  Open("");
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS));
  // 100 dots per inch reads as about 39.37 dots per centimetre after the switch.
  EXPECT_NEAR(100 / 2.54, app_->Value(MSG_GETCURRENT, ICAP_XRESOLUTION), 1e-3);
  // The 8.5-inch glass reads as 21.59 centimetres.
  EXPECT_NEAR(8.5 * 2.54, app_->Value(MSG_GETCURRENT, ICAP_PHYSICALWIDTH), 1e-3);
  // A resolution set in dots per centimetre is the same resolution.
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, Fix32ToItem(ToFix32(300 / 2.54))));
  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(TWRC_SUCCESS, app_->Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout));
  // The image layout frame is reported in the current units too.
  EXPECT_NEAR(8.5 * 2.54, FromFix32(layout.Frame.Right), 1e-3);
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES));
  EXPECT_NEAR(300, app_->Value(MSG_GETCURRENT, ICAP_XRESOLUTION), 1e-3);
}

// The profile decides containers, domains and defaults.
TEST_F(Capabilities, ProfileChangesContainersAndValues) {
  // The profile makes contrast a one-value container, gives brightness its own range, turns X
  // resolution into a range, gives Y resolution a three-item array with default 200, narrows pixel
  // types to 0 and 2 with default 2, and makes auto brightness read-only.
  Open(
      "[ICAP_CONTRAST]\r\nContainer=OneValue\r\n"
      "[ICAP_BRIGHTNESS]\r\nMin=-100\r\nMax=100\r\nStep=5\r\nDefault=20\r\n"
      "[ICAP_XRESOLUTION]\r\nContainer=Range\r\n"
      "[ICAP_YRESOLUTION]\r\nValues=50,100,200\r\nDefault=200\r\nContainer=Array\r\n"
      "[ICAP_PIXELTYPE]\r\nValues=0,2\r\nDefault=2\r\n"
      "[ICAP_AUTOBRIGHT]\r\nReadOnly=1\r\n");
  auto contrast = app_->GetCap(MSG_GET, ICAP_CONTRAST);
  EXPECT_EQ(TWON_ONEVALUE, contrast.conType);
  // A one-value container holds just the current value, 0.
  EXPECT_EQ(0, ItemAt(contrast, 0));

  auto brightness = app_->GetCap(MSG_GET, ICAP_BRIGHTNESS);
  ASSERT_EQ(TWON_RANGE, brightness.conType);
  EXPECT_EQ(-100, ItemAt(brightness, 0));
  EXPECT_EQ(100, ItemAt(brightness, 1));
  EXPECT_EQ(5, ItemAt(brightness, 2));
  EXPECT_EQ(20, ItemAt(brightness, 3));

  auto x = app_->GetCap(MSG_GET, ICAP_XRESOLUTION);
  ASSERT_EQ(TWON_RANGE, x.conType);
  // The range spans the default resolution list, from 75 to 600 in steps of 25.
  EXPECT_EQ(75, ItemAt(x, 0));
  EXPECT_EQ(600, ItemAt(x, 1));
  EXPECT_EQ(25, ItemAt(x, 2));

  auto y = app_->GetCap(MSG_GET, ICAP_YRESOLUTION);
  ASSERT_EQ(TWON_ARRAY, y.conType);
  ASSERT_EQ(3u, ItemCount(y));
  EXPECT_EQ(200, ItemAt(y, 2));
  // The array's profile default also becomes the current value.
  EXPECT_EQ(200, app_->Value(MSG_GETCURRENT, ICAP_YRESOLUTION));

  // Default 2 makes RGB current, and the bit depth follows it to 24.
  EXPECT_EQ(TWPT_RGB, app_->Value(MSG_GETCURRENT, ICAP_PIXELTYPE));
  EXPECT_EQ(24, app_->Value(MSG_GETCURRENT, ICAP_BITDEPTH));
  // Grey is no longer among the allowed pixel types, so it is refused with TWCC_BADVALUE.
  EXPECT_EQ(TWRC_FAILURE, app_->SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY));
  EXPECT_EQ(TWCC_BADVALUE, app_->SourceStatus());
  // Setting a read-only capability is a bad operation, not a bad value.
  EXPECT_EQ(TWRC_FAILURE, app_->SetOneValue(ICAP_AUTOBRIGHT, TWTY_BOOL, 1));
  EXPECT_EQ(TWCC_CAPBADOPERATION, app_->SourceStatus());
}

// A scanner that sets what it can instead of refusing says so with
// TWRC_CHECKSTATUS; allowed values still succeed plainly.
TEST_F(Capabilities, NearestSetsTheClosestAllowedValueWithCheckStatus) {
  // Nearest=1 makes these two capabilities snap a disallowed value to the closest allowed one
  // instead of refusing it.
  Open("[ICAP_XRESOLUTION]\r\nNearest=1\r\n"
       "[ICAP_BRIGHTNESS]\r\nMin=-1000\r\nMax=1000\r\nStep=100\r\nNearest=1\r\n");
  auto fix = [](double v) { return Fix32ToItem(ToFix32(v)); };
  const struct {
    const char* what;
    TW_UINT16 cap;
    double sent;
    TW_UINT16 rc;
    double now;
  } cases[] = {
      {"resolution between two of the list", ICAP_XRESOLUTION, 160, TWRC_CHECKSTATUS, 150},
      {"resolution past the list", ICAP_XRESOLUTION, 5000, TWRC_CHECKSTATUS, 600},
      {"resolution of the list", ICAP_XRESOLUTION, 200, TWRC_SUCCESS, 200},
      {"brightness between steps", ICAP_BRIGHTNESS, -480, TWRC_CHECKSTATUS, -500},
      {"brightness past the range", ICAP_BRIGHTNESS, 1234, TWRC_CHECKSTATUS, 1000},
      {"brightness on a step", ICAP_BRIGHTNESS, 300, TWRC_SUCCESS, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.rc, app_->SetOneValue(c.cap, TWTY_FIX32, fix(c.sent)));
    // Even a snapped set leaves the condition code at TWCC_SUCCESS. The return code alone says the
    // value changed.
    EXPECT_EQ(TWCC_SUCCESS, app_->SourceStatus());
    EXPECT_NEAR(c.now, app_->Value(MSG_GETCURRENT, c.cap), 1e-3);
  }
  // Without the key a value that is not allowed is still refused.
  EXPECT_EQ(TWRC_FAILURE, app_->SetOneValue(ICAP_YRESOLUTION, TWTY_FIX32, fix(160)));
  EXPECT_EQ(TWCC_BADVALUE, app_->SourceStatus());
}

// ---- image layout -------------------------------------------------------------

TEST_F(Capabilities, ImageLayoutKeepsFramesOnTheGlass) {
  Open("");
  TW_IMAGELAYOUT layout{};
  // Writes the frame into layout, which is shared across calls, and sends it with MSG_SET.
  auto frame = [&](double l, double t, double r, double b) {
    layout.Frame = {ToFix32(l), ToFix32(t), ToFix32(r), ToFix32(b)};
    return app_->Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
  };
  EXPECT_EQ(TWRC_SUCCESS, frame(1, 2, 5.5, 6));
  TW_IMAGELAYOUT got{};
  ASSERT_EQ(TWRC_SUCCESS, app_->Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &got));
  EXPECT_NEAR(1, FromFix32(got.Frame.Left), 1e-3);
  EXPECT_NEAR(6, FromFix32(got.Frame.Bottom), 1e-3);

  // Past the glass: clipped, and said so.
  EXPECT_EQ(TWRC_CHECKSTATUS, frame(0, 0, 20, 30));
  // The clipped frame is written back into the structure that was sent.
  EXPECT_NEAR(8.5, FromFix32(layout.Frame.Right), 1e-3);
  EXPECT_NEAR(11.7, FromFix32(layout.Frame.Bottom), 1e-3);

  // Empty or upside-down frames are refused and change nothing.
  EXPECT_EQ(TWRC_FAILURE, frame(3, 3, 3, 5));
  EXPECT_EQ(TWCC_BADVALUE, app_->SourceStatus());
  // Left is past right, so the frame is upside down.
  EXPECT_EQ(TWRC_FAILURE, frame(4, 1, 2, 5));
  ASSERT_EQ(TWRC_SUCCESS, app_->Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &got));
  // After both refusals the frame is still the clipped one from before.
  EXPECT_NEAR(8.5, FromFix32(got.Frame.Right), 1e-3);

  ASSERT_EQ(TWRC_SUCCESS, frame(1, 1, 2, 2));
  // MSG_RESET returns the whole glass, from 0,0 to 8.5 by 11.7, in the structure it is given.
  ASSERT_EQ(TWRC_SUCCESS, app_->Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &got));
  EXPECT_NEAR(0, FromFix32(got.Frame.Left), 1e-3);
  EXPECT_NEAR(11.7, FromFix32(got.Frame.Bottom), 1e-3);
}

// ---- state rules ----------------------------------------------------------------

struct Triplet {
  const char* what;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
};

// Calls a triplet with a zeroed structure large enough for any of them.
TW_UINT16 Call(TwainApp& app, const Triplet& t) {
  // Zeroed and aligned, so any of these structures can be laid over the buffer.
  alignas(8) uint8_t data[256] = {};
  // A capability call needs a real container handle. It is a one-value FIX32 contrast of zero, a
  // value the source would accept, so any failure comes from the state.
  if (t.dat == DAT_CAPABILITY) {
    auto* cap = reinterpret_cast<TW_CAPABILITY*>(data);
    cap->Cap = ICAP_CONTRAST;
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    static_cast<TW_ONEVALUE*>(GlobalLock(cap->hContainer))->ItemType = TWTY_FIX32;
    GlobalUnlock(cap->hContainer);
    const TW_UINT16 rc = app.Source(t.dg, t.dat, t.msg, data);
    // The handle is freed whether or not the source accepted the call.
    GlobalFree(cap->hContainer);
    return rc;
  }
  // A 1 by 1 frame keeps a layout set from being refused as empty, so any refusal comes from the
  // state.
  if (t.dat == DAT_IMAGELAYOUT) {
    auto* layout = reinterpret_cast<TW_IMAGELAYOUT*>(data);
    layout->Frame.Right = ToFix32(1);
    layout->Frame.Bottom = ToFix32(1);
  }
  return app.Source(t.dg, t.dat, t.msg, data);
}

const Triplet kSetCap{"capability set", DG_CONTROL, DAT_CAPABILITY, MSG_SET};
const Triplet kResetCap{"capability reset", DG_CONTROL, DAT_CAPABILITY, MSG_RESET};
const Triplet kSetLayout{"layout set", DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET};
const Triplet kEnable{"enable", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS};
const Triplet kDisable{"disable", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS};
const Triplet kXfer{"native transfer", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET};
const Triplet kEndXfer{"end transfer", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER};
const Triplet kResetPending{"reset pending", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET};
const Triplet kImageInfo{"image info", DG_IMAGE, DAT_IMAGEINFO, MSG_GET};

// Every triplet listed must fail with TWCC_SEQERROR in the state the session is in.
void ExpectSequenceErrors(TwainApp& app, std::initializer_list<Triplet> triplets) {
  for (const Triplet& t : triplets) {
    SCOPED_TRACE(t.what);
    EXPECT_EQ(TWRC_FAILURE, Call(app, t));
    EXPECT_EQ(TWCC_SEQERROR, app.SourceStatus());
  }
}

using States = OpenScanner;

TEST_F(States, TripletsOutsideTheirStatesAreSequenceErrors) {
  // Three feeder pages, so the session can reach states 6 and 7 and still have pages left after
  // one transfer.
  Open("[Scanner]\r\nFeeder=1\r\nPages=3\r\n");
  // State 4: open, not enabled.
  ExpectSequenceErrors(*app_, {kDisable, kXfer, kEndXfer, kResetPending, kImageInfo});

  // State 5: enabled with the dialog up, nothing scanned yet.
  ASSERT_EQ(TWRC_SUCCESS, app_->Enable(true));
  // Once enabled, capabilities and layout are fixed, a second enable is refused, and nothing can
  // be transferred before the scan starts.
  ExpectSequenceErrors(*app_, {kSetCap, kResetCap, kSetLayout, kEnable, kXfer, kEndXfer, kImageInfo});
  EXPECT_EQ(TWRC_SUCCESS, app_->Disable());

  // State 6: a transfer is ready.
  ReadyToTransfer();
  // With a transfer ready, the image description can be read, but the settings are still fixed.
  ExpectSequenceErrors(*app_, {kSetCap, kSetLayout, kEnable});
  TW_IMAGEINFO info{};
  EXPECT_EQ(TWRC_SUCCESS, app_->Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info));

  // State 7: a page was handed over and not yet ended.
  std::vector<uint8_t> dib;
  // The native transfer moves the session to state 7 until the page is ended.
  ASSERT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
  // In state 7 a second transfer, a disable, a pending reset and a capability set are all refused,
  // while the image description can still be read.
  ExpectSequenceErrors(*app_, {kXfer, kDisable, kResetPending, kSetCap});
  EXPECT_EQ(TWRC_SUCCESS, app_->Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info));
  TW_UINT16 count = 0;
  ASSERT_EQ(TWRC_SUCCESS, app_->EndXfer(count));
  EXPECT_EQ(2, count);  // back in state 6

  // Reading capabilities is fine in every open state.
  EXPECT_EQ(TWRC_SUCCESS, app_->GetCap(MSG_GET, ICAP_PIXELTYPE).rc);
  // Dropping the rest of the pending pages returns the session to state 5.
  EXPECT_EQ(TWRC_SUCCESS, Call(*app_, kResetPending));  // to state 5
  EXPECT_EQ(TWRC_SUCCESS, app_->Disable());
  // After the disable the session is in state 4, where capabilities can be set again.
  EXPECT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_CONTRAST, TWTY_FIX32, 0));
}

TEST_F(States, ClosingAnEnabledSourceWindsItDownUnlessStrict) {
  // StrictStates makes the source refuse MSG_CLOSEDS while it is enabled.
  Open("[Scanner]\r\nStrictStates=1\r\n");
  ASSERT_EQ(TWRC_SUCCESS, app_->Enable(true));
  EXPECT_EQ(TWRC_FAILURE, app_->Source(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &app_->SourceId()));
  EXPECT_EQ(TWCC_SEQERROR, app_->SourceStatus());
  EXPECT_EQ(TWRC_SUCCESS, app_->Disable());
  // Destroys the session so the next Open starts a new one in the same process.
  app_.reset();

  // The source manager forgets a source it closes; the source closes too,
  // dialog and all, and opens again in the same process.
  Open("");
  // Without the strict key, closing an enabled source succeeds.
  ASSERT_EQ(TWRC_SUCCESS, app_->Enable(true));
  // Finds the source's dialog by window class and title, so the test can check that closing
  // destroys it.
  HWND dialog = FindWindowA("VirtualScannerDialog", "Virtual Scanner");
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(TWRC_SUCCESS, app_->CloseSource());
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(TWRC_SUCCESS, app_->OpenSource());
  // The reopened source can still be brought to a ready transfer.
  ReadyToTransfer();
}

// Disabling while pages are pending: by default the source drops them (the
// scanner library disables after one page without a feeder); a strict
// profile refuses.
TEST_F(States, DisableWithPagesPendingDropsThemUnlessStrict) {
  Open("[Scanner]\r\nFeeder=1\r\nPages=3\r\n");
  ReadyToTransfer();
  // Without the strict key, disable succeeds in state 6 and drops the two pages still pending.
  EXPECT_EQ(TWRC_SUCCESS, app_->Disable());
  TW_PENDINGXFERS p{};
  // MSG_GET on the pending transfers shows none are left.
  EXPECT_EQ(TWRC_SUCCESS, app_->Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p));
  EXPECT_EQ(0, p.Count);
  // Back in state 4: capabilities can be set and the source enabled again.
  EXPECT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_CONTRAST, TWTY_FIX32, 0));
  ReadyToTransfer();
  EXPECT_EQ(TWRC_SUCCESS, app_->Disable());
}

TEST_F(States, StrictProfileRefusesDisableWithPagesPending) {
  Open("[Scanner]\r\nFeeder=1\r\nStrictStates=1\r\n");
  ReadyToTransfer();
  // The strict profile refuses the disable with TWCC_SEQERROR and keeps the pages pending.
  EXPECT_EQ(TWRC_FAILURE, app_->Disable());
  EXPECT_EQ(TWCC_SEQERROR, app_->SourceStatus());
}

TEST_F(States, UnknownTripletIsABadProtocol) {
  Open("");
  uint8_t data[64] = {};
  EXPECT_EQ(TWRC_FAILURE, app_->Source(DG_IMAGE, 0x0103 /* a memory transfer */, MSG_GET, data));
  // A triplet the source does not handle is reported as TWCC_BADPROTOCOL rather than a sequence
  // error.
  EXPECT_EQ(TWCC_BADPROTOCOL, app_->SourceStatus());
}

}  // namespace
}  // namespace vstest

