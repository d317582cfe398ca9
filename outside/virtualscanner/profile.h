// The profile (VirtualScanner.ini) read into a description of each device
// the source offers. Reading goes through a lookup function so that the
// same interpretation serves the profile file and tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vscan {

// Value of key in section, or nothing when the key is absent.
using ProfileLookup =
    std::function<std::optional<std::string>(const std::string& section, const std::string& key)>;

enum class PageSource { Chart, Files };
enum class MalformedKind { Height, ColorCount, HeaderSize, Unlockable };
enum class UIAnswer { None, Scan, Cancel };

struct Faults {
  bool refuseOpen = false;
  bool refuseEnable = false;
  int failTransfer = 0;  // n-th transfer since open fails
  int cancelAfter = -1;  // after this many pages the next transfer is cancelled (-1: never)
  int malformedDib = 0;  // page number with a malformed DIB
  MalformedKind malformedKind = MalformedKind::Height;
};

struct DeviceConfig {
  std::string productName;
  std::string manufacturer;
  std::string productFamily;
  std::string versionInfo;
  bool feeder = false;
  int pages = 3;
  bool unknownCount = false;
  double physicalWidth = 8.5;
  double physicalHeight = 11.7;
  UIAnswer uiAnswer = UIAnswer::None;
  int uiAnswerDelay = 100;
  bool strictStates = false;
  bool alwaysShowUI = false;  // the dialog cannot be hidden
  PageSource pageSource = PageSource::Chart;
  std::vector<std::string> files;
  Faults faults;
};

constexpr int kMaxDevices = 9;

// Number of devices the profile asks for (1 to kMaxDevices).
int ReadDeviceCount(const ProfileLookup& lookup);
// Device number index (from 0): [DeviceN] first, then [Scanner].
DeviceConfig ReadDeviceConfig(const ProfileLookup& lookup, int index);

// Helpers for values of the profile: numbers that do not parse, or lie
// outside [lo, hi], give the fallback.
int ProfileInt(const std::optional<std::string>& text, int fallback, int lo, int hi);
double ProfileDouble(const std::optional<std::string>& text, double fallback, double lo, double hi);
// Comma separated numbers; nothing when any of them does not parse.
std::optional<std::vector<double>> ProfileNumberList(const std::string& text);
// Case-insensitive comparison of profile words.
bool SameWord(const std::string& a, const char* b);

}  // namespace vscan
