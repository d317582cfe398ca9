/*
 * Checks that CleanSystemText turns each run of control characters or spaces into one space, keeps
 * leading and trailing runs as a single space, and leaves empty input empty.
 */
#include "comms/system_text.h"

#include <gtest/gtest.h>

TEST(CleanSystemText, TurnsControlCharactersIntoSingleSpaces) {
  const struct { const char* in; const char* out; } cases[] = {
      {"The parameter is incorrect.\r\n", "The parameter is incorrect. "},
      {"a\tb\r\n\r\nc", "a b c"},
      {"  two  spaces  ", " two spaces "},
      {"", ""},
      {"\x01", " "},
  };
  for (const auto& c : cases) EXPECT_EQ(comms::CleanSystemText(c.in), c.out) << c.in;
}
