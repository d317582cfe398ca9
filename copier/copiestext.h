// The number of copies as the keypad edits it: the text of the copies box,
// always kept at a whole number from 1 to 99.
#pragma once
#include <cstdint>
#include <string>

namespace copier {

// The number of copies a job makes of the text, however it came into the
// box: no number or less than 1 makes 1, more than 99 makes 99.
int32_t CopiesToMake(const std::string& text);

// The text read as a number (0 when it is none): above 99 keeps the last two
// digits, below 1 becomes "1"; the result is the number in decimal.
std::string NormaliseCopiesText(const std::string& text);

// The text after a keypad digit (0 to 9). 0 is appended only to a count of
// at least 1; an empty or zero count becomes "1".
std::string CopiesTextAfterDigit(const std::string& text, int digit);

// The text after the backspace key: the last digit dropped, "1" when none
// is left.
std::string CopiesTextAfterBackspace(const std::string& text);

}  // namespace copier
