// The size line of a chunked body. Portable.
#pragma once

#include <cstdint>
#include <string>

namespace inet {

// Reads a chunk size line: hexadecimal digits only (at most 15 significant
// ones), optionally followed by a chunk extension (";name=value"), blanks
// allowed around. False for anything else.
bool ParseChunkSizeLine(const std::string& line, uint64_t& size);

}  // namespace inet
