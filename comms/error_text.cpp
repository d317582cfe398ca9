/*
 * Looks up an error code's text by its magnitude, first in the string resource that
 * StartErrorTextUnit loads, then in the system message table, and cuts either text to 255
 * characters.
 */
#include "comms/error_text.h"

#include <windows.h>

#include <cstdlib>

#include "comms/string_resource.h"

namespace comms {

std::string ErrorText(int code) {
  // The code is widened first so that INT32_MIN still has a magnitude (2147483648); that value
  // skips the table and goes to the system lookup.
  const long long magnitude = std::llabs(static_cast<long long>(code));
  std::string text;
  if (ErrorStrings != nullptr && magnitude <= INT32_MAX)
    text = ErrorStrings->GetString(static_cast<int32_t>(magnitude)).substr(0, 255);
  if (!text.empty()) return text;
  char buffer[256] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 static_cast<DWORD>(magnitude), 0, buffer, 255, nullptr);
  if (n > 0) return CleanSystemText(std::string(buffer).substr(0, 255));
  return {};
}

void StartErrorTextUnit() {
  try {
    ErrorStrings = new TAdStringResource(GetModuleHandleA(nullptr), "KELD_ERROR_STRINGS_ENGLISH");
  } catch (const std::exception&) {
    ErrorStrings = nullptr;
  }
}

void StopErrorTextUnit() {
  delete ErrorStrings;
  ErrorStrings = nullptr;
}

}  // namespace comms
