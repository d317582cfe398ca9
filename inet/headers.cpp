/*
 * Looks up fields in the stored lines of a response head and reads words and numbers out of status
 * lines. GetHeaderValues compares each line's prefix, upper-cased, against the upper-cased "NAME:"
 * key. ValueAt then joins continuation lines and decodes encoded words.
 */
#include "inet/headers.h"

#include <climits>
#include <utility>

#include "inet/codecs.h"

namespace inet {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string Trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsTrimmed(text[b])) ++b;
  while (e > b && IsTrimmed(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string TmsHeaders::ValueAt(size_t i, const std::string& key) const {
  const std::string& line = lines_[i];
  // The line's prefix matched a key ending in ":", so find cannot return npos here.
  std::string value = Trim(line.substr(line.find(':') + 1));
  for (++i; i < lines_.size(); ++i) {
    const std::string& next = lines_[i];
    // A continuation line starts with a space or tab: "A: x" followed by "  y" gives "x y".
    if (next.empty() || (next[0] != ' ' && next[0] != '\t')) break;
    value += ' ';
    value += Trim(next);
  }
  // Drops the key's trailing ":" so the upper-cased field name can be compared.
  std::string field = key.substr(0, key.size() - 1);
  if (field == "CONTENT-TYPE" || field == "X-UIDL") return value;
  return DecodeEncodedWords(value);
}

std::vector<std::string> TmsHeaders::GetHeaderValues(std::string name) const {
  if (name.empty() || name.back() != ':') name += ':';
  std::string key = Upper(name);
  std::vector<std::string> values;
  for (size_t i = 0; i < lines_.size(); ++i) {
    // Because the key includes the ":", "HOST:" matches "Host: a" but not "Hostname: a".
    if (Upper(lines_[i].substr(0, key.size())) == key) values.push_back(ValueAt(i, key));
  }
  return values;
}

std::string TmsHeaders::GetHeaderValue(std::string name) const {
  std::vector<std::string> values = GetHeaderValues(std::move(name));
  return values.empty() ? std::string() : values.front();
}

std::string GetWord(const std::string& text, int n, bool firstOnly) {
  std::string rest = text;
  // Each step drops one word and the blanks after it: for GetWord("HTTP/1.1 404 Not Found", 1,
  // true), rest becomes "404 Not Found", and firstOnly gives "404".
  for (int i = 0; i < n; ++i) {
    size_t blank = rest.find(' ');
    if (blank == std::string::npos) return std::string();
    rest = Trim(rest.substr(blank + 1));
  }
  if (firstOnly) rest = rest.substr(0, rest.find(' '));
  return Trim(rest);
}

bool ParseInteger(const std::string& text, long long& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Stopping once v passes INT_MAX + 1 keeps v * 10 from overflowing. INT_MAX + 1 itself is
    // allowed so that "-2147483648" parses.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  v = negative ? -v : v;
  if (v > INT_MAX || v < INT_MIN) return false;
  value = v;
  return true;
}

int GetWordAsInteger(const std::string& text, int n) {
  long long v;
  if (!ParseInteger(GetWord(text, n, true), v)) return -1;
  return static_cast<int>(v);
}

}  // namespace inet
