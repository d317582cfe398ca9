/*
 * Keeps the keypad's copies text between 1 and 99.
 */
#include "copier/copiestext.h"

#include <algorithm>

#include "copier/spintext.h"

namespace copier {

namespace {
std::string CountText(int32_t n) { return n < 1 ? "1" : std::to_string(n); }
}  // namespace

std::string NormaliseCopiesText(const std::string& text) {
  int32_t n = IntegerOr(text, 0);
  // Example: 123 becomes 23, while 100 becomes 0 and so "1".
  if (n > 99) n %= 100;
  return CountText(n);
}

std::string CopiesTextAfterDigit(const std::string& text, int digit) {
  if (digit == 0 && IntegerOr(text, 0) < 1) return "1";
  return NormaliseCopiesText(text + static_cast<char>('0' + digit));
}

int32_t CopiesToMake(const std::string& text) {
  return std::clamp(IntegerOr(text, 1), 1, 99);
}

// Example: "23" becomes "2", and "5" becomes "1".
std::string CopiesTextAfterBackspace(const std::string& text) { return CountText(IntegerOr(text, 0) / 10); }

}  // namespace copier
