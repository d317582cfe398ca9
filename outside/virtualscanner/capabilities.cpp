/*
 * Holds the scanner's capabilities in a map keyed by id. The constructor adds built-ins for the
 * device, hides feeder ones without a feeder, then lets each profile section change support,
 * flags, container, values, default and current. Handle answers each message from that map: Get
 * encodes the whole domain, Set decodes and checks an application's value, and Apply stores it,
 * keeping the bit depth tied to the pixel type. Resolutions and lengths stay in inches and are
 * converted to the current units only when a message is answered or read.
 */
#include "outside/virtualscanner/capabilities.h"

#include <cmath>

#include "scanner/twain.h"

namespace vscan {
namespace {

using namespace twain;

constexpr double kCmPerInch = 2.54;
constexpr size_t kMaxListItems = 1000;

// The current value starts at the default.
Capability Make(uint16_t id, uint16_t type, Container container, Domain domain, double def,
                bool readOnly = false) {
  Capability c;
  c.id = id;
  c.itemType = type;
  c.container = container;
  c.domain = std::move(domain);
  c.defaultValue = def;
  c.current = def;
  c.readOnly = readOnly;
  return c;
}

CapAnswer Fail(uint16_t cc) {
  CapAnswer a;
  a.rc = TWRC_FAILURE;
  a.cc = cc;
  return a;
}

// Index of the item closest to v; an empty list gives 0.
uint32_t IndexOf(const std::vector<double>& items, double v) {
  uint32_t best = 0;
  for (uint32_t i = 1; i < items.size(); ++i)
    if (std::fabs(items[i] - v) < std::fabs(items[best] - v)) best = i;
  return best;
}

bool IsResolution(uint16_t cap) { return cap == ICAP_XRESOLUTION || cap == ICAP_YRESOLUTION; }
bool IsLength(uint16_t cap) { return cap == ICAP_PHYSICALWIDTH || cap == ICAP_PHYSICALHEIGHT; }

}  // namespace

int DepthOfPixelType(int pixelType) {
  switch (pixelType) {
    case TWPT_BW: return 1;
    case TWPT_GRAY: return 8;
    default: return 24;
  }
}

// Every capability the constructor adds needs a name here, since ApplyProfile builds its section
// name from this result; unknown ids give null.
const char* CapabilitySet::Name(uint16_t cap) {
  switch (cap) {
    case CAP_XFERCOUNT: return "CAP_XFERCOUNT";
    case ICAP_COMPRESSION: return "ICAP_COMPRESSION";
    case ICAP_PIXELTYPE: return "ICAP_PIXELTYPE";
    case ICAP_UNITS: return "ICAP_UNITS";
    case ICAP_XFERMECH: return "ICAP_XFERMECH";
    case CAP_FEEDERENABLED: return "CAP_FEEDERENABLED";
    case CAP_FEEDERLOADED: return "CAP_FEEDERLOADED";
    case CAP_SUPPORTEDCAPS: return "CAP_SUPPORTEDCAPS";
    case CAP_AUTOFEED: return "CAP_AUTOFEED";
    case ICAP_AUTOBRIGHT: return "ICAP_AUTOBRIGHT";
    case ICAP_BRIGHTNESS: return "ICAP_BRIGHTNESS";
    case ICAP_CONTRAST: return "ICAP_CONTRAST";
    case ICAP_PHYSICALWIDTH: return "ICAP_PHYSICALWIDTH";
    case ICAP_PHYSICALHEIGHT: return "ICAP_PHYSICALHEIGHT";
    case ICAP_XRESOLUTION: return "ICAP_XRESOLUTION";
    case ICAP_YRESOLUTION: return "ICAP_YRESOLUTION";
    case ICAP_PIXELFLAVOR: return "ICAP_PIXELFLAVOR";
    case ICAP_PIXELFLAVORCODES: return "ICAP_PIXELFLAVORCODES";
    case ICAP_BITDEPTH: return "ICAP_BITDEPTH";
    default: return nullptr;
  }
}

CapabilitySet::CapabilitySet(const DeviceConfig& device, const ProfileLookup& lookup) {
  const Domain boolean = Domain::List({0, 1});
  const Domain resolutions = Domain::List({75, 100, 150, 200, 300, 600});
  Add(Make(CAP_XFERCOUNT, TWTY_INT16, Container::OneValue, Domain::Range(-1, 32767, 1), -1));
  Add(Make(ICAP_COMPRESSION, TWTY_UINT16, Container::Enumeration, Domain::List({0}), 0));
  Add(Make(ICAP_PIXELTYPE, TWTY_UINT16, Container::Enumeration,
           Domain::List({TWPT_BW, TWPT_GRAY, TWPT_RGB}), TWPT_BW));
  Add(Make(ICAP_UNITS, TWTY_UINT16, Container::Enumeration,
           Domain::List({TWUN_INCHES, TWUN_CENTIMETERS}), TWUN_INCHES));
  Add(Make(ICAP_XFERMECH, TWTY_UINT16, Container::Enumeration, Domain::List({TWSX_NATIVE}),
           TWSX_NATIVE));
  Add(Make(CAP_FEEDERENABLED, TWTY_BOOL, Container::OneValue, boolean, 1));
  Add(Make(CAP_FEEDERLOADED, TWTY_BOOL, Container::OneValue, boolean, 1, true));
  Add(Make(CAP_AUTOFEED, TWTY_BOOL, Container::OneValue, boolean, 1));
  Add(Make(CAP_SUPPORTEDCAPS, TWTY_UINT16, Container::Array, Domain::List({}), 0, true));
  Add(Make(ICAP_AUTOBRIGHT, TWTY_BOOL, Container::OneValue, boolean, 0));
  Add(Make(ICAP_BRIGHTNESS, TWTY_FIX32, Container::Range, Domain::Range(-1000, 1000, 1), 0));
  Add(Make(ICAP_CONTRAST, TWTY_FIX32, Container::Range, Domain::Range(-1000, 1000, 1), 0));
  Add(Make(ICAP_PHYSICALWIDTH, TWTY_FIX32, Container::OneValue,
           Domain::List({device.physicalWidth}), device.physicalWidth, true));
  Add(Make(ICAP_PHYSICALHEIGHT, TWTY_FIX32, Container::OneValue,
           Domain::List({device.physicalHeight}), device.physicalHeight, true));
  Add(Make(ICAP_XRESOLUTION, TWTY_FIX32, Container::Enumeration, resolutions, 100));
  Add(Make(ICAP_YRESOLUTION, TWTY_FIX32, Container::Enumeration, resolutions, 100));
  Add(Make(ICAP_PIXELFLAVOR, TWTY_UINT16, Container::Enumeration,
           Domain::List({TWPF_CHOCOLATE, TWPF_VANILLA}), TWPF_CHOCOLATE));
  Add(Make(ICAP_PIXELFLAVORCODES, TWTY_UINT16, Container::Array,
           Domain::List({TWPF_CHOCOLATE, TWPF_VANILLA}), TWPF_CHOCOLATE, true));
  Add(Make(ICAP_BITDEPTH, TWTY_UINT16, Container::Enumeration, Domain::List({1}), 1));

  // Profiles can only turn support off, never on, so without a feeder these stay hidden.
  if (!device.feeder) {
    for (uint16_t cap : {CAP_FEEDERENABLED, CAP_FEEDERLOADED, CAP_AUTOFEED}) caps_[cap].supported = false;
  }
  for (auto& entry : caps_) ApplyProfile(entry.second, lookup);
  // The bit depth follows whatever pixel type the profile left current.
  Apply(caps_[ICAP_PIXELTYPE], caps_[ICAP_PIXELTYPE].current);
}

void CapabilitySet::Add(Capability c) { caps_[c.id] = std::move(c); }

void CapabilitySet::ApplyProfile(Capability& c, const ProfileLookup& lookup) {
  const std::string section = Name(c.id);
  // CAP_SUPPORTEDCAPS can never be switched off.
  if (c.id != CAP_SUPPORTEDCAPS && ProfileInt(lookup(section, "Supported"), 1, 0, 1) == 0)
    c.supported = false;
  // ReadOnly and Nearest can only be turned on here.
  if (ProfileInt(lookup(section, "ReadOnly"), 0, 0, 1) == 1) c.readOnly = true;
  if (ProfileInt(lookup(section, "Nearest"), 0, 0, 1) == 1) c.nearest = true;
  if (auto k = lookup(section, "Container")) {
    if (SameWord(*k, "OneValue")) c.container = Container::OneValue;
    if (SameWord(*k, "Range")) c.container = Container::Range;
    if (SameWord(*k, "Enumeration")) c.container = Container::Enumeration;
    if (SameWord(*k, "Array")) c.container = Container::Array;
  }
  // The bit depth's values follow the pixel type; the list of supported
  // capabilities is what it is.
  if (c.id == ICAP_BITDEPTH || c.id == CAP_SUPPORTEDCAPS) return;
  // A Values list replaces the domain; otherwise a Min or Max makes a range, the missing bound
  // kept from the old domain and the step defaulting to 1.
  if (auto v = lookup(section, "Values")) {
    if (auto list = ProfileNumberList(*v); list && !list->empty()) c.domain = Domain::List(*list);
  } else if (lookup(section, "Min") || lookup(section, "Max")) {
    const double lo = ProfileDouble(lookup(section, "Min"), c.domain.Smallest(), -1e6, 1e6);
    const double hi = ProfileDouble(lookup(section, "Max"), c.domain.Largest(), -1e6, 1e6);
    const double step = ProfileDouble(lookup(section, "Step"), 1, 1e-4, 1e6);
    c.domain = Domain::Range(lo, hi, step);
  }
  auto allowed = [&](double v) { return c.domain.Match(v); };
  const double fallback = c.domain.isList ? (c.domain.list.empty() ? 0 : c.domain.list.front()) : c.domain.min;
  const double def = ProfileDouble(lookup(section, "Default"), c.defaultValue, -1e6, 1e6);
  // Falls back in order: the profile's default, the built-in one if still allowed, then the first
  // list item or the range minimum. Example: resolutions with Default 250 keep 100.
  c.defaultValue = allowed(def).value_or(allowed(c.defaultValue).value_or(fallback));
  const double cur = ProfileDouble(lookup(section, "Current"), c.defaultValue, -1e6, 1e6);
  // Current must also lie in the domain, else it takes the default.
  c.current = allowed(cur).value_or(c.defaultValue);
}

// Unsupported capabilities are treated as absent by every message.
Capability* CapabilitySet::Find(uint16_t cap) {
  auto it = caps_.find(cap);
  return it == caps_.end() || !it->second.supported ? nullptr : &it->second;
}

const Capability* CapabilitySet::Find(uint16_t cap) const {
  auto it = caps_.find(cap);
  return it == caps_.end() || !it->second.supported ? nullptr : &it->second;
}

bool CapabilitySet::Supported(uint16_t cap) const { return Find(cap) != nullptr; }

// A disabled capability gives its default, an unknown id 0.
double CapabilitySet::Current(uint16_t cap) const {
  const Capability* c = Find(cap);
  if (c != nullptr) return c->current;
  auto it = caps_.find(cap);
  return it == caps_.end() ? 0 : it->second.defaultValue;
}

// No domain, support or read-only check; unknown ids are ignored.
void CapabilitySet::SetDeviceValue(uint16_t cap, double value) {
  auto it = caps_.find(cap);
  if (it != caps_.end()) it->second.current = value;
}

double CapabilitySet::UnitsPerInch() const {
  return Current(ICAP_UNITS) == TWUN_CENTIMETERS ? kCmPerInch : 1.0;
}

// Resolutions divide and lengths multiply: in centimetres 300 dots per inch show as about 118.11,
// and 8.5 inches as 21.59.
double CapabilitySet::ToUnits(uint16_t cap, double inches) const {
  if (IsResolution(cap)) return inches / UnitsPerInch();
  if (IsLength(cap)) return inches * UnitsPerInch();
  return inches;
}

double CapabilitySet::FromUnits(uint16_t cap, double value) const {
  if (IsResolution(cap)) return value * UnitsPerInch();
  if (IsLength(cap)) return value / UnitsPerInch();
  return value;
}

// Choosing a pixel type narrows the bit depth to one value: RGB gives a list of just 24, as both
// default and current.
void CapabilitySet::Apply(Capability& c, double value) {
  c.current = value;
  if (c.id == ICAP_PIXELTYPE) {
    Capability& depth = caps_[ICAP_BITDEPTH];
    const double d = DepthOfPixelType(static_cast<int>(value));
    depth.domain = Domain::List({d});
    depth.current = depth.defaultValue = d;
  }
}

CapAnswer CapabilitySet::Get(const Capability& c) const {
  CapAnswer a;
  a.conType = ContainerCode(c.container);
  // Lists every supported id in ascending id order, ignoring the domain.
  if (c.id == CAP_SUPPORTEDCAPS) {
    std::vector<double> ids;
    for (const auto& entry : caps_)
      if (entry.second.supported) ids.push_back(entry.first);
    a.container = EncodeArray(c.itemType, ids);
    return a;
  }
  auto conv = [&](double v) { return ToUnits(c.id, v); };
  std::vector<double> items;
  if (c.container == Container::Enumeration || c.container == Container::Array) {
    // A range with more than 1000 steps cannot be listed and falls through to a range answer.
    auto list = c.domain.AsList(kMaxListItems);
    if (list) {
      for (double v : *list) items.push_back(conv(v));
      if (c.container == Container::Array) {
        a.container = EncodeArray(c.itemType, items);
      } else {
        // Indices are looked up in the unconverted list, so units do not affect them.
        a.container = EncodeEnumeration(c.itemType, items, IndexOf(*list, c.current),
                                        IndexOf(*list, c.defaultValue));
      }
      return a;
    }
  }
  if (c.container == Container::OneValue) {
    a.container = EncodeOneValue(c.itemType, conv(c.current));
    return a;
  }
  // A range, or a list shown as one.
  a.conType = TWON_RANGE;
  // For a list the step is the gap between its first two items: the resolutions give 75 to 600
  // step 25.
  double lo = c.domain.Smallest(), hi = c.domain.Largest(), step = c.domain.step;
  if (c.domain.isList) step = c.domain.list.size() > 1 ? std::fabs(c.domain.list[1] - c.domain.list[0]) : 1;
  a.container = EncodeRange(c.itemType, conv(lo), conv(hi), conv(step), conv(c.defaultValue),
                            conv(c.current));
  return a;
}

CapAnswer CapabilitySet::Set(Capability& c, uint16_t conType, const uint8_t* data, size_t size) {
  if (c.readOnly) return Fail(TWCC_CAPBADOPERATION);
  auto request = DecodeSetRequest(conType, data, size);
  if (!request) return Fail(TWCC_BADVALUE);
  // Read at the capability's item type, then converted back to inches.
  const double value = FromUnits(c.id, ValueInType(c.itemType, *request));
  auto match = c.domain.Match(value);
  // With Nearest, a range value is snapped to its step even inside the range: 10.5 on -1000..1000
  // step 1 becomes 11, answered with TWRC_CHECKSTATUS.
  if (c.nearest && !std::isnan(value)) {
    // Set as near as the scanner can (off the list, off the range, or
    // between its steps), and said so.
    const double nearest = c.domain.Nearest(value);
    if (!match || std::fabs(nearest - *match) > 1e-3) {
      Apply(c, nearest);
      CapAnswer a;
      a.rc = TWRC_CHECKSTATUS;
      return a;
    }
  }
  // A transfer count of 0 is refused; -1 and positive counts pass.
  if (!match || (c.id == CAP_XFERCOUNT && *match == 0)) return Fail(TWCC_BADVALUE);
  Apply(c, *match);
  // A zeroed answer with no container.
  return CapAnswer{};
}

CapAnswer CapabilitySet::Handle(uint16_t msg, uint16_t cap, uint16_t conType, const uint8_t* data,
                                size_t size) {
  Capability* c = Find(cap);
  if (c == nullptr) return Fail(TWCC_CAPUNSUPPORTED);
  switch (msg) {
    case MSG_GET:
      return Get(*c);
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT: {
      CapAnswer a;
      a.conType = TWON_ONEVALUE;
      // CAP_SUPPORTEDCAPS always answers with its full array.
      if (c->id == CAP_SUPPORTEDCAPS) return Get(*c);
      const double v = msg == MSG_GETCURRENT ? c->current : c->defaultValue;
      a.container = EncodeOneValue(c->itemType, ToUnits(c->id, v));
      return a;
    }
    case MSG_SET:
      return Set(*c, conType, data, size);
    case MSG_RESET:
      if (c->readOnly) return Fail(TWCC_CAPBADOPERATION);
      // Reset answers as MSG_GET does, with the whole domain after the change.
      Apply(*c, c->defaultValue);
      return Get(*c);
    default:
      return Fail(TWCC_BADPROTOCOL);
  }
}

}  // namespace vscan
