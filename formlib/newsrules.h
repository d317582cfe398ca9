// Rules of the news banner that need no window: colour words, the show
// count, the scrambled values and the typing/blinking cycle. Portable.
#pragma once
#include <optional>
#include <string>

#include "gui/colors.h"

namespace formlib {

// The colour of a news colour word (exact, case-sensitive); any other word,
// "White" included, is yellow.
gui::Color NewsColour(const std::string& word);

// The decimal count of "MaxCount"; 0 when empty, not a number or out of range.
int NewsMaxCount(const std::string& text);

// Registry news state of the current product before a check.
struct NewsShownState {
  std::optional<int> count;               // "Count <news key>"
  std::optional<std::string> lastMessage;  // "Last Message <news key>"
};
// The count to store when Message is to be shown now, nothing when it has
// been shown MaxCount times already. A different last message restarts the
// count; an empty message is never shown.
std::optional<int> NextNewsCount(const NewsShownState& state, const std::string& message, int maxCount);

// Name of the news file of a language, "tqn" + language + ".ini": what the
// connect dialog downloads into the Windows folder and the news check reads
// there by its bare name.
std::string NewsFileName(const std::string& language);

// Scheme "A" of a scrambled value: every byte decreased by 75, modulo 256.
std::string UnscrambleSchemeA(const std::string& payload);

// The banner's typing and blinking cycle: one character per 100 ms tick,
// then three whole/blank blinks of 200 ms and one more blank tick.
class NewsTicker {
 public:
  static constexpr unsigned kTypingInterval = 100;
  static constexpr unsigned kBlinkInterval = 200;

  // Advances one tick; Text is the label's text, changed as the tick says.
  // Message is UTF-8; a character of several bytes is typed in one tick.
  void Tick(const std::string& message, std::string& text);
  void Restart() { position_ = 0; blink_ = 0; interval_ = kTypingInterval; }
  size_t Position() const { return position_; }
  int Blink() const { return blink_; }
  unsigned Interval() const { return interval_; }

 private:
  size_t position_ = 0;
  int blink_ = 0;
  unsigned interval_ = kTypingInterval;
};

}  // namespace formlib
