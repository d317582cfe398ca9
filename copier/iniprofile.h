// A ProfileReader over a real INI file.
#pragma once
#include <string>

#include "copier/profile.h"
#include "gui/inifile.h"

namespace copier {

// Adapts gui::IniFile to the ProfileReader interface. Each ReadString is forwarded unchanged to
// the IniFile built from the given file name.
class IniProfile : public ProfileReader {
 public:
  explicit IniProfile(std::string fileName) : file_(std::move(fileName)) {}
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const override {
    return file_.ReadString(section, key, defaultValue);
  }

 private:
  gui::IniFile file_;
};

}  // namespace copier
