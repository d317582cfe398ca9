/*
 * Reads the control's scroll-message and credit files, checks their values and turns a message
 * font into the fields of a logical font. ReadBytes loads a file whole under a size limit.
 * ParseScrollMessage takes each value from between two tags with ExtractTaggedText, while
 * ParseCreditList splits the file with SplitMessageLines and reads its settings by position. Both
 * parse numbers through ParseMessageInteger and stop at the first bad value, leaving the values
 * before it applied. The two Read functions join reading and parsing, and turn any failure except
 * a missing file into one sentence for the user.
 */
#include "image/messagefile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace image {
namespace {

// Stops at the first zero byte and keeps the whole view when there is none; for example "ab\0cd"
// gives "ab".
std::string_view UpToZero(std::string_view data) {
  const size_t zero = data.find('\0');
  return zero == std::string_view::npos ? data : data.substr(0, zero);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Quoted(std::string_view text) {
  // Long or binary values are shown cut and with their control bytes as '?'.
  std::string s(text.substr(0, 40));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  // The cut is at 40 bytes: a 50-byte value shows its first 40 followed by an ellipsis, while a
  // value of exactly 40 bytes gets none.
  return "\"" + s + (text.size() > 40 ? "...\"" : "\"");
}

// out is written only after a successful parse, so a bad value leaves the setting as it was and
// the message names the setting.
bool ApplyInteger(std::string_view text, const char* what, int32_t& out, std::string& error) {
  int32_t v = 0;
  if (!ParseMessageInteger(text, v)) {
    error = std::string("the ") + what + " " + Quoted(text) + " is not a whole number";
    return false;
  }
  out = v;
  return true;
}

// Whole file into memory, or why not.
MessageFileResult ReadBytes(const std::string& fileName, int64_t limit, bool cutAtLimit, std::string& data,
                            std::string& error) {
  // errno is cleared first so that the ENOENT test reflects only this fopen and not an earlier
  // call.
  errno = 0;
  // The deleter closes the file on every return path, including the early returns on an oversize
  // or failed read.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(fileName.c_str(), "rb"), &std::fclose);
  if (!f) {
    if (errno == ENOENT) return MessageFileResult::Missing;
    error = "it cannot be opened";
    return MessageFileResult::Bad;
  }
  data.clear();
  char chunk[16384];
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
    // fread returns 0 both at end of file and on error; the ferror test after the loop tells the
    // two apart.
    if (n == 0) break;
    // The check runs before the append. Without cutting, the file is refused; with
    // kMaxMessageFileSize of 16 MB, limit >> 20 shows as "16 MB".
    if (int64_t(data.size() + n) > limit) {
      if (!cutAtLimit) {
        error = "it is larger than " + std::to_string(limit >> 20) + " MB";
        return MessageFileResult::Bad;
      }
      // Only the part of the chunk that fits is kept, so data ends at exactly limit bytes. With
      // 65526: after three chunks 49152 bytes are held, a fourth would make 65536, so 16374 bytes
      // are appended.
      data.append(chunk, size_t(limit - int64_t(data.size())));
      break;
    }
    data.append(chunk, n);
  }
  if (std::ferror(f.get())) {
    error = "it cannot be read";
    return MessageFileResult::Bad;
  }
  return MessageFileResult::Ok;
}

std::string BadFileText(const char* kind, const std::string& fileName, const std::string& reason) {
  return std::string("The ") + kind + " " + fileName + " cannot be shown: " + reason +
         ". Correct the file or choose another one.";
}

}  // namespace

bool ExtractTaggedText(std::string& text, std::string_view buffer, std::string_view startTag,
                       std::string_view endTag) {
  text.clear();
  // Both tags are searched from the buffer's start, not endTag after startTag, so the first endTag
  // anywhere in the buffer bounds the value.
  const size_t start = buffer.find(startTag);
  if (start == std::string_view::npos) return false;
  const size_t end = buffer.find(endTag);
  if (end == std::string_view::npos) return false;
  const size_t from = start + startTag.size();
  // Text stays cleared here, and callers read empty text as "leave the setting unchanged" rather
  // than as a missing pair.
  if (end <= from) return true;
  text.assign(buffer.substr(from, end - from));
  return true;
}

