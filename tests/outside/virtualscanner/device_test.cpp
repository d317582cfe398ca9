// The profile read into devices, and the device model: batches, pending
// counts, faults and frames.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "outside/virtualscanner/device.h"
#include "outside/virtualscanner/profile.h"
#include "scanner/twain.h"

namespace vscan {
namespace {

using namespace twain;
using Entries = std::map<std::pair<std::string, std::string>, std::string>;

// Captures the map by value, so the lookup outlives the argument; any section and key pair not in
// the map gives nullopt, as an absent profile entry would.
ProfileLookup Profile(Entries entries) {
  return [entries](const std::string& s, const std::string& k) -> std::optional<std::string> {
    auto it = entries.find({s, k});
    if (it == entries.end()) return std::nullopt;
    return it->second;
  };
}

// An empty lookup still yields one device. Unset fault keys come back as "off": cancelAfter -1 and
// refuseEnable false.
TEST(Profile, NoProfileIsOneFlatbedWithTheChart) {
  const auto lookup = Profile({});
  EXPECT_EQ(1, ReadDeviceCount(lookup));
  const DeviceConfig c = ReadDeviceConfig(lookup, 0);
  EXPECT_EQ("Virtual Scanner", c.productName);
  EXPECT_FALSE(c.feeder);
  EXPECT_EQ(PageSource::Chart, c.pageSource);
  EXPECT_EQ(-1, c.faults.cancelAfter);
  EXPECT_FALSE(c.faults.refuseEnable);
}

// Shows how the profile is resolved. Scanner-section keys apply to every device, and a DeviceN
// section overrides them for index N-1, so Device2 turns the feeder off only for the second
// device. Values that fail to parse or are out of range take the fallback, so Pages -4 gives 3 and
// PhysicalWidth "abc" gives 8.5.
TEST(Profile, DeviceSectionsOverrideTheScannerAndBadValuesFallBack) {
  const auto lookup = Profile({{{"Scanner", "Devices"}, "2"},
                               {{"Scanner", "Feeder"}, "1"},
                               {{"Scanner", "Pages"}, "-4"},
                               {{"Scanner", "PhysicalWidth"}, "abc"},
                               {{"Device2", "Feeder"}, "0"},
                               {{"Device2", "ProductName"}, std::string(60, 'N')},
                               {{"Pages", "Source"}, "files"},
                               {{"Pages", "File1"}, " a.bmp "},
                               {{"Pages", "File2"}, "b.bmp"},
                               {{"Pages", "File4"}, "not reached.bmp"},
                               {{"Faults", "CancelAfter"}, "0"},
                               {{"Faults", "MalformedKind"}, "colorcount"}});
  EXPECT_EQ(2, ReadDeviceCount(lookup));
  const DeviceConfig first = ReadDeviceConfig(lookup, 0);
  const DeviceConfig second = ReadDeviceConfig(lookup, 1);
  EXPECT_TRUE(first.feeder);
  EXPECT_FALSE(second.feeder);
  // The negative page count is rejected and replaced by 3.
  EXPECT_EQ(3, first.pages);
  EXPECT_EQ(8.5, first.physicalWidth);
  EXPECT_EQ(33u, second.productName.size());  // fits its 34-byte field
  EXPECT_EQ(PageSource::Files, first.pageSource);
  // Surrounding spaces are trimmed. File3 is absent, so the list stops at two and File4 is never
  // read.
  EXPECT_EQ((std::vector<std::string>{"a.bmp", "b.bmp"}), first.files);
  // A CancelAfter of 0 is kept as given rather than treated as unset.
  EXPECT_EQ(0, first.faults.cancelAfter);
  EXPECT_EQ(MalformedKind::ColorCount, first.faults.malformedKind);
  // Twelve devices is not accepted and falls back to a single device.
  EXPECT_EQ(1, ReadDeviceCount(Profile({{{"Scanner", "Devices"}, "12"}})));
}

// The same lookup goes both to ReadDeviceConfig and to the Device itself. The reader may be null
// for profiles that deliver no file pages. The 1 by 1 frame is in the current units; at the 100
// dpi that the last test relies on, that is a 100 by 100 page.
Device MakeDevice(Entries entries, FileReader reader = nullptr) {
  auto lookup = Profile(entries);
  Device d(ReadDeviceConfig(lookup, 0), lookup, std::move(reader));
  // Small pages keep the tests quick.
  d.SetFrameInUnits(Frame{0, 0, 1, 1});
  return d;
}

// Runs one batch: transfers and ends pages until none are pending.
std::vector<XferOutcome> RunBatch(Device& d, std::vector<uint16_t>* counts = nullptr) {
  // Outcomes are recorded for every attempt, including failed ones. Pending counts are recorded
  // only for ended pages.
  std::vector<XferOutcome> outcomes;
  d.StartBatch();
  // The guard stops the loop after 20 attempts, so a count that never reaches 0 cannot hang the
  // test.
  for (int guard = 0; guard < 20 && d.PendingCount() != 0; ++guard) {
    const Transfer t = d.TransferPage();
    outcomes.push_back(t.outcome);
    // A failed transfer is not ended. The next pass transfers the same page again.
    if (t.outcome == XferOutcome::Failed) continue;
    // EndTransfer returns the count still pending after this page, so four pages give 3, 2, 1, 0.
    const uint16_t c = d.EndTransfer();
    if (counts) counts->push_back(c);
  }
  return outcomes;
}

TEST(Device, FeederCountsDownAndTransferCountLimitsTheBatch) {
  Device d = MakeDevice({{{"Scanner", "Feeder"}, "1"}, {{"Scanner", "Pages"}, "4"}});
  std::vector<uint16_t> counts;
  // RunBatch calls StartBatch again. The counts that follow show the second start still leaves
  // four pages.
  d.StartBatch();
  EXPECT_EQ(4, d.PendingCount());
  RunBatch(d, &counts);
  EXPECT_EQ((std::vector<uint16_t>{3, 2, 1, 0}), counts);

  const auto two = EncodeOneValue(TWTY_INT16, 2);
  // Limits each batch to two pages, even though the feeder holds more.
  ASSERT_EQ(TWRC_SUCCESS, d.Caps().Handle(MSG_SET, CAP_XFERCOUNT, TWON_ONEVALUE, two.data(), two.size()).rc);
  counts.clear();
  RunBatch(d, &counts);  // the empty feeder was filled again
  // With the limit at 2 the batch starts with two pending, so the ends report 1 and then 0.
  EXPECT_EQ((std::vector<uint16_t>{1, 0}), counts);
  counts.clear();
  RunBatch(d, &counts);  // two pages were left
  EXPECT_EQ((std::vector<uint16_t>{1, 0}), counts);
}

TEST(Device, FaultsFireOnTheirPageOnce) {
  using O = XferOutcome;
  // FailTransfer makes the second transfer attempt fail once. CancelAfter cancels the transfer
  // that follows the second delivered page.
  Device d = MakeDevice({{{"Scanner", "Feeder"}, "1"},
                         {{"Scanner", "Pages"}, "3"},
                         {{"Faults", "FailTransfer"}, "2"},
                         {{"Faults", "CancelAfter"}, "2"}});
  // Page 1; the second attempt fails and is retried; page 2; then the cancel
  // ends the batch.
  EXPECT_EQ((std::vector<O>{O::Done, O::Failed, O::Done, O::Cancelled}), RunBatch(d));
  // The cancel drops the pending count to 0 even though a page is left in the feeder.
  EXPECT_EQ(0, d.PendingCount());
  // The cancelled page stays in the feeder; the next batch takes it.
  EXPECT_EQ((std::vector<O>{O::Done}), RunBatch(d));
}

TEST(Device, ResetDropsThePendingPages) {
  // UnknownCount makes the feeder report kUnknownCount instead of a page number.
  Device d = MakeDevice({{{"Scanner", "Feeder"}, "1"}, {{"Scanner", "UnknownCount"}, "1"}});
  d.StartBatch();
  EXPECT_EQ(kUnknownCount, d.PendingCount());
  // Dropping the pending pages sets the count to 0 even when it was unknown.
  d.ResetPending();
  EXPECT_EQ(0, d.PendingCount());
}

TEST(Device, FramesAreClippedToTheGlassAndEmptyOnesRefused) {
  Device d = MakeDevice({});
  // Inside the 8.5-inch-wide glass the frame is kept as given.
  EXPECT_EQ(FrameResult::Accepted, d.SetFrameInUnits(Frame{1, 1, 2, 3}));
  // The left edge is moved from -1 up to 0 and the right edge from 9 down to 8.5. The result is
  // reported as Clipped, not refused.
  EXPECT_EQ(FrameResult::Clipped, d.SetFrameInUnits(Frame{-1, 0, 9, 12}));
  EXPECT_DOUBLE_EQ(8.5, d.FrameInUnits().right);
  EXPECT_DOUBLE_EQ(0, d.FrameInUnits().left);
  // Left equals right here, so the frame has no width.
  EXPECT_EQ(FrameResult::Refused, d.SetFrameInUnits(Frame{2, 2, 2, 3}));
  EXPECT_EQ(FrameResult::Refused, d.SetFrameInUnits(Frame{9, 0, 10, 1}));  // wholly off the glass
  // A NaN edge is refused before any clipping.
  EXPECT_EQ(FrameResult::Refused, d.SetFrameInUnits(Frame{NAN, 0, 1, 1}));
  EXPECT_DOUBLE_EQ(8.5, d.FrameInUnits().right);  // unchanged by refusals
}

TEST(Device, FilePagesThatCannotBeReadFailTheirTransfer) {
  int reads = 0;
  // Counts every read. It hands back a five-byte buffer beginning "BM" for garbage.bmp and reports
  // failure for any other name.
  auto reader = [&](const std::string& name, std::vector<uint8_t>& bytes) {
    ++reads;
    if (name == "garbage.bmp") {
      bytes.assign({'B', 'M', 1, 2, 3});
      return true;
    }
    return false;
  };
  Device d = MakeDevice({{{"Pages", "Source"}, "Files"}, {{"Pages", "File1"}, "garbage.bmp"}}, reader);
  d.StartBatch();
  const Transfer t = d.TransferPage();
  EXPECT_EQ(XferOutcome::Failed, t.outcome);
  // The transfer error names the file that could not be used.
  EXPECT_NE(std::string::npos, t.error.find("garbage.bmp"));
  // Exactly one read shows the file was fetched once for this page.
  EXPECT_EQ(1, reads);
}

TEST(Device, ImageDescriptionMatchesThePageDelivered) {
  // The profile default of 2 is overridden by the grey setting below, so the page is 8-bit grey.
  Device d = MakeDevice({{{"ICAP_PIXELTYPE", "Default"}, "2"}});
  const auto grey = EncodeOneValue(TWTY_UINT16, TWPT_GRAY);
  ASSERT_EQ(TWRC_SUCCESS, d.Caps().Handle(MSG_SET, ICAP_PIXELTYPE, TWON_ONEVALUE, grey.data(), grey.size()).rc);
  d.SetFrameInUnits(Frame{0, 0, 1.5, 0.5});
  d.StartBatch();
  // Describe is asked before the transfer and must match the page that transfer delivers.
  const ImageDescription info = d.Describe();
  const Transfer t = d.TransferPage();
  ASSERT_EQ(XferOutcome::Done, t.outcome);
  // 1.5 by 0.5 inches at 100 dpi gives 150 by 50 pixels.
  EXPECT_EQ(150, info.width);
  EXPECT_EQ(50, info.height);
  EXPECT_EQ(8, info.bitsPerPixel);
  EXPECT_EQ(1, info.samplesPerPixel);
  // The size is a 40-byte header, plus 256 four-byte palette entries, plus 50 rows. Each row of
  // 150 one-byte pixels is padded up to a multiple of 4, which is 152, giving 40 + 1024 + 7600 =
  // 8664 bytes.
  EXPECT_EQ(40u + 256 * 4 + 152 * 50, t.dib.size());
}

}  // namespace
}  // namespace vscan
