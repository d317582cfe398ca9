// The capability report "TolkTWCP.INI" and the scanner list "TolkTWSC.INI":
// which capabilities are reported in which order, under which names, and
// how one capability's values become keys of its section. The writing
// itself goes through a sink, so the rules need no Windows header.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "scanner/capability_values.h"

namespace tolk {

constexpr const char* kReportFile = "TolkTWCP.INI";
constexpr const char* kScannerListFile = "TolkTWSC.INI";
constexpr const char* kDefaultScannerSection = "Default Scanner";
constexpr const char* kSupportedCapsSection = "Supported Caps";
constexpr const char* kMiscSection = "MISC";
constexpr const char* kScannersSection = "Scanners Available";
constexpr int kMaxListedScanners = 99;

// Capabilities `_TolkGetCaps` reports, in report order.
constexpr uint16_t kReportedCapabilities[] = {0x1101, 0x1103, 0x1118, 0x1119, 0x0102, 0x0101, 0x112B,
                                              0x111F, 0x1127, 0x1100, 0x1111, 0x1112, 0x1002};

// Report name of a capability, or nullptr for one the report does not name.
const char* CapabilityName(uint16_t capability);

// Receives the keys of the report in the order they are written.
class ProfileSink {
 public:
  virtual ~ProfileSink() = default;
  virtual void Write(const char* section, const char* key, const std::string& value) = 0;
};

// What the range rule may ask the source while it works.
struct RangeProbe {
  // Tries whether the source takes `max` (and restores its value after).
  std::function<bool(int32_t max)> acceptsMax;
  // The capability's default, nothing when it cannot be read.
  std::function<std::optional<float>()> readDefault;
};

struct RangeReport {
  int32_t min = 0, max = 0, step = 0, defaultValue = 0;
  bool substituted = false;
};

// Minimum, maximum, step and default of brightness, contrast and the
// resolutions from whatever container the source gave.
RangeReport ApplyRangeRule(const TCapabilityValues& v, const RangeProbe& probe);

// Writes one capability's section (or its MISC key) from its values.
void WriteCapabilitySection(ProfileSink& sink, uint16_t capability, const TCapabilityValues& v,
                            const RangeProbe& probe);

// "%x" of a capability code, as the "Supported Caps" lines hold it.
std::string HexCode(uint16_t capability);

}  // namespace tolk
