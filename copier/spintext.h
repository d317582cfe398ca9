// What a spin edit shows, read as the copier reads its numbers.
#pragma once
#include <cstdint>
#include <string>

namespace gui {
class SpinEdit;
}

namespace copier {

// The text in the spin edit's box, as typed.
std::string SpinEditText(const gui::SpinEdit& spin);

// Text as a whole decimal number; Fallback when it is none (or beyond
// 32 bits).
int32_t IntegerOr(const std::string& text, int32_t fallback);

}  // namespace copier
