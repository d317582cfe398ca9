/*
 * Reads and writes INI files through the Win32 profile functions, working in narrow strings that
 * are widened for each call. Profile fetches text into a buffer that grows until the result fits.
 * SplitList breaks the null-separated lists of key and section names into separate strings.
 * Integers and booleans are read as strings and parsed by ParseInt, falling back to the default.
 * Writes of values and section erases throw EIniFileException when Windows reports failure.
 */
#include "gui/inifile.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "gui/exception.h"
#include "gui/text.h"

namespace gui {

namespace {
// GetPrivateProfileString into a buffer that grows until the text fits.
std::wstring Profile(const wchar_t* section, const wchar_t* key, const wchar_t* def, const std::wstring& file,
                     bool list) {
  std::wstring buf(1024, L'\0');
  for (;;) {
    DWORD n = ::GetPrivateProfileStringW(section, key, def, buf.data(), DWORD(buf.size()), file.c_str());
    // When the text is cut off, GetPrivateProfileString returns size-1 (or size-2 for lists). A
    // result needs one spare slot to count as complete. For example, with 1024 slots a truncated
    // value returns 1023, and 1024 is not less than 1024, so the buffer grows to 4096.
    if (n + (list ? 2 : 1) < buf.size()) {
      buf.resize(n);
      return buf;
    }
    // Beyond 16M characters, growth stops and whatever text was returned is kept.
    if (buf.size() > (1u << 24)) {
      buf.resize(n);
      return buf;
    }
    buf.resize(buf.size() * 4);
  }
}

std::vector<std::string> SplitList(const std::wstring& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find(L'\0', start);
    if (end == std::wstring::npos) end = s.size();
    // Empty pieces are skipped, so the list's closing double null adds no empty entry.
    if (end > start) out.push_back(Narrow(s.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

// Accepts surrounding spaces and tabs, an optional sign, and a 0x, 0X or $ prefix for hexadecimal.
bool ParseInt(std::string s, int& out) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  s = s.substr(i);
  if (s.empty()) return false;
  bool neg = false;
  size_t p = 0;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    p = 1;
  }
  int base = 10;
  if (s.compare(p, 2, "0x") == 0 || s.compare(p, 2, "0X") == 0) {
    base = 16;
    p += 2;
  } else if (s.compare(p, 1, "$") == 0) {
    base = 16;
    p += 1;
  }
  // A digit must follow at once; otherwise strtoll would skip its own whitespace or accept a
  // second sign.
  if (p >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[p]))) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str() + p, &end, base);
  // Trailing text or an overflow rejects the whole value. In decimal, a leading hex letter fails
  // here too.
  if (errno || *end != '\0') return false;
  if (neg) v = -v;
  // Unsigned 32-bit hex wraps to a signed value: 0xFFFFFFFF gives -1.
  if (base == 16 && !neg && v > 0x7FFFFFFFLL && v <= 0xFFFFFFFFLL) v = int32_t(uint32_t(v));
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = int(v);
  return true;
}
}  // namespace

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
  return Narrow(Profile(Widen(section).c_str(), Widen(key).c_str(), Widen(def).c_str(), Widen(fileName_), false));
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int v;
  // A missing key reads as "", which fails to parse and so yields def.
  return ParseInt(ReadString(section, key, ""), v) ? v : def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  // Text that is not an integer, such as yes, returns the default.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (!::WritePrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), Widen(value).c_str(),
                                    Widen(fileName_).c_str()))
    throw EIniFileException("Unable to write to " + fileName_);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
  // A null key makes Windows list the section's key names.
  return SplitList(Profile(Widen(section).c_str(), nullptr, L"", Widen(fileName_), true));
}

std::vector<std::string> IniFile::ReadSections() const {
  // A null section makes Windows list the section names.
  return SplitList(Profile(nullptr, nullptr, L"", Widen(fileName_), true));
}

bool IniFile::SectionExists(const std::string& section) const { return !ReadSection(section).empty(); }

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  for (const auto& k : ReadSection(section))
    if (::lstrcmpiW(Widen(k).c_str(), Widen(key).c_str()) == 0) return true;
  return false;
}

// A null value removes the key. The result is not checked.
void IniFile::DeleteKey(const std::string& section, const std::string& key) {
  ::WritePrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), nullptr, Widen(fileName_).c_str());
}

void IniFile::EraseSection(const std::string& section) {
  // A null key removes the whole section.
  if (!::WritePrivateProfileStringW(Widen(section).c_str(), nullptr, nullptr, Widen(fileName_).c_str()))
    throw EIniFileException("Unable to write to " + fileName_);
}

}  // namespace gui
