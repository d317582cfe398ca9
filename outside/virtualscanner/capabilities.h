// The scanner's capability set: the built-in capabilities, the changes a
// profile makes to them, and the rules between them (pixel type and bit
// depth, units). Answers the capability messages with container bytes or a
// condition code.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "outside/virtualscanner/capability.h"
#include "outside/virtualscanner/profile.h"

namespace vscan {

// Outcome of one capability message: a return and condition code, and for
// the reading messages the container bytes with their container code.
struct CapAnswer {
  uint16_t rc = 0;  // TWRC_...
  uint16_t cc = 0;  // TWCC_...
  uint16_t conType = 0;
  std::vector<uint8_t> container;
};

class CapabilitySet {
 public:
  // Built-ins for a device, then the profile's capability sections.
  CapabilitySet(const DeviceConfig& device, const ProfileLookup& lookup);

  // msg is MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET or MSG_RESET;
  // for MSG_SET conType and data describe the application's container.
  CapAnswer Handle(uint16_t msg, uint16_t cap, uint16_t conType, const uint8_t* data, size_t size);

  bool Supported(uint16_t cap) const;
  // Current value in the scanner's own units (inches, dots per inch).
  double Current(uint16_t cap) const;
  // Sets a value the device itself changes (feeder loaded), bypassing the
  // read-only rule.
  void SetDeviceValue(uint16_t cap, double value);

  // Units conversion: a value of cap in inches to the current units, and back.
  double ToUnits(uint16_t cap, double inches) const;
  double FromUnits(uint16_t cap, double value) const;
  // Length of one inch in the current units.
  double UnitsPerInch() const;

  static const char* Name(uint16_t cap);

 private:
  Capability* Find(uint16_t cap);
  const Capability* Find(uint16_t cap) const;
  CapAnswer Get(const Capability& c) const;
  CapAnswer Set(Capability& c, uint16_t conType, const uint8_t* data, size_t size);
  void Apply(Capability& c, double value);
  void Add(Capability c);
  void ApplyProfile(Capability& c, const ProfileLookup& lookup);

  std::map<uint16_t, Capability> caps_;
};

// Bit depth that belongs to a pixel type (1, 8, 24).
int DepthOfPixelType(int pixelType);

}  // namespace vscan
