// The ASCII case-insensitive compare that form files, colour names and
// profiles use.
#include <gtest/gtest.h>

#include <string_view>

#include "win/text.h"

namespace {

using namespace std::string_view_literals;

TEST(EqualsNoCase, FoldsAsciiLettersOnly) {
  // The string_view fields keep their own length, so the sv literals carry the embedded NUL as 3
  // bytes, where a plain char pointer would stop at the NUL.
  const struct {
    std::string_view a, b;
    bool equal;
    const char* why;
  } cases[] = {
      {"TPanel", "tpanel", true, "letters differ in case only"},
      {"clBtnFace", "CLBTNFACE", true, "all upper against mixed"},
      {"", "", true, "two empty names"},
      {"Yes", "Yes ", false, "a longer name"},
      {"abc", "abd", false, "a different letter"},
      {"Object", "", false, "one empty"},
      {"[", "{", false, "0x5B and 0x7B are no letters, though 0x20 apart"},
      {"@", "`", false, "0x40 and 0x60 likewise"},
      {"Item_1", "ITEM_1", true, "digits and underscores stand as they are"},
      {"\xC3\x89", "\xC3\xA9", false, "UTF-8 letters beyond ASCII are not folded"},
      {"a\0b"sv, "A\0B"sv, true, "an embedded NUL does not end the compare"},
      {"a\0b"sv, "A\0C"sv, false, "nor hide what follows it"},
  };
  // Each case is also checked with its arguments swapped, so the compare must be symmetric. For
  // example, "Object" against "" must be false in both orders, not just when the longer name comes
  // first.
  for (const auto& c : cases) {
    EXPECT_EQ(win::EqualsNoCase(c.a, c.b), c.equal) << c.why;
    EXPECT_EQ(win::EqualsNoCase(c.b, c.a), c.equal) << c.why << " (swapped)";
  }
}

}  // namespace
