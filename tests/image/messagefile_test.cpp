// The message file readers natively (sanitizers): the tagged text rule, the
// ".SCM" chain with its defaults and "leave as it was", the ".CMS" lines,
// integers and style characters, damaged files reported with their reason,
// and the logical font fields with the face name cut to fit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "image/messagefile.h"

namespace image {
namespace {

using namespace std::string_literals;

// The end tag is searched from the start of the buffer, not after the start tag, so when it comes
// first, as in "/eo|/sm|Hello", the result is empty but found.
TEST(MessageFile, TaggedTextFollowsTheStartTagUpToTheFirstEndTagOfTheBuffer) {
  struct Case {
    std::string buffer;
    bool found;
    std::string text;
  };
  const Case cases[] = {
      {"/sm|Hello/eo|", true, "Hello"},          // a tag at the very first byte is found
      {"xx/sm|a b c/eo|yy", true, "a b c"},
      {"/sm|/eo|", true, ""},                     // nothing between
      {"/eo|/sm|Hello", true, ""},                // end tag before the start tag
      {"/sm|Hi/eo|x/eo|", true, "Hi"},            // the first end tag counts
      {"/sm|Hello", false, ""},                   // no end tag
      {"Hello/eo|", false, ""},                   // no start tag
      {"/SM|Hello/eo|", false, ""},               // tags are matched exactly as written
      {"/sm/eo|", false, ""},                     // an overlapping near miss is no tag
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // The text starts as "old" so the cases show it is replaced, and also cleared when nothing is
    // found.
    std::string text = "old";
    EXPECT_EQ(ExtractTaggedText(text, c.buffer, "/sm|", "/eo|"), c.found) << c.buffer;
    EXPECT_EQ(text, c.text) << c.buffer;
  }
}

TEST(MessageFile, IntegersAndStyleCharacters) {
  struct IntCase {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Decimal allows a sign and surrounding blanks, and "$" or "0x" mark hex of at most 8 digits.
  // "$80000008" wraps to a negative int32, while decimal past 2147483647 fails.
  const IntCase ints[] = {
      {"255", true, 255},       {"-13", true, -13},      {" 42 ", true, 42},
      {"+7", true, 7},          {"$FF", true, 255},      {"0x00FF00", true, 0xFF00},
      {"$80000008", true, int32_t(0x80000008)},          {"2147483647", true, 2147483647},
      {"-2147483648", true, int32_t(-2147483647 - 1)},   {"2147483648", false, 0},
      {"", false, 0},           {" ", false, 0},         {"12a", false, 0},
      {"1 2", false, 0},        {"-", false, 0},         {"$", false, 0},
      {"$123456789", false, 0}, {"0x", false, 0},        {"99999999999999999999", false, 0},
  };
  for (const IntCase& c : ints) {
    // Starting at -99 shows that a success really wrote the value; after a failure the value is
    // not checked.
    int32_t v = -99;
    EXPECT_EQ(ParseMessageInteger(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  struct StyleCase {
    const char* text;
    MessageFontStyle style;
  };
  // Characters fill the four flags by position: '1' sets a flag and any other character clears it.
  // Characters past the fourth are ignored, and missing ones stay false.
  const StyleCase styles[] = {
      {"1", {true, false, false, false}},   {"0101", {false, true, false, true}},
      {"1111", {true, true, true, true}},   {"11111", {true, true, true, true}},
      {"", {}},                             {"x1y1", {false, true, false, true}},
      {"0010", {false, false, true, false}},
  };
  for (const StyleCase& c : styles) EXPECT_EQ(StyleFromText(c.text), c.style) << c.text;
}

// A control's settings after some earlier file: every field differs from
// every default, so "left as it was" shows.
MessageSettings Earlier() {
  MessageSettings s;
  s.font.color = 7;
  // SetSize leaves the height at 0, and the cases below expect that 0 when nothing changes the
  // height.
  s.font.SetSize(20);
  s.font.name = "Earlier";
  s.font.style = {true, true, true, true};
  s.speed = 9;
  s.backColor = 77;
  return s;
}

TEST(MessageFile, ScrollMessageFillsEachValueOrItsDefaultOrLeavesIt) {
  struct Case {
    const char* name;
    std::string data;
    int32_t color, height, size;
    const char* font;
    MessageFontStyle style;
    int32_t back, speed;
    const char* message;
  };
  const MessageFontStyle kAll{true, true, true, true}, kNone{};
  // With "everything", /fs|10 comes after /fh|-20, so the size is set and the height goes back to
  // 0. The style "1000" sets only the first flag.
  const Case cases[] = {
      {"everything", "/fc|255/fh|-20/fn|Arial/fs|10/ft|1000/bc|128/sp|3/sm|Hello/eo|", 255, 0, 10, "Arial",
       {true, false, false, false}, 128, 3, "Hello"},
      {"a height with an empty size", "/fc|1/fh|-20/fn|Arial/fs|/ft|/bc|", 1, -20, 20, "Arial", kNone, 128, 1,
       " Invallid message format ! "},
      // Only the message: every missing pair takes its default; size and
      // style have none and stay.
      {"only the message", "/sm|Hello/eo|", 255, -13, 20, "SYSTEM", kAll, 128, 1, "Hello"},
      // Empty values (each tag directly followed by the next) change
      // nothing, but an empty style means no style.
      {"empty values", "/fc|/fh|/fn|/fs|/ft|/bc|/sp|/sm|/eo|", 7, 0, 20, "Earlier", kNone, 77, 9, "old text"},
      {"nothing at all", "no tags here", 255, -13, 20, "SYSTEM", kAll, 128, 1, " Invallid message format ! "},
      {"text ends at a zero byte", "/fc|1/fh|-9/fn|A\0B/fs|/ft|/bc|2/sp|0/sm|x/eo|"s, 1, -9, 20, "SYSTEM",
       kAll, 128, 1, " Invallid message format ! "},
      {"blanks around numbers, spaces in the text", "/fc| 12 /fh|-13/fn|Times New Roman/fs|/ft|1/bc|/sp|/sm|  two words /eo|",
       12, -13, 20, "Times New Roman", {true, false, false, false}, 77, 9, "  two words "},
  };
  for (const Case& c : cases) {
    MessageSettings s = Earlier();
    std::string message = "old text", error;
    // Parsing succeeds in every case here. A missing or empty message is not a failure.
    ASSERT_TRUE(ParseScrollMessage(c.data, s, message, error)) << c.name << ": " << error;
    EXPECT_EQ(s.font.color, c.color) << c.name;
    EXPECT_EQ(s.font.height, c.height) << c.name;
    EXPECT_EQ(s.font.size, c.size) << c.name;
    EXPECT_EQ(s.font.name, c.font) << c.name;
    EXPECT_EQ(s.font.style, c.style) << c.name;
    EXPECT_EQ(s.backColor, c.back) << c.name;
    EXPECT_EQ(s.speed, c.speed) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

// A bad number returns false with the field and its text in the error, and the message is left
// untouched.
TEST(MessageFile, ANumberThatIsNoneStopsTheReadKeepingWhatCameBefore) {
  struct Case {
    std::string data;
    const char* reason;
  };
  const Case cases[] = {
      {"/fc|red/fh|", "text colour \"red\""},
      {"/fc|1/fh|big/fn|", "font height \"big\""},
      {"/fs|ten/ft|", "font size \"ten\""},
      {"/bc|$GG/sp|", "back colour \"$GG\""},
      {"/sp|fast/sm|", "speed \"fast\""},
  };
  for (const Case& c : cases) {
    MessageSettings s = Earlier();
    std::string message = "old", error;
    EXPECT_FALSE(ParseScrollMessage(c.data, s, message, error)) << c.data;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(message, "old");
  }
  // The colour came first and stays applied.
  MessageSettings s = Earlier();
  std::string message, error;
  // The read stops at "x", so the colour 5 set before it stays, and the size keeps the earlier 20.
  EXPECT_FALSE(ParseScrollMessage("/fc|5/fh|x/fn|", s, message, error));
  EXPECT_EQ(s.font.color, 5);
  EXPECT_EQ(s.font.size, 20);
}

TEST(MessageFile, CreditListReadsSevenSettingsAndThenItsLines) {
  struct Case {
    const char* name;
    std::string data;
    bool ok;
    std::vector<std::string> lines;
    const char* reason;
  };
  // The eight lines are a title, colour, height, name, size, style, back colour and speed. Lines
  // after them become the output.
  const std::string head = "Title\r\n255\r\n-16\r\nArial\r\n12\r\n0101\r\n65280\r\n2\r\n";
  const Case cases[] = {
      {"exactly eight lines", head, true, {}, ""},
      {"lines in order", head + "First\r\n\r\n Third \r\nLast", true, {"First", "", " Third ", "Last"}, ""},
      {"LF and CR alone", "T\n1\n2\nA\n3\n1\n4\n5\nx\ry\n\nz\n", true, {"x", "y", "", "z"}, ""},
      {"text ends at a zero byte", head + "a\nb\0c\n"s, true, {"a", "b"}, ""},
      {"seven lines", "T\n1\n2\nA\n3\n1\n4\n", false, {}, "has 7 line(s)"},
      {"empty file", "", false, {}, "has 0 line(s)"},
      {"speed not a number", "T\n1\n2\nA\n3\n1\n4\nquick\nline\n", false, {}, "speed \"quick\""},
      {"empty colour line", "T\n\n2\nA\n3\n1\n4\n5\n", false, {}, "text colour \"\""},
  };
  for (const Case& c : cases) {
    MessageSettings s = Earlier();
    std::vector<std::string> lines = {"stale"};
    std::string error;
    // Lines start as {"stale"}, and the expectation of {} on failure shows the output is cleared
    // first.
    EXPECT_EQ(ParseCreditList(c.data, s, lines, error), c.ok) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
    if (!c.ok) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
  }
  MessageSettings s = Earlier();
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(ParseCreditList(head, s, lines, error));
  EXPECT_EQ(s.font.color, 255);
  EXPECT_EQ(s.font.height, 0);  // the size came after the height
  EXPECT_EQ(s.font.size, 12);
  EXPECT_EQ(s.font.name, "Arial");
  EXPECT_EQ(s.font.style, (MessageFontStyle{false, true, false, true}));
  EXPECT_EQ(s.backColor, 65280);
  EXPECT_EQ(s.speed, 2);
  // A short file keeps what it could apply: colour and height here.
  s = Earlier();
  EXPECT_FALSE(ParseCreditList("T\n3\n-30\n", s, lines, error));
  EXPECT_EQ(s.font.color, 3);
  EXPECT_EQ(s.font.height, -30);
  EXPECT_EQ(s.font.name, "Earlier");
}

std::string WriteTemp(const std::string& name, const std::string& data) {
  // The file is written in binary so the line ends stay as given. The temporary stream closes at
  // the end of the statement, before the file is read.
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << data;
  return path;
}

TEST(MessageFile, FilesMissingDamagedOrLongAreToldApart) {
  MessageSettings s = Earlier();
  std::string message = "kept", error;
  std::vector<std::string> lines = {"stale"};
  const std::string missing = ::testing::TempDir() + "no-such-file.scm";
  // The file is removed first so that it is surely missing.
  std::remove(missing.c_str());
  EXPECT_EQ(ReadScrollMessageFile(missing, s, message, error), MessageFileResult::Missing);
  EXPECT_EQ(message, "kept");
  EXPECT_EQ(s.font.name, "Earlier");
  EXPECT_EQ(ReadCreditFile(missing, s, lines, error), MessageFileResult::Missing);
  EXPECT_TRUE(lines.empty());  // cleared also for a missing file

  const std::string bad = WriteTemp("bad.scm", "/fc|oops/fh|");
  EXPECT_EQ(ReadScrollMessageFile(bad, s, message, error), MessageFileResult::Bad);
  EXPECT_NE(error.find(bad), std::string::npos) << error;
  EXPECT_NE(error.find("\"oops\" is not a whole number"), std::string::npos) << error;

  const std::string shortCredits = WriteTemp("short.cms", "Title\n1\n");
  EXPECT_EQ(ReadCreditFile(shortCredits, s, lines, error), MessageFileResult::Bad);
  EXPECT_NE(error.find("has 2 line(s)"), std::string::npos) << error;

  const std::string hello = WriteTemp("hello.scm", "/sm|Hello/eo|");
  EXPECT_EQ(ReadScrollMessageFile(hello, s, message, error), MessageFileResult::Ok);
  EXPECT_EQ(message, "Hello");

  // A credit file is read up to its first 65,526 bytes: a line beyond is lost.
  std::string big = "T\n1\n2\nA\n3\n1\n4\n5\n";
  // The head is 16 bytes and 65509 x's follow, so the newline is byte 65526. The read keeps one
  // line of 65509 bytes and drops "beyond".
  big += std::string(65526 - big.size() - 1, 'x') + "\nbeyond\n";
  const std::string longCredits = WriteTemp("long.cms", big);
  ASSERT_EQ(ReadCreditFile(longCredits, s, lines, error), MessageFileResult::Ok) << error;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 65526 - 17u);

  // One byte over kMaxMessageFileSize is refused. The file is removed afterwards because of its
  // size.
  const std::string huge = WriteTemp("huge.scm", std::string(size_t(kMaxMessageFileSize) + 1, 'a'));
  EXPECT_EQ(ReadScrollMessageFile(huge, s, message, error), MessageFileResult::Bad);
  EXPECT_NE(error.find("larger than 16 MB"), std::string::npos) << error;
  std::remove(huge.c_str());
}

TEST(MessageFile, LogicalFontFieldsCutTheFaceNameAndKeepTheHeightSane) {
  MessageFont font;
  font.name = std::string(40, 'F');
  font.SetSize(10);
  font.style = {true, false, true, false};
  LogicalFontFields f = LogicalFontOf(font, 96);
  // MulDiv rounds, so 10 * 96 / 72 = 13.33 gives 13, negated to ask for that character height.
  EXPECT_EQ(f.height, -13);  // -MulDiv(10, 96, 72)
  EXPECT_EQ(f.weight, 700);
  EXPECT_EQ(f.italic, 0);
  EXPECT_EQ(f.underline, 1);
  EXPECT_EQ(f.strikeOut, 0);
  // The 40-character name is cut to 31 bytes, which leaves room for the terminator in 32 bytes.
  EXPECT_EQ(std::strlen(f.faceName), 31u);
  EXPECT_EQ(f.faceName[31], '\0');

  struct Case {
    int32_t height, size;
    int ppi;
    int32_t expected;
  };
  // A nonzero height is used as it is. Otherwise the size is converted, for example 8 * 96 / 72 =
  // 10.67 gives -11, and a negative size gives a positive height. Both zero give 0, and extreme
  // values clamp to ±kMaxMessageFontHeight.
  const Case cases[] = {
      {-20, 0, 96, -20}, {15, 0, 96, 15},      {0, 8, 96, -11},       {0, 9, 120, -15},
      {0, -10, 96, 13},  {0, 0, 96, 0},        {-2147483647, 0, 96, -kMaxMessageFontHeight},
      {0, 2147483647, 96, -kMaxMessageFontHeight}, {2147483647, 0, 96, kMaxMessageFontHeight},
  };
  for (const Case& c : cases) {
    MessageFont m;
    m.SetSize(c.size);
    if (c.height) m.SetHeight(c.height);
    EXPECT_EQ(LogicalFontOf(m, c.ppi).height, c.expected) << c.height << " " << c.size;
  }
  char face[32];
  // Filling with 'z' shows that the terminator is really written.
  std::memset(face, 'z', sizeof face);
  CopyFaceName("Arial", face);
  EXPECT_STREQ(face, "Arial");
  EXPECT_EQ(face[31], '\0');
  // A cut never splits a character: 30 letters and a two-byte one.
  CopyFaceName(std::string(30, 'F') + "\xC3\x9C" + "x", face);
  EXPECT_EQ(std::string(face), std::string(30, 'F'));
}

TEST(MessageFile, LogicalFontFieldsTurnWithinOneRevolution) {
  struct Case {
    int angle;
    int32_t escapement;
  };
  // The escapement is the angle times ten, reduced modulo 3600 and keeping its sign, so 450 gives
  // 900 and -450 gives -900. The extreme angles must be computed without int overflow, as the
  // 64-bit expectations show.
  const Case cases[] = {
      {0, 0},         {90, 900},        {-45, -450},
      {360, 0},       {450, 900},       {-450, -900},
      {2147483647, int32_t(2147483647LL * 10 % 3600)},
      {-2147483647 - 1, int32_t((-2147483647LL - 1) * 10 % 3600)},
  };
  for (const Case& c : cases) EXPECT_EQ(LogicalFontOf(MessageFont{}, 96, c.angle).escapement, c.escapement) << c.angle;
}

}  // namespace
}  // namespace image
