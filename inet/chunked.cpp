/*
 * Reads the hex chunk size at the start of a chunked-body size line, with blanks around it and an
 * optional ';' extension after it.
 */
#include "inet/chunked.h"

namespace inet {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool ParseChunkSizeLine(const std::string& line, uint64_t& size) {
  size_t i = 0, n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  uint64_t value = 0;
  size_t digits = 0, significant = 0;
  for (; i < n; ++i) {
    char c = line[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    ++digits;
    if (value || d) ++significant;
    // Leading zeros don't count, so "000ff" has 2 significant digits. The cap of 15 keeps value
    // below 16^15, so the multiply below cannot overflow uint64_t.
    if (significant > 15) return false;
    value = value * 16 + static_cast<uint64_t>(d);
  }
  if (!digits) return false;
  while (i < n && IsBlank(line[i])) ++i;
  if (i < n && line[i] != ';') return false;
  size = value;
  return true;
}

}  // namespace inet
