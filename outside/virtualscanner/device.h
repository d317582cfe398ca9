// The scanner itself, apart from the protocol: its capabilities, the scan
// frame, the pages on the glass or in the feeder, the pages of one batch
// (the pending transfers) and the faults the profile injects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "outside/virtualscanner/capabilities.h"
#include "outside/virtualscanner/page_render.h"
#include "outside/virtualscanner/profile.h"

namespace vscan {

// Reads a whole file named by the profile; false when it cannot.
using FileReader = std::function<bool(const std::string& name, std::vector<uint8_t>& bytes)>;

struct Frame {
  double left = 0, top = 0, right = 0, bottom = 0;  // inches
};

enum class FrameResult { Accepted, Clipped, Refused };

enum class XferOutcome { Done, Failed, Cancelled, LowMemory };

struct Transfer {
  XferOutcome outcome = XferOutcome::Failed;
  std::vector<uint8_t> dib;  // a packed DIB when Done
  bool unlockable = false;   // handed over in a block that cannot be locked
  std::string error;
};

struct ImageDescription {
  double xResolution = 0, yResolution = 0;  // in the current units
  int width = 0, height = 0;
  int samplesPerPixel = 0;
  int bitsPerSample = 0;
  int bitsPerPixel = 0;
  int pixelType = 0;
};

constexpr uint16_t kUnknownCount = 0xFFFF;

class Device {
 public:
  Device(DeviceConfig config, const ProfileLookup& lookup, FileReader reader);

  const DeviceConfig& Config() const { return config_; }
  CapabilitySet& Caps() { return caps_; }
  const CapabilitySet& Caps() const { return caps_; }

  // A session begins: the feeder is filled and pages are counted from 1.
  void Open();
  // The source is enabled: the pages of this batch are fixed.
  void StartBatch();
  // Pending transfers as reported to the application.
  uint16_t PendingCount() const;
  // The next page of the batch.
  Transfer TransferPage();
  // A page is done with (transferred, cancelled or skipped); returns the
  // pending count that follows.
  uint16_t EndTransfer();
  // Drops the pages still pending.
  void ResetPending();

  // Scan frame in the current units, and setting it.
  Frame FrameInUnits() const;
  Frame DefaultFrameInUnits() const;
  FrameResult SetFrameInUnits(Frame f);
  void ResetFrame();

  ImageDescription Describe() const;
  PageSettings Settings() const;

 private:
  bool FeederActive() const;
  Frame ToUnits(Frame f, double factor) const;

  DeviceConfig config_;
  CapabilitySet caps_;
  FileReader reader_;
  Frame frame_;  // inches
  int feederLeft_ = 0;
  int batch_ = 0;
  bool batchCancelled_ = false;
  bool cancelDone_ = false;
  int transfers_ = 0;  // transfer attempts since open
  int delivered_ = 0;  // pages delivered since open
};

}  // namespace vscan
