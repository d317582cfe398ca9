/*
 * Encodes and decodes Base64, decodes quoted-printable lines paragraph by paragraph into a
 * MemoryStream, and decodes RFC 2047 encoded words in header values. DecodeEncodedWords drives the
 * other two: B words go through DecodeBase64, and Q words go through DecodeQuotedPrintable.
 * DecodeQuotedPrintable wraps its text as a one-line list for TQuotedPrintable and cuts the output
 * at its first line break. Invalid Base64 raises EInOutError and an oversized paragraph raises
 * EmsError; neither is caught here, so both reach the caller of DecodeEncodedWords.
 */
#include "inet/codecs.h"

#include "inet/errors.h"

namespace inet {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Upper bound on the encoded words decoded in one value: decoded text is
// examined again, so this keeps hostile nesting from costing quadratic time.
constexpr int kMaxEncodedWords = 256;

}  // namespace

uint8_t Base64CharValue(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 255;
  throw EInOutError("Invalid Character");
}

std::string EncodeBase64(const std::string& source) {
  std::string out;
  out.reserve((source.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const unsigned char*>(source.data());
  size_t n = source.size();
  size_t i = 0;
  // Whole 3-byte groups map to four characters: "Man" is 0x4D616E, which gives indices 19, 22, 5,
  // 46, which is "TWFu".
  for (; i + 3 <= n; i += 3) {
    uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte yields two characters plus "==", and two leftover bytes yield three
  // characters plus "=".
  if (n - i == 1) {
    uint32_t v = p[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (n - i == 2) {
    uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string DecodeBase64(const std::string& source) {
  // Every character must belong to the alphabet, line ends included.
  for (char c : source) Base64CharValue(c);
  if (source.size() % 4 != 0) throw EInOutError("Invalid Base64 length");
  size_t fill = 0;
  while (fill < source.size() && source[source.size() - 1 - fill] == '=') ++fill;
  if (fill > 2) throw EInOutError("Invalid Character");
  size_t dataChars = source.size() - fill;
  // find returns the first "=", and it must not come before the trailing fill: "QQ=A" has no fill,
  // its "=" sits at 2 < 4, and it throws.
  if (source.find('=') < dataChars) throw EInOutError("Invalid Character");
  std::string out;
  out.reserve(source.size() / 4 * 3);
  for (size_t i = 0; i < source.size(); i += 4) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      uint8_t d = Base64CharValue(source[i + k]);
      // Fill characters count as zero bits, and the resize below drops one output byte per "=":
      // "QQ==" decodes to three bytes, then shrinks to "A".
      v = (v << 6) | (d == 255 ? 0 : d);
    }
    out += static_cast<char>((v >> 16) & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
  }
  out.resize(out.size() - fill);
  return out;
}

void TQuotedPrintable::DecodeLine(std::string& line) {
  // An "=" without two characters after it is no escape and stays.
  for (size_t p = 0; p + 1 < line.size(); ++p) {
    if (line[p] != '=' || p + 2 >= line.size()) continue;
    int hi = HexDigit(line[p + 1]);
    int lo = HexDigit(line[p + 2]);
    if (hi < 0 || lo < 0) continue;
    line.replace(p, 3, 1, static_cast<char>(hi * 16 + lo));
  }
}

void TQuotedPrintable::Decode() {
  size_t next = 0;
  const std::vector<std::string>& lines = *Lines;
  // Canceled is only checked here, between paragraphs, so a paragraph already started is always
  // finished.
  while (next < lines.size() && !Canceled) {
    std::string paragraph;
    while (next < lines.size()) {
      std::string line = lines[next++];
      // The soft line break is the raw line's last "=": an escape at the
      // end ("=3D") decodes to an equals sign that is text, not a break.
      bool soft = !line.empty() && line.back() == '=';
      if (soft) line.pop_back();
      DecodeLine(line);
      if (!soft && (line.empty() || line.back() != '\x1A')) line += "\r\n";
      if (paragraph.size() + line.size() + 1 >= kParagraphLimit) {
        throw EmsError("Paragraph is too large");
      }
      paragraph += line;
      if (!soft) break;
    }
    // Each paragraph is written whole before OnParagraph runs, so a handler that sets Canceled
    // stops the loop before the next paragraph.
    Stream->Write(paragraph.data(), paragraph.size());
    if (OnParagraph) OnParagraph();
  }
}

std::string DecodeQuotedPrintable(const std::string& source) {
  MemoryStream stream;
  std::vector<std::string> lines{source};
  TQuotedPrintable qp(&stream, &lines);
  qp.Decode();
  std::string text = stream.ToString();
  // A one-element list yields that line plus CR LF, unless it ends soft or in Ctrl-Z.
  // find_first_of also stops at a CR or LF byte that was decoded from an escape.
  return text.substr(0, text.find_first_of("\r\n"));
}

std::string DecodeEncodedWords(const std::string& source) {
  std::string dest = source;
  size_t from = 0;
  // The counter counts skipped words as well as decoded ones, so after kMaxEncodedWords attempts
  // the loop stops and the rest stays as it is.
  for (int words = 0; words < kMaxEncodedWords; ++words) {
    size_t s = dest.find("=?", from);
    if (s == std::string::npos) break;
    // charset ? letter ? text ?=
    size_t q1 = dest.find('?', s + 2);
    // After the charset's "?" there must be exactly one letter and another "?". When there is not,
    // and no "?=" follows anywhere, no later word can close, so the loop ends. Otherwise the
    // search resumes two characters on.
    if (q1 == std::string::npos || q1 + 2 >= dest.size() || dest[q1 + 2] != '?') {
      if (dest.find("?=", s + 2) == std::string::npos) break;
      from = s + 2;
      continue;
    }
    char letter = dest[q1 + 1];
    size_t textStart = q1 + 3;
    size_t e = dest.find("?=", textStart);
    if (e == std::string::npos) break;  // no closing: the rest stays as it is
    std::string text = dest.substr(textStart, e - textStart);
    std::string decoded;
    if (letter == 'B' || letter == 'b') {
      decoded = DecodeBase64(text);
    } else if (letter == 'Q' || letter == 'q') {
      for (char& c : text) {
        if (c == '_') c = ' ';
      }
      decoded = DecodeQuotedPrintable(text);
    } else {
      from = s + 2;  // not an encoding we know: leave the word as it stands
      continue;
    }
    size_t after = e + 2;
    size_t skip = after;
    while (skip < dest.size() && IsBlank(dest[skip])) ++skip;
    // Blanks are dropped only when another encoded word starts right after them: "=?x?Q?a?=
    // =?x?Q?b?=" becomes "ab", while "=?x?Q?a?= c" keeps its blank.
    if (skip > after && dest.compare(skip, 2, "=?") == 0) after = skip;
    dest = dest.substr(0, s) + decoded + dest.substr(after);
    // Restarting at s means a decoded text that itself looks like "=?...?=" is decoded again;
    // kMaxEncodedWords bounds how often this can happen.
    from = s;  // decoded text is examined again
  }
  return dest;
}

}  // namespace inet
