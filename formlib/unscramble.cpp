#include "formlib/unscramble.h"

#include <windows.h>

#include "formlib/newsrules.h"
#include "gui/paths.h"
#include "gui/text.h"

namespace formlib {
namespace {

constexpr char kDecryptKey[] = "Hqjrsmp Xzed 5977 Vtsqb Izm.";
static_assert(sizeof(kDecryptKey) - 1 == 28);

using DecryptEntry = const char*(__cdecl*)(const char* key, const char* payload);

// The decryption library's entry; the library is never freed, so the
// entry stays valid until the program ends. It is taken from the program's
// own folder only: a "TolkDEnc.dll" elsewhere on the search path (the
// current folder, PATH) is never loaded.
DecryptEntry FindDecrypt() {
  const std::wstring path = gui::Widen(gui::ProgramFolder() + "TolkDEnc.dll");
  HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return nullptr;
  return reinterpret_cast<DecryptEntry>(reinterpret_cast<void*>(GetProcAddress(library, "_TolkDecrypt")));
}

}  // namespace

std::string UnscrambleText(const std::string& scrambled) {
  if (scrambled.empty()) return {};
  const char marker = scrambled.back();
  const std::string payload = scrambled.substr(0, scrambled.size() - 1);
  if (marker == 'A') return UnscrambleSchemeA(payload);
  const DecryptEntry decrypt = FindDecrypt();
  if (!decrypt) return {};
  const char* plain = decrypt(kDecryptKey, payload.c_str());
  return plain ? std::string(plain) : std::string();
}

}  // namespace formlib
