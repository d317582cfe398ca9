/*
 * Holds the scanner's state between protocol calls. Open resets the feeder and the page counters
 * for a session, and StartBatch fixes how many pages the batch holds. Each page then goes through
 * TransferPage followed by EndTransfer, which uses up the page and returns the new pending count.
 * The frame is kept in inches and converted with the capability set's units per inch on every get
 * and set. Settings gathers the frame and capability values that both RenderDib and Describe use,
 * so the description matches the rendered DIB.
 */
#include "outside/virtualscanner/device.h"

#include <algorithm>
#include <memory>

#include "outside/virtualscanner/bmp_page.h"
#include "outside/virtualscanner/chart.h"
#include "scanner/twain.h"

namespace vscan {

using namespace twain;

Device::Device(DeviceConfig config, const ProfileLookup& lookup, FileReader reader)
    : config_(std::move(config)), caps_(config_, lookup), reader_(std::move(reader)) {
  // The frame starts as the whole glass before the session state is reset.
  ResetFrame();
  Open();
}

void Device::Open() {
  feederLeft_ = config_.feeder ? config_.pages : 0;
  batch_ = 0;
  batchCancelled_ = cancelDone_ = false;
  transfers_ = delivered_ = 0;
  caps_.SetDeviceValue(CAP_FEEDERLOADED, feederLeft_ > 0 ? 1 : 0);
}

bool Device::FeederActive() const {
  return config_.feeder && caps_.Current(CAP_FEEDERENABLED) != 0;
}

void Device::StartBatch() {
  // A feeder emptied by an earlier batch is refilled when the next batch starts.
  if (FeederActive() && feederLeft_ == 0) feederLeft_ = config_.pages;  // the stack is put back
  caps_.SetDeviceValue(CAP_FEEDERLOADED, feederLeft_ > 0 ? 1 : 0);
  // Without an active feeder, a batch is the single page on the glass.
  const int available = FeederActive() ? feederLeft_ : 1;
  const int count = static_cast<int>(caps_.Current(CAP_XFERCOUNT));
  // A negative transfer count means every available page. Otherwise the batch is the smaller of
  // the two: 3 pages in the feeder with a count of 2 gives a batch of 2.
  batch_ = count < 0 ? available : std::min(available, count);
  batchCancelled_ = false;
}

uint16_t Device::PendingCount() const {
  if (batch_ <= 0) return 0;
  // The count is capped at 0xFFFE so that a real count never looks like kUnknownCount. The unknown
  // value is reported only while the feeder is active.
  if (config_.unknownCount && FeederActive()) return kUnknownCount;
  return static_cast<uint16_t>(std::min(batch_, 0xFFFE));
}

uint16_t Device::EndTransfer() {
  // A cancelled batch drops all its remaining pages at once, and the feeder count is left as it
  // is.
  if (batchCancelled_) {
    batch_ = 0;
  } else if (batch_ > 0) {
    --batch_;
    if (FeederActive() && feederLeft_ > 0) --feederLeft_;
  }
  caps_.SetDeviceValue(CAP_FEEDERLOADED, feederLeft_ > 0 ? 1 : 0);
  return PendingCount();
}

void Device::ResetPending() { batch_ = 0; }

Transfer Device::TransferPage() {
  Transfer t;
  ++transfers_;
  // Attempts are counted from 1 since Open, failed ones included, so a value of 0 never matches. A
  // value of 2 fails the second attempt.
  if (config_.faults.failTransfer == transfers_) {
    t.error = "transfer failed (injected fault)";
    return t;
  }
  // Fires at most once per Open. With cancelAfter N, N pages are delivered and then the next
  // attempt is cancelled; a value of -1 turns this off. Setting batchCancelled_ makes the
  // following EndTransfer clear the batch.
  if (!cancelDone_ && config_.faults.cancelAfter >= 0 && delivered_ >= config_.faults.cancelAfter) {
    cancelDone_ = batchCancelled_ = true;
    t.outcome = XferOutcome::Cancelled;
    return t;
  }
  // Page numbers count delivered pages only, so a failed or cancelled attempt does not use up a
  // number.
  const int page = delivered_ + 1;
  std::unique_ptr<PagePicture> picture;
  if (config_.pageSource == PageSource::Files) {
    if (config_.files.empty()) {
      t.error = "the profile names no page files";
      return t;
    }
    // The files are reused in turn: with two files, page 3 reads the first.
    const std::string& name = config_.files[(page - 1) % config_.files.size()];
    std::vector<uint8_t> bytes;
    RgbImage image;
    if (!reader_ || !reader_(name, bytes)) {
      t.error = "cannot read " + name;
      return t;
    }
    if (!DecodeBmp(bytes.data(), bytes.size(), image, t.error)) {
      t.error = name + ": " + t.error;
      return t;
    }
    picture = std::make_unique<ImagePage>(std::move(image), config_.physicalWidth, config_.physicalHeight);
  } else {
    picture = std::make_unique<TestChart>(page);
  }
  // RenderDib returns nothing when the frame is empty or the DIB would be too large, and that is
  // reported as low memory.
  auto dib = RenderDib(*picture, Settings());
  if (!dib) {
    t.outcome = XferOutcome::LowMemory;
    t.error = "page too large";
    return t;
  }
  // The fault names a page by its delivered number, the same number the chart prints.
  if (config_.faults.malformedDib == page) {
    MakeMalformed(*dib, config_.faults.malformedKind);
    t.unlockable = config_.faults.malformedKind == MalformedKind::Unlockable;
  }
  ++delivered_;
  t.outcome = XferOutcome::Done;
  t.dib = std::move(*dib);
  return t;
}

Frame Device::ToUnits(Frame f, double factor) const {
  return Frame{f.left * factor, f.top * factor, f.right * factor, f.bottom * factor};
}

Frame Device::FrameInUnits() const { return ToUnits(frame_, caps_.UnitsPerInch()); }

Frame Device::DefaultFrameInUnits() const {
  return ToUnits(Frame{0, 0, config_.physicalWidth, config_.physicalHeight}, caps_.UnitsPerInch());
}

void Device::ResetFrame() { frame_ = Frame{0, 0, config_.physicalWidth, config_.physicalHeight}; }

FrameResult Device::SetFrameInUnits(Frame f) {
  // Converts the frame back to inches and clips it to the glass.
  const Frame in = ToUnits(f, 1.0 / caps_.UnitsPerInch());
  const Frame clipped{std::max(in.left, 0.0), std::max(in.top, 0.0),
                      std::min(in.right, config_.physicalWidth), std::min(in.bottom, config_.physicalHeight)};
  // A frame that has no area after clipping is refused and leaves frame_ unchanged. The negated
  // comparisons also refuse NaN edges.
  if (!(clipped.right > clipped.left) || !(clipped.bottom > clipped.top)) return FrameResult::Refused;
  frame_ = clipped;
  const bool same = clipped.left == in.left && clipped.top == in.top && clipped.right == in.right &&
                    clipped.bottom == in.bottom;
  // The result is Clipped when any edge moved. For example, a right edge of 9 inches on 8.5-inch
  // glass is stored as 8.5.
  return same ? FrameResult::Accepted : FrameResult::Clipped;
}

PageSettings Device::Settings() const {
  PageSettings s;
  s.left = frame_.left;
  s.top = frame_.top;
  s.right = frame_.right;
  s.bottom = frame_.bottom;
  s.xdpi = caps_.Current(ICAP_XRESOLUTION);
  s.ydpi = caps_.Current(ICAP_YRESOLUTION);
  s.pixelType = static_cast<int>(caps_.Current(ICAP_PIXELTYPE));
  s.vanilla = caps_.Current(ICAP_PIXELFLAVOR) == TWPF_VANILLA;
  // Automatic brightness leaves the page as it is.
  s.brightness = caps_.Current(ICAP_AUTOBRIGHT) != 0 ? 0 : caps_.Current(ICAP_BRIGHTNESS);
  s.contrast = caps_.Current(ICAP_CONTRAST);
  return s;
}

ImageDescription Device::Describe() const {
  const PageSettings s = Settings();
  ImageDescription d;
  // Width and height use the same PixelsAcross as RenderDib, so they match the rendered DIB; the
  // resolutions are given back in the current units.
  d.xResolution = caps_.ToUnits(ICAP_XRESOLUTION, s.xdpi);
  d.yResolution = caps_.ToUnits(ICAP_YRESOLUTION, s.ydpi);
  d.width = PixelsAcross(s.left, s.right, s.xdpi);
  d.height = PixelsAcross(s.top, s.bottom, s.ydpi);
  d.pixelType = s.pixelType;
  d.bitsPerPixel = DepthOfPixelType(s.pixelType);
  d.samplesPerPixel = s.pixelType == TWPT_RGB ? 3 : 1;
  // Black-and-white uses 1 bit per sample, while grey and RGB use 8 bits per sample.
  d.bitsPerSample = s.pixelType == TWPT_BW ? 1 : 8;
  return d;
}

}  // namespace vscan
