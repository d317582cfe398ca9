// The news banner's rules and the stand-in decryption, natively.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "formlib/newsrules.h"
#include "outside/decrypt/decrypt.h"

namespace formlib {
namespace {

// Matching is exact and case-sensitive: only the four listed words give their own colours, and
// every other word here, including lowercase "black", a trailing space and the empty word, falls
// back to yellow.
TEST(NewsColour, WordsAreExactAndUnknownOnesAreYellow) {
  const struct { const char* word; gui::Color colour; } cases[] = {
      {"Black", gui::clBlack}, {"Grey", gui::clGray}, {"Navy", gui::clNavy}, {"Teal", gui::clTeal},
      {"black", gui::clYellow}, {"White", gui::clYellow}, {"", gui::clYellow}, {"Red ", gui::clYellow}};
  for (const auto& c : cases) EXPECT_EQ(NewsColour(c.word), c.colour) << c.word;
}

// The text must be a whole number in int range: a letter before or after the digits, empty text
// and eleven nines (past 2147483647) all read as 0, while a leading minus sign is kept.
TEST(NewsMaxCount, OnlyWholeDecimalNumbersCount) {
  const struct { const char* text; int value; } cases[] = {
      {"3", 3}, {"0", 0}, {"", 0}, {"x3", 0}, {"3x", 0}, {"99999999999", 0}, {"-2", -2}};
  for (const auto& c : cases) EXPECT_EQ(NewsMaxCount(c.text), c.value) << c.text;
}

// With max 3, count 2 on the same text allows the third showing and count 3 refuses it; a
// different stored text restarts at 1 whatever its count. A missing last message does not restart:
// count 7 is still refused, while no count at all starts at 1. An empty message or a max of 0
// never shows.
TEST(NextNewsCount, CountsShowingsPerMessage) {
  const struct {
    NewsShownState state;
    const char* message;
    int maxCount;
    std::optional<int> next;
  } cases[] = {
      {{2, std::string("Hi")}, "Hi", 3, 3},   // the last allowed showing
      {{3, std::string("Hi")}, "Hi", 3, std::nullopt},
      {{5, std::string("Old")}, "Hi", 3, 1},  // a new text starts again
      {{std::nullopt, std::nullopt}, "Hi", 1, 1},
      {{7, std::nullopt}, "Hi", 3, std::nullopt},
      {{0, std::nullopt}, "", 3, std::nullopt},  // no message, no banner
      {{0, std::nullopt}, "Hi", 0, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(NextNewsCount(c.state, c.message, c.maxCount), c.next) << c.message;
}

// Each byte loses 75 modulo 256, so the byte 0x0A (10) becomes 10 - 75 + 256 = 191, which is 0xBF.
TEST(UnscrambleSchemeA, SubtractsSeventyFiveWrappingAround) {
  EXPECT_EQ(UnscrambleSchemeA("\x93\xB0\xB7"), "Hel");
  EXPECT_EQ(UnscrambleSchemeA(std::string("\x0A", 1)), std::string("\xBF", 1));
  EXPECT_EQ(UnscrambleSchemeA(""), "");
}

// The label text and timer interval after each of Ticks ticks.
std::vector<std::pair<std::string, unsigned>> TickTimes(NewsTicker& ticker, const std::string& message, int ticks) {
  std::vector<std::pair<std::string, unsigned>> seen;
  std::string text;
  // The same text is passed to every Tick, so each tick starts from the label as the previous one
  // left it; the interval is read after the tick that may change it.
  for (int i = 0; i < ticks; ++i) {
    ticker.Tick(message, text);
    seen.emplace_back(text, ticker.Interval());
  }
  return seen;
}

// For "ab": one character per tick at 100 ms, then six ticks at 200 ms alternating the whole text
// and nothing, one blank tick back at 100 ms, and typing starts over with "a".
TEST(NewsTicker, TypesThenBlinksThreeTimesThenStartsOver) {
  NewsTicker ticker;
  const std::vector<std::pair<std::string, unsigned>> expected = {
      {"a", 100}, {"ab", 100},                                               // typing
      {"ab", 200}, {"", 200}, {"ab", 200}, {"", 200}, {"ab", 200}, {"", 200},  // blinks
      {"", 100},                                                             // blank, then again
      {"a", 100}};
  EXPECT_EQ(TickTimes(ticker, "ab", 10), expected);
}

// A one-character message blinks right after it is typed; each two-byte UTF-8 sequence is typed in
// one tick, so three ticks show three characters from five bytes; an empty message goes straight
// to blinking.
TEST(NewsTicker, TypesWholeCharactersAndEmptyOnlyBlinks) {
  NewsTicker one;
  EXPECT_EQ(TickTimes(one, "Z", 2), (std::vector<std::pair<std::string, unsigned>>{{"Z", 100}, {"Z", 200}}));
  NewsTicker accented;
  EXPECT_EQ(TickTimes(accented, "\xC3\xA9t\xC3\xA9", 3),
            (std::vector<std::pair<std::string, unsigned>>{
                {"\xC3\xA9", 100}, {"\xC3\xA9t", 100}, {"\xC3\xA9t\xC3\xA9", 100}}));
  NewsTicker empty;
  EXPECT_EQ(TickTimes(empty, "", 1), (std::vector<std::pair<std::string, unsigned>>{{"", 200}}));
}

TEST(StandInDecrypt, RoundTripsAndRefusesMalformedPayloads) {
  const std::string key = "Hqjrsmp Xzed 5977 Vtsqb Izm.";
  const std::string plain = "News of the day, longer than the 28-character key!";
  EXPECT_EQ(tolkdenc::Decrypt(key, tolkdenc::Encrypt(key, plain)), plain);
  std::string lower = tolkdenc::Encrypt(key, "Hey");
  // Lowercasing the hex digits shows that Decrypt reads either case.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(tolkdenc::Decrypt(key, lower), "Hey");
  // Odd length, not hex, and a byte that would end the text early.
  for (const char* bad : {"ABC", "ZZ", "4800"}) EXPECT_EQ(tolkdenc::Decrypt(key, bad), "") << bad;
  EXPECT_EQ(tolkdenc::Decrypt("", "41"), "");
  EXPECT_EQ(tolkdenc::Decrypt(key, ""), "");
}

}  // namespace
}  // namespace formlib
