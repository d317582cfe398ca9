/*
 * Parses decimal integers for ProfileReader::ReadInteger. Every integer a profile gives goes
 * through the same rules: surrounding blanks and one sign are allowed, and anything else reads as
 * the caller's default.
 */
#include "copier/profile.h"

namespace copier {

std::optional<int32_t> ParseDecimal(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stopping just past INT32_MAX lets "-2147483648" through while long digit strings cannot
    // overflow int64.
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t ProfileReader::ReadInteger(const std::string& section, const std::string& key,
                                   int32_t defaultValue) const {
  // A missing key reads as "", which fails to parse, so the default is returned. The same happens
  // for text that is not a number and for values out of range.
  return ParseDecimal(ReadString(section, key, "")).value_or(defaultValue);
}

}  // namespace copier
