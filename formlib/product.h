// The product's registry record "Software\Orvanell\<product>\<version>"
// under the local machine root, written by the installer and only read here.
#pragma once
#include <optional>
#include <string>

namespace formlib {

// The value's text ("" when the value is missing); nothing when the record
// cannot be opened or the value is not a string. Opens the key read-only
// and never creates it; shows nothing.
std::optional<std::string> ReadProductRecordValue(const std::string& product, const std::string& version,
                                                  const std::string& valueName);

// Value `Language` of the record. A missing record shows message 63 (which
// ends the program) and gives ""; a value that is not a string shows the
// fatal error 1 and gives "".
std::string ReadProductLanguage(const std::string& product, const std::string& version);
// Value `Version Number`, the same way.
std::string ReadProductVersion(const std::string& product, const std::string& version);

}  // namespace formlib
