// An in-memory profile file for tests of the copier's rules.
#pragma once
#include <map>
#include <string>
#include <utility>

#include "copier/profile.h"

namespace copier::testing {

// Stands in for a profile file in tests: the text is parsed once in the constructor and ReadString
// only looks values up, so every answer is fixed when the object is built.
class FakeProfile : public ProfileReader {
 public:
  // An empty profile, so every ReadString call returns its default value.
  FakeProfile() = default;
  // Lines "[section]" and "key=value", as an INI file holds them.
  explicit FakeProfile(const std::string& text) {
    std::string section;
    size_t start = 0;
    // Using <= runs the loop once more after the last newline, so a final line with no newline is
    // still read.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      // A carriage return before the newline stays in the line and becomes part of the key or
      // value, so texts given here use bare '\n'.
      std::string line = text.substr(start, end - start);
      start = end + 1;
      if (line.empty()) continue;
      if (line.front() == '[') {
        // Without a closing ']' the npos - 1 length takes the rest of the line as the section
        // name.
        section = line.substr(1, line.find(']') - 1);
      } else if (size_t eq = line.find('='); eq != std::string::npos) {
        // The key is the text before the first '=', so a value may itself contain '='. A repeated
        // section and key keeps the later value, and keys before any section header fall under the
        // empty section.
        values_[{section, line.substr(0, eq)}] = line.substr(eq + 1);
      }
    }
  }
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const override {
    auto it = values_.find({section, key});
    return it == values_.end() ? defaultValue : it->second;
  }

 private:
  // Keyed by exact (section, key) strings, so lookups are case-sensitive.
  std::map<std::pair<std::string, std::string>, std::string> values_;
};

}  // namespace copier::testing