MessageFontStyle StyleFromText(std::string_view text) {
  // Only the exact character '1' turns a flag on; for example "1010" gives bold and underline, and
  // "" or "0" leaves all four off.
  auto on = [&](size_t i) { return i < text.size() && text[i] == '1'; };
  return MessageFontStyle{on(0), on(1), on(2), on(3)};
}

bool ParseMessageInteger(std::string_view text, int32_t& value) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // A text that is empty after the sign and prefix, such as "", "-" or "$", is no number.
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    v = v * uint64_t(base) + uint64_t(digit);
    // The value is checked after each digit, so it never grows past 32 bits plus one digit and the
    // uint64_t cannot overflow; leading zeros are accepted.
    if (v > 0xFFFFFFFFull) return false;
  }
  if (base == 16) {
    // Eight hexadecimal digits are a bit pattern, as colours are written.
    const auto bits = int32_t(uint32_t(v));
    // For example "$FFFFFFFF" gives -1 and "-$1" also gives -1: a hexadecimal value is never
    // range-checked as signed.
    value = negative ? int32_t(0u - uint32_t(bits)) : bits;
    return true;
  }
  // A negative value may reach 2^31, so "-2147483648" is accepted, while "2147483648" is refused.
  if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return false;
  // Negating in unsigned arithmetic avoids signed overflow for 2^31.
  value = negative ? int32_t(0u - uint32_t(v)) : int32_t(v);
  return true;
}

bool ParseScrollMessage(std::string_view data, MessageSettings& settings, std::string& message,
                        std::string& error) {
  // A zero byte ends the file's text, so tags after it are not seen.
  const std::string_view buffer = UpToZero(data);
  MessageFont& font = settings.font;
  std::string text;
  // Each pair: false from the tags gives the default, an empty value
  // changes nothing, anything else is applied.
  if (!ExtractTaggedText(text, buffer, "/fc|", "/fh|")) font.color = 255;
  else if (!text.empty() && !ApplyInteger(text, "text colour", font.color, error)) return false;

  if (!ExtractTaggedText(text, buffer, "/fh|", "/fn|")) {
    // A missing /fh| pair resets the height to -13, whereas an empty value keeps the current
    // height and size.
    font.SetHeight(-13);
  } else if (!text.empty()) {
    int32_t h = 0;
    if (!ApplyInteger(text, "font height", h, error)) return false;
    font.SetHeight(h);
  }

  if (!ExtractTaggedText(text, buffer, "/fn|", "/fs|")) font.name = "SYSTEM";
  else if (!text.empty()) font.name = text;

  // Size has no default: with no pair, or an empty value, the font keeps its size and the height
  // it had.
  if (ExtractTaggedText(text, buffer, "/fs|", "/ft|") && !text.empty()) {
    int32_t s = 0;
    if (!ApplyInteger(text, "font size", s, error)) return false;
    font.SetSize(s);
  }

  // Unlike the other values, an empty style is applied, turning all four flags off.
  if (ExtractTaggedText(text, buffer, "/ft|", "/bc|")) font.style = StyleFromText(text);

  if (!ExtractTaggedText(text, buffer, "/bc|", "/sp|")) settings.backColor = 128;
  else if (!text.empty() && !ApplyInteger(text, "back colour", settings.backColor, error)) return false;

  if (!ExtractTaggedText(text, buffer, "/sp|", "/sm|")) settings.speed = 1;
  else if (!text.empty() && !ApplyInteger(text, "speed", settings.speed, error)) return false;

  if (!ExtractTaggedText(text, buffer, "/sm|", "/eo|")) message = " Invallid message format ! ";
  else if (!text.empty()) message = text;
  return true;
}

