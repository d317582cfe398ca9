// Fuzz target: any text either parses or raises EFormError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gui/formfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    gui::formfile::Node root = gui::formfile::Parse(
        std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& p : root.properties) {
      try {
        // Every top-level property is also read as a colour, each in its own catch so one bad
        // value does not skip the rest.
        p.value.AsColor();
      } catch (const gui::EFormError&) {
      }
    }
  } catch (const gui::EFormError&) {
  }
  return 0;
}
