/*
 * Maps every byte below 32 to a space and skips a space that follows another, so "a\r\n\tb"
 * becomes "a b".
 */
#include "comms/system_text.h"

namespace comms {

std::string CleanSystemText(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const char d = static_cast<unsigned char>(c) < 32 ? ' ' : c;
    if (d == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(d);
  }
  return out;
}

}  // namespace comms
