// A WIN.INI [TolkTWAIN] key set for one test and removed after it.
#pragma once
#include <windows.h>

namespace tolk {

class WinIniKey {
 public:
  WinIniKey(const char* key, const char* value) : key_(key) { WriteProfileStringA("TolkTWAIN", key, value); }
  ~WinIniKey() { WriteProfileStringA("TolkTWAIN", key_, nullptr); }
  WinIniKey(const WinIniKey&) = delete;
  WinIniKey& operator=(const WinIniKey&) = delete;

 private:
  const char* key_;
};

}  // namespace tolk
