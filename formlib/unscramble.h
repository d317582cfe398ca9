// Values of the news file are stored scrambled; this turns them back.
#pragma once
#include <string>

namespace formlib {

// The last character names the scheme, the rest is the payload. Scheme "A"
// is unscrambled here; any other goes to "_TolkDecrypt" of "TolkDEnc.dll"
// beside the program, with the fixed key. "" for an empty text, and when
// the library or its entry is missing.
std::string UnscrambleText(const std::string& scrambled);

}  // namespace formlib
