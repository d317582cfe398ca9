/*
 * Reads each virtual scanner's settings through a lookup that returns the text of a section and
 * key, or nothing. Per-device keys come from section DeviceN (N counted from 1) and fall back to
 * section Scanner. The Pages and Faults sections are read without a per-device section. Every
 * number is parsed strictly and replaced by its default when missing, malformed or out of range,
 * so a bad profile gives default values instead of an error.
 */
#include "outside/virtualscanner/profile.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "win/text.h"

namespace vscan {
namespace {

// isspace gets unsigned char values, because a negative char would be undefined behaviour.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The whole trimmed text must be one finite number. " 12 " gives 12, while "12x", an out-of-range
// value (errno set) and infinity or NaN give nothing.
std::optional<double> ParseNumber(const std::string& raw) {
  const std::string s = Trim(raw);
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

// Compares without regard to case, after trimming surrounding spaces.
bool SameWord(const std::string& a, const char* b) { return win::EqualsNoCase(Trim(a), b); }

int ProfileInt(const std::optional<std::string>& text, int fallback, int lo, int hi) {
  if (!text) return fallback;
  const auto v = ParseNumber(*text);
  // The value must be whole: "3.0" gives 3, but "2.5" gives the fallback.
  if (!v || *v != std::trunc(*v) || *v < lo || *v > hi) return fallback;
  return static_cast<int>(*v);
}

double ProfileDouble(const std::optional<std::string>& text, double fallback, double lo, double hi) {
  if (!text) return fallback;
  const auto v = ParseNumber(*text);
  if (!v || *v < lo || *v > hi) return fallback;
  return *v;
}

// Splits the text on commas; any empty item, including empty text or a trailing comma, makes the
// whole list fail. For "1,2" the loop reads 1 and then 2, and start becomes size + 1, which ends
// it.
std::optional<std::vector<double>> ProfileNumberList(const std::string& text) {
  std::vector<double> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const auto v = ParseNumber(text.substr(start, comma - start));
    if (!v) return std::nullopt;
    out.push_back(*v);
    start = comma + 1;
  }
  return out;
}

int ReadDeviceCount(const ProfileLookup& lookup) {
  return ProfileInt(lookup("Scanner", "Devices"), 1, 1, kMaxDevices);
}

DeviceConfig ReadDeviceConfig(const ProfileLookup& lookup, int index) {
  // Index 0 reads section Device1.
  const std::string own = "Device" + std::to_string(index + 1);
  auto get = [&](const char* key) {
    auto v = lookup(own, key);
    return v ? v : lookup("Scanner", key);
  };
  auto flag = [&](const char* section, const char* key) {
    return ProfileInt(lookup(section, key), 0, 0, 1) == 1;
  };

  DeviceConfig c;
  // From the second device on, the default name is numbered: index 1 gives "Virtual Scanner 2".
  c.productName = get("ProductName").value_or(
      index == 0 ? "Virtual Scanner" : "Virtual Scanner " + std::to_string(index + 1));
  // Names travel in 34-byte fields.
  auto fit = [](std::string s) { return s.substr(0, 33); };
  c.productName = fit(c.productName);
  c.manufacturer = fit(get("Manufacturer").value_or("Trevalex Test Devices"));
  c.productFamily = fit(get("ProductFamily").value_or("Virtual Scanner"));
  c.versionInfo = fit(get("VersionInfo").value_or("Virtual Scanner 1.0"));
  c.feeder = ProfileInt(get("Feeder"), 0, 0, 1) == 1;
  c.pages = ProfileInt(get("Pages"), 3, 1, 10000);
  c.unknownCount = ProfileInt(get("UnknownCount"), 0, 0, 1) == 1;
  c.physicalWidth = ProfileDouble(get("PhysicalWidth"), 8.5, 0.5, 100);
  c.physicalHeight = ProfileDouble(get("PhysicalHeight"), 11.7, 0.5, 100);
  // An unrecognised answer leaves uiAnswer at its default.
  if (auto a = get("UIAnswer")) {
    if (SameWord(*a, "Scan")) c.uiAnswer = UIAnswer::Scan;
    if (SameWord(*a, "Cancel")) c.uiAnswer = UIAnswer::Cancel;
  }
  c.uiAnswerDelay = ProfileInt(get("UIAnswerDelay"), 100, 0, 60000);
  c.strictStates = ProfileInt(get("StrictStates"), 0, 0, 1) == 1;
  c.alwaysShowUI = ProfileInt(get("AlwaysShowUI"), 0, 0, 1) == 1;

  // Only the word Files changes the page source; any other value leaves pageSource at its default.
  if (auto s = lookup("Pages", "Source"); s && SameWord(*s, "Files")) {
    c.pageSource = PageSource::Files;
    // Files are read as File1, File2 and so on up to the first missing or blank key, so a gap ends
    // the list.
    for (int i = 1;; ++i) {
      auto f = lookup("Pages", "File" + std::to_string(i));
      if (!f || Trim(*f).empty()) break;
      c.files.push_back(Trim(*f));
    }
  }

  c.faults.refuseOpen = flag("Faults", "RefuseOpen");
  c.faults.refuseEnable = flag("Faults", "RefuseEnable");
  const int big = std::numeric_limits<int>::max();
  // The default of 0 never matches, because attempts are counted from 1. CancelAfter uses -1 to
  // mean off.
  c.faults.failTransfer = ProfileInt(lookup("Faults", "FailTransfer"), 0, 0, big);
  c.faults.cancelAfter = ProfileInt(lookup("Faults", "CancelAfter"), -1, -1, big);
  c.faults.malformedDib = ProfileInt(lookup("Faults", "MalformedDib"), 0, 0, big);
  // An unrecognised kind leaves malformedKind at its default.
  if (auto k = lookup("Faults", "MalformedKind")) {
    if (SameWord(*k, "ColorCount")) c.faults.malformedKind = MalformedKind::ColorCount;
    if (SameWord(*k, "HeaderSize")) c.faults.malformedKind = MalformedKind::HeaderSize;
    if (SameWord(*k, "Unlockable")) c.faults.malformedKind = MalformedKind::Unlockable;
  }
  return c;
}

}  // namespace vscan
