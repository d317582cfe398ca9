// The control's message files: a ".SCM" file holds one line of text that
// scrolls from right to left, a ".CMS" file a list of credit lines that
// roll upward. Both give a font, a speed divider and a back colour. This
// part reads and checks them and turns their font into the fields of a
// logical font; it is free of windows.h so it builds natively (sanitizers,
// fuzzing). The animations themselves are in animation.cpp.
//
// ".SCM": eight tagged values, each the text between its tag and the next
// tag of the chain /fc| /fh| /fn| /fs| /ft| /bc| /sp| /sm| /eo|:
//   /fc|255/fh|-13/fn|Arial/fs|10/ft|1000/bc|128/sp|1/sm|Hello/eo|
// text colour, font height, font name, font size, style, back colour,
// speed, message. A missing pair gives its default (colour 255, height
// -13, "SYSTEM", back colour 128, speed 1, the text " Invallid message
// format ! "; size and style stay); an empty value leaves the setting as
// it was (an empty style: no style).
//
// ".CMS": one value a line: a title (not read), text colour, font height,
// font name, font size, style, back colour, speed, then the credit lines.
//
// Style: four characters, '1' for on, in the order bold, italic,
// underline, strikeout; missing ones are off. Integers are decimal with
// an optional sign, or hexadecimal after '$' or "0x"; blanks around them
// are allowed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace image {

struct MessageFontStyle {
  bool bold = false, italic = false, underline = false, strikeOut = false;
  bool operator==(const MessageFontStyle& o) const {
    return bold == o.bold && italic == o.italic && underline == o.underline && strikeOut == o.strikeOut;
  }
};

// A message font as the files describe it. The last of height and size
// written wins: height in pixels (negative: the character height), or,
// while height is 0, size in points.
struct MessageFont {
  int32_t color = int32_t(0x80000008);  // the window text colour
  int32_t height = 0;
  int32_t size = 8;
  std::string name = "MS Sans Serif";
  MessageFontStyle style;

  void SetHeight(int32_t h) { height = h; }
  void SetSize(int32_t s) {
    size = s;
    height = 0;
  }
};

// What both readers fill besides the text. It lives as long as the
// control: a value a file leaves out or leaves empty keeps what the
// previous file gave.
struct MessageSettings {
  MessageFont font;
  int32_t speed = 0;
  int32_t backColor = 0;
};

// The text after the first startTag up to the first endTag of the buffer
// (searched from the buffer's start). False when either tag is missing;
// true with an empty text when endTag begins before startTag ends.
bool ExtractTaggedText(std::string& text, std::string_view buffer, std::string_view startTag,
                       std::string_view endTag);

MessageFontStyle StyleFromText(std::string_view text);

// An integer of a message file; false when the text is none.
bool ParseMessageInteger(std::string_view text, int32_t& value);

// Parse the contents of a file. On a value that is not an integer, or a
// credit file too short to hold its settings, the result is false with
// the reason in error; the values read before it stay applied.
bool ParseScrollMessage(std::string_view data, MessageSettings& settings, std::string& message,
                        std::string& error);
bool ParseCreditList(std::string_view data, MessageSettings& settings, std::vector<std::string>& lines,
                     std::string& error);

// Lines as the credit file is split: at CR LF, LF or CR; a last line
// break adds no empty line; the text ends at a zero byte.
std::vector<std::string> SplitMessageLines(std::string_view text);

enum class MessageFileResult { Ok, Missing, Bad };
// Read a file and parse it. Missing: nothing changed (the credit lines are
// cleared all the same). Bad: error tells which file, what is wrong and
// what to do. A credit file is read up to its first 65,526 bytes; a
// message file larger than kMaxMessageFileSize is refused.
constexpr int64_t kMaxMessageFileSize = 16 << 20;
MessageFileResult ReadScrollMessageFile(const std::string& fileName, MessageSettings& settings,
                                        std::string& message, std::string& error);
MessageFileResult ReadCreditFile(const std::string& fileName, MessageSettings& settings,
                                 std::vector<std::string>& lines, std::string& error);

// The fields of a logical font for a text font (a message file's, or the
// control's overlay font) on a device of pixelsPerInch, turned by angle
// degrees counter-clockwise: height from the size when none is given
// (rounded as MulDiv does) and kept within kMaxMessageFontHeight pixels,
// escapement (and orientation) in tenths of a degree within one turn,
// weight 700 or 400, the style bytes, and the face name cut to 31 bytes
// (never inside a character) and a terminator. Every text font of the
// control is built from these fields.
constexpr int32_t kMaxMessageFontHeight = 2048;
struct LogicalFontFields {
  int32_t height = 0;
  int32_t escapement = 0;
  int32_t weight = 400;
  uint8_t italic = 0, underline = 0, strikeOut = 0;
  char faceName[32] = {};
};
LogicalFontFields LogicalFontOf(const MessageFont& font, int pixelsPerInch, int angle = 0);
void CopyFaceName(std::string_view name, char (&faceName)[32]);

}  // namespace image