std::vector<std::string> SplitMessageLines(std::string_view text) {
  text = UpToZero(text);
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    lines.emplace_back(text.substr(start, i - start));
    // CR LF is consumed as a single break, so "a\r\nb" gives two lines. LF CR gives an empty line
    // between, and a trailing break adds nothing because the loop ends at the text's end.
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

bool ParseCreditList(std::string_view data, MessageSettings& settings, std::vector<std::string>& lines,
                     std::string& error) {
  lines.clear();
  std::vector<std::string> all = SplitMessageLines(data);
  MessageFont& font = settings.font;
  int32_t v = 0;
  // Lines 1 to 7 in order; each applied before the next is looked at.
  for (size_t i = 1; i <= 7; ++i) {
    // At least 8 lines are needed; a file of exactly 8 gives its settings and no credit lines. A
    // 5-line file reports "it has 5 line(s)".
    if (i >= all.size()) {
      error = "it has " + std::to_string(all.size()) +
              " line(s); a credit file needs a title, seven settings and then its credit lines";
      return false;
    }
    const std::string& line = all[i];
    switch (i) {
      case 1: if (!ApplyInteger(line, "text colour", font.color, error)) return false; break;
      case 2: if (!ApplyInteger(line, "font height", v, error)) return false; font.SetHeight(v); break;
      // The font name is taken exactly as written, including blanks, and may be empty.
      case 3: font.name = line; break;
      case 4: if (!ApplyInteger(line, "font size", v, error)) return false; font.SetSize(v); break;
      case 5: font.style = StyleFromText(line); break;
      case 6: if (!ApplyInteger(line, "back colour", settings.backColor, error)) return false; break;
      case 7: if (!ApplyInteger(line, "speed", settings.speed, error)) return false; break;
    }
  }
  for (size_t i = 8; i < all.size(); ++i) lines.push_back(std::move(all[i]));
  return true;
}

MessageFileResult ReadScrollMessageFile(const std::string& fileName, MessageSettings& settings,
                                        std::string& message, std::string& error) {
  std::string data, reason;
  // The message limit refuses an oversize file, unlike the credit file's cut.
  const MessageFileResult r = ReadBytes(fileName, kMaxMessageFileSize, false, data, reason);
  if (r == MessageFileResult::Ok && ParseScrollMessage(data, settings, message, reason)) return r;
  // On Missing, error is left as it was and no report text is built.
  if (r != MessageFileResult::Missing) error = BadFileText("message file", fileName, reason);
  return r == MessageFileResult::Missing ? r : MessageFileResult::Bad;
}

MessageFileResult ReadCreditFile(const std::string& fileName, MessageSettings& settings,
                                 std::vector<std::string>& lines, std::string& error) {
  // Cleared before reading, so even a missing file empties the credit lines.
  lines.clear();
  std::string data, reason;
  const MessageFileResult r = ReadBytes(fileName, 65526, true, data, reason);
  if (r == MessageFileResult::Ok && ParseCreditList(data, settings, lines, reason)) return r;
  if (r != MessageFileResult::Missing) error = BadFileText("credit file", fileName, reason);
  return r == MessageFileResult::Missing ? r : MessageFileResult::Bad;
}

void CopyFaceName(std::string_view name, char (&faceName)[32]) {
  size_t n = name.size() < 31 ? name.size() : 31;
  // A cut inside a character drops the whole character.
  while (n > 0 && n < name.size() && (uint8_t(name[n]) & 0xC0) == 0x80) --n;
  std::memcpy(faceName, name.data(), n);
  // The rest is zero-filled, so faceName[31] is always a terminator.
  std::memset(faceName + n, 0, sizeof faceName - n);
}

LogicalFontFields LogicalFontOf(const MessageFont& font, int pixelsPerInch, int angle) {
  LogicalFontFields f;
  int64_t h = font.height;
  if (h == 0) {
    // -MulDiv(size, pixelsPerInch, 72): rounded half away from zero.
    const int64_t num = int64_t(font.size) * pixelsPerInch;
    // Rounds half away from zero. Size 10 at 96 pixels per inch gives (960 + 36) / 72 = 13, so the
    // height is -13; size 8 gives (768 + 36) / 72 = 11.
    const int64_t q = (num >= 0 ? num + 36 : num - 36) / 72;
    h = -q;
  }
  // Keeps huge sizes in range; for example size 2000 at 96 pixels per inch would be -2667 and
  // becomes -2048.
  if (h > kMaxMessageFontHeight) h = kMaxMessageFontHeight;
  if (h < -kMaxMessageFontHeight) h = -kMaxMessageFontHeight;
  f.height = int32_t(h);
  // The product is taken in 64 bits; angle 370 gives 3700 % 3600 = 100. A negative angle stays
  // negative, so -90 gives -900.
  f.escapement = int32_t(int64_t(angle) * 10 % 3600);
  f.weight = font.style.bold ? 700 : 400;
  f.italic = font.style.italic ? 1 : 0;
  f.underline = font.style.underline ? 1 : 0;
  f.strikeOut = font.style.strikeOut ? 1 : 0;
  CopyFaceName(font.name, f.faceName);
  return f;
}

}  // namespace image
