// Matching of data triggers against received bytes, one byte at a time, and
// the distance arithmetic of the dispatcher's input ring.
#pragma once
#include <cstdint>

namespace comms {

constexpr uint32_t kDispatchBufferSize = 8192;
constexpr uint32_t kMaxTriggerText = 22;  // one match state per character
constexpr int kTriggerTextCapacity = 24;

// Bytes from b up to a in a ring of kDispatchBufferSize; equal positions
// mean empty or, when `full`, the whole ring.
constexpr uint32_t RingDistance(uint32_t a, uint32_t b, bool full) {
  return a == b ? (full ? kDispatchBufferSize : 0)
                : (b < a ? a - b : a + kDispatchBufferSize - b);
}

// One received character C against a trigger text. Each of the first
// `length` states holds how many characters a partial match in that slot has
// seen (0 = free). At most one new partial match starts per character; a
// completed match clears every state and answers true.
bool MatchStep(int32_t (&states)[kMaxTriggerText], unsigned char c, uint32_t length,
               bool ignoreCase, const char* text);

// ASCII upper-casing used for case-insensitive triggers (texts are stored in
// upper case when added with ignoreCase).
inline unsigned char UpperAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

}  // namespace comms
