// The header list of a response and the word utilities that read status
// lines. Portable.
#pragma once

#include <string>
#include <vector>

namespace inet {

// One line of the response head per entry, in arrival order: the status
// line first, the empty line that ends the head last.
class TmsHeaders {
 public:
  void Add(const std::string& line) { lines_.push_back(line); }
  void Clear() { lines_.clear(); }
  size_t Count() const { return lines_.size(); }
  const std::string& operator[](size_t i) const { return lines_[i]; }
  const std::vector<std::string>& Lines() const { return lines_; }
  void Assign(const TmsHeaders& other) { lines_ = other.lines_; }

  // Value of the named field (case does not matter, a trailing ":" may be
  // given), with continuation lines joined by one blank and encoded words
  // decoded (except for Content-Type and X-UIDL); empty when absent.
  std::string GetHeaderValue(std::string name) const;
  // The values of every field of that name, in arrival order, each as
  // GetHeaderValue gives the first.
  std::vector<std::string> GetHeaderValues(std::string name) const;

 private:
  // The value of the field whose line is lines_[i] (continuations joined).
  std::string ValueAt(size_t i, const std::string& key) const;

  std::vector<std::string> lines_;
};

// Blanks removed from both ends (spaces, tabs and other control bytes).
std::string Trim(const std::string& text);

// The text after the first n blank-separated words, trimmed; with firstOnly
// only its first word. Empty when the text has fewer words.
std::string GetWord(const std::string& text, int n, bool firstOnly);

// GetWord(text, n, true) as a decimal number, -1 when it is none.
int GetWordAsInteger(const std::string& text, int n);

// Strict decimal: optional sign, digits only, within int range.
bool ParseInteger(const std::string& text, long long& value);

}  // namespace inet
