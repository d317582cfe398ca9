/*
 * Advances the per-slot partial matches of one trigger text by one received byte.
 */
#include "comms/trigger_match.h"

namespace comms {

bool MatchStep(int32_t (&states)[kMaxTriggerText], unsigned char c, uint32_t length,
               bool ignoreCase, const char* text) {
  if (length == 0 || length > kMaxTriggerText) return false;
  if (ignoreCase) c = UpperAscii(c);
  const auto at = [text](int32_t i) { return static_cast<unsigned char>(text[i]); };
  bool matched = false;
  bool started = false;
  bool active = true;
  for (uint32_t i = 0; i < length; ++i) {
    if (active) {
      const int32_t pos = states[i];
      if (pos >= 0 && static_cast<uint32_t>(pos) < length && at(pos) == c) {
        if (static_cast<uint32_t>(pos) == length - 1) {
          for (int32_t& s : states) s = 0;
          matched = true;
        } else {
          states[i] = pos + 1;
        }
      } else if (at(0) == c) {
        states[i] = 1;
        started = true;
      } else {
        states[i] = 0;
      }
    }
    if (states[i] == 1) started = true;
    // Once a slot has started a match on this byte, later free slots stay idle. With text "ab" and
    // input 'a', slot 0 becomes 1 and slot 1 stays 0; a following 'b' completes slot 0 and clears
    // every state.
    if (i + 1 < length)
      active = started ? states[i + 1] != 0 : (states[i + 1] != 0 || at(0) == c);
  }
  return matched;
}

}  // namespace comms
