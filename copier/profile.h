// Read access to an INI-style profile file. The start-up and probe rules
// read their files through it, so they run and are tested without Windows.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace copier {

class ProfileReader {
 public:
  virtual ~ProfileReader() = default;
  // The value of Key in Section; Default when the key is absent.
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const = 0;
  // The value as a decimal integer; Default when absent or not an integer.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const;
};

// A decimal integer with an optional sign, surrounding blanks allowed;
// nothing for any other text or a value outside 32 bits.
std::optional<int32_t> ParseDecimal(std::string_view text);

}  // namespace copier
