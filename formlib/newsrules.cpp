/*
 * Rules behind the news banner. Colour words map to colours through a fixed table. The MaxCount
 * text and the stored count decide whether a message shows again. NewsTicker steps the label text
 * through typing and blinking on each timer tick, switching its own interval as it goes.
 */
#include "formlib/newsrules.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace formlib {

gui::Color NewsColour(const std::string& word) {
  static const std::pair<const char*, gui::Color> kWords[] = {
      {"Black", gui::clBlack}, {"Blue", gui::clBlue},     {"Aqua", gui::clAqua},     {"Fuchsia", gui::clFuchsia},
      {"Green", gui::clGreen}, {"Grey", gui::clGray},     {"Lime", gui::clLime},     {"Maroon", gui::clMaroon},
      {"Navy", gui::clNavy},   {"Olive", gui::clOlive},   {"Purple", gui::clPurple}, {"Red", gui::clRed},
      {"Silver", gui::clSilver}, {"Teal", gui::clTeal}};
  // The match is linear and case-sensitive, so "Gray" and "white" both fall through to yellow.
  for (const auto& [name, colour] : kWords)
    if (word == name) return colour;
  return gui::clYellow;
}

int NewsMaxCount(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // strtol skips leading spaces but rejects anything left after the digits: "3" gives 3, while "3
  // " and "3x" give 0.
  if (*end != '\0' || errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

std::optional<int> NextNewsCount(const NewsShownState& state, const std::string& message, int maxCount) {
  if (message.empty()) return std::nullopt;
  int count = state.count.value_or(0);
  // A count of 5 left by another message restarts at 0, so this message gets 1; a missing count
  // also starts at 0.
  if (state.lastMessage && *state.lastMessage != message) count = 0;
  if (count >= maxCount) return std::nullopt;
  return count + 1;
}

std::string NewsFileName(const std::string& language) { return "tqn" + language + ".ini"; }

std::string UnscrambleSchemeA(const std::string& payload) {
  std::string plain(payload);
  // The subtraction wraps in unsigned arithmetic, so byte 10 becomes 191.
  for (char& c : plain) c = static_cast<char>(static_cast<unsigned char>(c) - 75);
  return plain;
}

void NewsTicker::Tick(const std::string& message, std::string& text) {
  if (position_ < message.size()) {
    // One character a tick: the bytes of a UTF-8 sequence go together.
    do {
      text.push_back(message[position_++]);
    } while (position_ < message.size() && (static_cast<unsigned char>(message[position_]) & 0xC0) == 0x80);
    return;
  }
  interval_ = kBlinkInterval;
  ++blink_;
  // For "Hi" the ticks give "H", then "Hi", then whole, blank, whole, blank, whole, blank; the
  // seventh blink tick blanks the text and restarts typing at 100 ms.
  if (blink_ == 1 || blink_ == 3 || blink_ == 5) {
    text = message;
  } else {
    text.clear();
    if (blink_ >= 7) Restart();
  }
}

}  // namespace formlib
