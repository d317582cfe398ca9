// Text codecs of the Internet client suite: Base64 (RFC 2045), quoted-
// printable decoding (RFC 2045) and encoded words in header values
// (RFC 2047). Portable; texts are byte strings of any length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "inet/memorystream.h"

namespace inet {

// Value of one Base64 character: 0..63, 255 for the fill character "=".
// Any other character raises EInOutError "Invalid Character".
uint8_t Base64CharValue(char c);

// The whole of source, encoded, with "=" fill to a multiple of 4.
std::string EncodeBase64(const std::string& source);

// Bytes of a Base64 text. The text must be whole groups of four characters
// with at most two fill characters, and those only at its end; otherwise
// EInOutError ("Invalid Character" or "Invalid Base64 length").
std::string DecodeBase64(const std::string& source);

// Quoted-printable decoding of a list of lines into a stream, paragraph by
// paragraph: a line whose last character is "=" continues on the next line
// (soft break; an escaped "=3D" at the end is text, not a break), any other
// line ends its paragraph with CR LF (none after a Ctrl-Z).
class TQuotedPrintable {
 public:
  static constexpr size_t kParagraphLimit = 24576;

  TQuotedPrintable(MemoryStream* stream, const std::vector<std::string>* lines)
      : Stream(stream), Lines(lines) {}

  // Replaces each "=" followed by two hexadecimal digits inside the line by
  // the byte they name; other "=" stay. Reads nothing past the line.
  static void DecodeLine(std::string& line);

  // Decodes all of Lines into Stream; stops between paragraphs when Canceled
  // is set (by OnParagraph, which runs after each paragraph is written).
  // A paragraph of kParagraphLimit - 1 bytes or more raises EmsError
  // "Paragraph is too large".
  void Decode();

  MemoryStream* Stream;
  const std::vector<std::string>* Lines;
  bool Canceled = false;
  std::function<void()> OnParagraph;
};

// Quoted-printable decoding of one short text: the decoded text up to its
// first line break.
std::string DecodeQuotedPrintable(const std::string& source);

// Decodes the encoded words ("=?charset?B?...?=" and "=?charset?Q?...?=")
// of a header value. The charset is not converted; blanks between two
// adjacent encoded words are dropped; "_" means a blank inside Q words.
// A word without its closing "?=" ends the decoding, the rest unchanged.
std::string DecodeEncodedWords(const std::string& source);

}  // namespace inet
