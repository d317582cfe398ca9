// libFuzzer target for the Internet client suite's parsers and codecs.
// The first byte picks the parser; the rest is its input. Besides crashes
// and sanitizer reports it checks the properties each parser promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "inet/chunked.h"
#include "inet/codecs.h"
#include "inet/errors.h"
#include "inet/headers.h"
#include "inet/linebuffer.h"
#include "inet/url.h"

using namespace inet;

namespace {

// Aborts rather than returning, so libFuzzer records a broken property as a crash, just as it
// records a sanitizer report.
void Check(bool condition) {
  if (!condition) std::abort();
}

// Splits only on '\n', so a '\r' stays at the end of its line; empty text gives one empty line,
// and "a\nb\n" gives "a", "b" and a final "".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The modulo maps every value of the first byte to one of the seven cases; the input for that
  // case is every byte after it and may be empty.
  switch (data[0] % 7) {
    case 0: {  // URL splitting and the host text rule
      SplitURLResult r = SplitURL(input);
      if (r.error.empty()) {
        // Only a split without an error is checked: it must give a host and a path that begins
        // with '/'.
        Check(!r.hostText.empty() && !r.path.empty() && r.path[0] == '/');
        Check(!HasControlCharacters(r.hostText + r.path));
        std::string host;
        int port = 80;
        ApplyHostText(r.hostText, false, 80, host, port);
        // The port starts at 80 and 80 is the default passed in, so this only checks that whatever
        // the host text sets stays in range.
        Check(port >= 0 && port <= 65535);
      }
      ProxyRequestTarget(input);
      break;
    }
    case 1: {  // header look-up over arbitrary lines
      TmsHeaders h;
      for (const std::string& line : SplitLines(input)) h.Add(line);
      // The empty name checks look-up with no name; EInOutError is the one exception a look-up may
      // throw here.
      for (const char* name : {"Content-Length", "Transfer-Encoding", "Content-Type", "Subject", ""}) {
        try {
          h.GetHeaderValue(name);
        } catch (const EInOutError&) {
        }
      }
      GetWordAsInteger(input, 1);
      break;
    }
    case 2: {  // chunk size lines
      uint64_t value = 0;
      // Only a size line that parses is checked, and its value must stay below 2^60.
      if (ParseChunkSizeLine(input, value)) Check(value < (1ULL << 60));
      break;
    }
    case 3: {  // Base64 both ways
      // Encoding and then decoding must give back any bytes. Decoding raw input may throw, but
      // when it succeeds it yields at most 3 bytes per whole group of 4 characters: 10 characters
      // give at most 6.
      Check(DecodeBase64(EncodeBase64(input)) == input);
      try {
        std::string decoded = DecodeBase64(input);
        Check(decoded.size() <= input.size() / 4 * 3);
      } catch (const EInOutError&) {
      }
      break;
    }
    case 4: {  // quoted-printable
      std::string line = input;
      TQuotedPrintable::DecodeLine(line);
      // Decoding one line in place never makes it longer.
      Check(line.size() <= input.size());
      MemoryStream out;
      std::vector<std::string> lines = SplitLines(input);
      TQuotedPrintable qp(&out, &lines);
      try {
        qp.Decode();
      } catch (const EmsError&) {
      }
      break;
    }
    case 5: {  // encoded words
      try {
        DecodeEncodedWords(input);
      } catch (const EInOutError&) {
      }
      break;
    }
    case 6: {  // line buffering, fed in pieces
      LineBuffer buffer(64);
      std::string line, joined;
      size_t pos = 0;
      while (pos < input.size()) {
        // Pieces of 1 to 17 bytes, chosen by the byte at pos and cut at the end: 0x20 (32) gives
        // 32 % 17 + 1 = 16.
        size_t piece = 1 + static_cast<unsigned char>(input[pos]) % 17;
        if (piece > input.size() - pos) piece = input.size() - pos;
        buffer.Append(input.data() + pos, piece);
        pos += piece;
        LineBuffer::Status s;
        while ((s = buffer.TakeLine(line)) == LineBuffer::Status::Line) Check(line.size() < 64);
        if (s == LineBuffer::Status::TooLong) return 0;
      }
      buffer.TakeRest(line);
      // TakeRest must leave nothing in the buffer.
      Check(buffer.Available() == 0);
      break;
    }
  }
  return 0;
}
