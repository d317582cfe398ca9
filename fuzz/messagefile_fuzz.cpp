// libFuzzer target for the image control's message files: every input is
// read as a scrolling message (".SCM") and as a credit list (".CMS"), and
// the font it left is turned into logical font fields (turned by an
// angle taken from the first bytes).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "image/messagefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  image::MessageSettings settings;
  std::string message, error;
  image::ParseScrollMessage(text, settings, message, error);
  image::LogicalFontFields f = image::LogicalFontOf(settings.font, 96);
  if (f.faceName[31] != '\0' || f.height > image::kMaxMessageFontHeight ||
      f.height < -image::kMaxMessageFontHeight)
    __builtin_trap();
  std::vector<std::string> lines;
  image::ParseCreditList(text, settings, lines, error);
  int angle = 0;
  if (size >= sizeof angle) std::memcpy(&angle, data, sizeof angle);
  f = image::LogicalFontOf(settings.font, 120, angle);
  if (std::strlen(f.faceName) > 31 || f.escapement <= -3600 || f.escapement >= 3600) __builtin_trap();
  std::string tagged;
  if (size > 8) image::ExtractTaggedText(tagged, text.substr(8), text.substr(0, 4), text.substr(4, 4));
  return 0;
}
