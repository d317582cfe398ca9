/*
 * Turns a capability's values into a profile section through ProfileSink, with a layout chosen by
 * capability: a number for the physical sizes, names by position for pixel types and units, fixed
 * flavor entries, a derived range for brightness, contrast and resolutions, and index/value pairs
 * for the rest. The range rule works out min, max, step and a default from the value list, and
 * uses the probe to read the current default and to test a mirrored maximum. Capabilities without
 * a name write nothing.
 */
#include "scanner/capability_report.h"

#include <cstdio>
#include <cstdlib>

#include "scanner/twain.h"

namespace tolk {

namespace {

// Written by position only, so the first entries are marked whatever values the list holds; the
// sizes 9 and 6 passed by WriteCapabilitySection match these arrays.
constexpr const char* kPixelTypeNames[] = {"BLACK AND WHITE", "GRAYSCALE", "RGB COLOUR",
                                           "PALETTE",         "CMY",       "CMYK",
                                           "YUV",             "YUVK",      "CIEXYZ"};
constexpr const char* kUnitNames[] = {"INCHES", "CENTIMETERS", "PICAS", "POINTS", "TWIPS", "PIXELS"};

std::string Decimal(int32_t v) { return std::to_string(v); }

std::string TwoDecimals(float v) {
  char buf[64];
  // "%2.2f" gives two digits after the point, for example 8.5 becomes "8.50".
  std::snprintf(buf, sizeof buf, "%2.2f", static_cast<double>(v));
  return buf;
}

// Highest index a record's count lets a "for i from 0 to n" loop reach.
int32_t LastIndex(const TCapabilityValues& v) {
  if (v.count < 0) return -1;
  // For example, a count of 3 gives 3, so the loops visit indices 0 to 3.
  return v.count < kMaxCapabilityValues ? v.count : kMaxCapabilityValues - 1;
}

void WriteNamesByPosition(ProfileSink& sink, const char* section, const char* const* names,
                          int32_t available, const TCapabilityValues& v) {
  // The lower of the record's last index and the last name, so no name beyond the array is read.
  const int32_t last = LastIndex(v) < available - 1 ? LastIndex(v) : available - 1;
  for (int32_t i = 0; i <= last; ++i) sink.Write(section, names[i], "Yes");
}

}  // namespace

const char* CapabilityName(uint16_t capability) {
  switch (capability) {
    case twain::ICAP_BRIGHTNESS: return "ICAP_BRIGHTNESS";
    case twain::ICAP_CONTRAST: return "ICAP_CONTRAST";
    case twain::ICAP_XRESOLUTION: return "ICAP_XRESOLUTION";
    case twain::ICAP_YRESOLUTION: return "ICAP_YRESOLUTION";
    case twain::ICAP_UNITS: return "ICAP_UNITS";
    case twain::ICAP_PIXELTYPE: return "ICAP_PIXELTYPE";
    case twain::ICAP_BITDEPTH: return "ICAP_BITDEPTH";
    case twain::ICAP_PIXELFLAVOR: return "ICAP_PIXELFLAVOR";
    case twain::ICAP_AUTOBRIGHT: return "ICAP_AUTOBRIGHT";
    case twain::ICAP_PHYSICALWIDTH: return "ICAP_PHYSICALWIDTH";
    case twain::ICAP_PHYSICALHEIGHT: return "ICAP_PHYSICALHEIGHT";
    case twain::CAP_FEEDERENABLED: return "CAP_FEEDERENABLED";
    default: return nullptr;
  }
}

std::string HexCode(uint16_t capability) {
  char buf[8];
  // Lowercase hex without a prefix; the buffer fits the four digits of any 16-bit value.
  std::snprintf(buf, sizeof buf, "%x", capability);
  return buf;
}

RangeReport ApplyRangeRule(const TCapabilityValues& v, const RangeProbe& probe) {
  RangeReport r;
  int32_t min = 9999, max = -9999, step = 0;
  const int32_t n = v.count;
  // With one value or none, the range -100 to 100 with step 1 is used and marked as substituted.
  if (n <= 1) {
    min = -100;
    max = 100;
    step = 1;
    r.substituted = true;
  } else if (n <= 4) {
    min = TruncateToInt(v.values[0]);
    max = TruncateToInt(v.values[1]);
    step = TruncateToInt(v.values[2]);
  } else {
    // Every item of the list is kept, in list order.
    const int32_t last = LastIndex(v);
    for (int32_t i = 0; i <= last; ++i) {
      const int32_t k = TruncateToInt(v.values[i]);
      if (k < min) min = k;
      if (k > max) max = k;
    }
    step = TruncateToInt(static_cast<double>(TruncateToInt(v.values[0])) - TruncateToInt(v.values[1]));
    // A list that runs from a negative number up to 0 is mirrored, for example -50..0 becomes
    // -50..50, but only when the probe accepts 50; otherwise max returns to 0.
    if (max == 0 && min < 0) {
      max = min == INT32_MIN ? INT32_MAX : -min;
      if (!probe.acceptsMax || !probe.acceptsMax(max)) max = 0;
    }
  }
  if (min > max) std::swap(min, max);
  r.min = min;
  r.max = max;
  if (step == 0) step = 1;
  // The step is made positive, with INT32_MIN mapped to INT32_MAX because its negation does not
  // fit.
  if (step < 0) step = step == INT32_MIN ? INT32_MAX : -step;
  r.step = step;

  auto negate = [](int32_t x) { return x == INT32_MIN ? INT32_MAX : -x; };
  auto difference = [](int32_t a, int32_t b) {
    return TruncateToInt(static_cast<double>(a) - static_cast<double>(b));
  };
  std::optional<float> read = probe.readDefault ? probe.readDefault() : std::nullopt;
  double d = read ? *read : 0.0;
  // The default must lie strictly inside the range. Otherwise a range from 0 with max above 1
  // takes half of max, and a negative min is mirrored and the default becomes max minus that. For
  // example, min 0, max 200 and read 150 stays at 150, while read 250 becomes 100.
  if (!(min < d && d < max)) {
    if (min >= 0 && max > 1) {
      d = max / 2;
    } else if (min < 0) {
      min = negate(min);
      d = difference(max, min);
    }
  }
  int32_t value = TruncateToInt(d);
  if (value <= min || value >= max) {
    if (min < 0) min = negate(min);
    value = difference(max, min);
  }
  // A default within 20 of max is replaced by max minus min. For example, 0..100 with 90 becomes
  // 100. Changes to min here feed only the default, because r.min was stored before.
  if (static_cast<double>(value) >= static_cast<double>(max) - 20 && max > 1) {
    if (min < 0) min = negate(min);
    value = difference(max, min);
  }
  r.defaultValue = value;
  return r;
}

void WriteCapabilitySection(ProfileSink& sink, uint16_t capability, const TCapabilityValues& v,
                            const RangeProbe& probe) {
  const char* name = CapabilityName(capability);
  if (!name) return;
  switch (capability) {
    case twain::ICAP_PHYSICALWIDTH:
    case twain::ICAP_PHYSICALHEIGHT:
      // Only the first value is written, into the misc section rather than a section of its own.
      sink.Write(kMiscSection, name, TwoDecimals(v.values[0]));
      return;
    case twain::ICAP_PIXELTYPE:
      WriteNamesByPosition(sink, name, kPixelTypeNames, 9, v);
      return;
    case twain::ICAP_UNITS:
      WriteNamesByPosition(sink, name, kUnitNames, 6, v);
      return;
    case twain::ICAP_PIXELFLAVOR:
      // Chocolate is always written, and vanilla only when the record holds at least one value.
      sink.Write(name, "TWPF_CHOCOLATE", "Yes");
      if (v.count > 0) sink.Write(name, "TWPF_VANILLA", "Yes");
      return;
    case twain::ICAP_BRIGHTNESS:
    case twain::ICAP_CONTRAST:
    case twain::ICAP_XRESOLUTION:
    case twain::ICAP_YRESOLUTION: {
      const RangeReport r = ApplyRangeRule(v, probe);
      if (r.substituted) sink.Write(name, "SubstitutedValues", "True");
      sink.Write(name, "MinValue", Decimal(r.min));
      sink.Write(name, "MaxValue", Decimal(r.max));
      sink.Write(name, "StepValue", Decimal(r.step));
      sink.Write(name, "DefaultValue", Decimal(r.defaultValue));
      return;
    }
    default: {
      const int32_t last = LastIndex(v);
      // Each index from 0 to the last index is written with its value truncated to an integer.
      for (int32_t i = 0; i <= last; ++i) sink.Write(name, Decimal(i).c_str(), Decimal(TruncateToInt(v.values[i])));
      return;
    }
  }
}

}  // namespace tolk
