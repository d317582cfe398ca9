/*
 * Tests MatchStep, which advances the match progress of a trigger text by one input character and
 * returns true when a match completes. It also tests RingDistance, which counts positions around a
 * ring of 8192. Fires runs a whole input through one zeroed state array and lists the indices
 * where a match completes.
 */
#include "comms/trigger_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using comms::MatchStep;
using comms::RingDistance;

namespace {

// Positions in the input (0-based) at which the trigger completes.
std::string Fires(const char* text, const std::string& input, bool ignoreCase = false) {
  // Starts zeroed and is passed to every call, so progress made on earlier characters carries into
  // later ones.
  int32_t states[comms::kMaxTriggerText] = {};
  std::string at;
  for (size_t i = 0; i < input.size(); ++i)
    if (MatchStep(states, static_cast<unsigned char>(input[i]),
                  static_cast<uint32_t>(std::strlen(text)), ignoreCase, text))
      at += std::to_string(i) + " ";
  return at;
}

// Overlapping and repeated matches are found: aab fires in aaab at index 3, and abc fires twice in
// abcabc. The ignoreCase flag decides whether OK matches ok.
TEST(MatchStep, FiresAtTheLastCharacterOfEachMatch) {
  const struct { const char* text; const char* input; bool ignoreCase; const char* fires; } cases[] = {
      {"abc", "xababc", false, "5 "},
      {"abc", "abcabc", false, "2 5 "},
      {"abc", "ab", false, ""},
      {"abc", "aabc", false, "3 "},
      {"aab", "aaab", false, "3 "},
      {"x", "xyx", false, "0 2 "},
      {"OK", "ok\r\n", true, "1 "},
      {"OK", "ok", false, ""},
      {"OK", "xOkx", true, "2 "},
      {"CONNECT", "CONNECT 9600", false, "6 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Fires(c.text, c.input, c.ignoreCase), c.fires) << c.text << " in " << c.input;
}

// A length of 0 and a length of 23 both return false, even though the text matches.
TEST(MatchStep, RefusesLengthsItHasNoStatesFor) {
  int32_t states[comms::kMaxTriggerText] = {};
  const char text[] = "aaaaaaaaaaaaaaaaaaaaaaaa";  // 24 characters
  EXPECT_FALSE(MatchStep(states, 'a', 0, false, text));
  EXPECT_FALSE(MatchStep(states, 'a', 23, false, text));
}

// The distance counts forward from b to a modulo 8192. For example, a 4 and b 10 give 4 − 10 +
// 8192 = 8186. Equal positions give 0 on an empty ring and 8192 on a full one.
TEST(RingDistance, CountsAroundTheRing) {
  const struct { uint32_t a, b; bool full; uint32_t distance; } cases[] = {
      {0, 0, false, 0}, {0, 0, true, 8192}, {100, 100, true, 8192},
      {10, 4, false, 6}, {4, 10, false, 8186}, {0, 8191, false, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(RingDistance(c.a, c.b, c.full), c.distance) << c.a << "," << c.b;
}

}  // namespace
