/*
 * Wraps the Win32 registry calls around one root key and at most one open key. OpenKey or
 * OpenKeyReadOnly replaces the held key handle and remembers its path. Value reads, writes and
 * deletes then act on that key, while KeyExists and DeleteKey work by path from the root key and
 * leave the open key alone. A missing value reads as an empty string in ReadString but raises
 * ERegistryException in the other reads.
 */
#include "gui/registry.h"

#include "gui/exception.h"
#include "gui/text.h"

namespace gui {

namespace {
// Drops every leading backslash and widens the rest, so "\\Software\\X" and "Software\\X" name the
// same key; backslashes inside the path are kept.
std::wstring KeyPath(const std::string& path) {
  size_t i = 0;
  while (i < path.size() && path[i] == '\\') ++i;
  return Widen(path.substr(i));
}
}  // namespace

bool Registry::OpenKey(const std::string& path, bool canCreate) {
  HKEY key = nullptr;
  LONG rc = canCreate ? ::RegCreateKeyExW(root_, KeyPath(path).c_str(), 0, nullptr, 0, access_, nullptr, &key, nullptr)
                      : ::RegOpenKeyExW(root_, KeyPath(path).c_str(), 0, access_, &key);
  // On failure the previously open key and its path stay as they were.
  if (rc != ERROR_SUCCESS) return false;
  key_.Reset(key);
  path_ = path;
  return true;
}

bool Registry::OpenKeyReadOnly(const std::string& path) {
  HKEY key = nullptr;
  // Asks for KEY_READ whatever access the constructor was given, so writes through this key fail.
  if (::RegOpenKeyExW(root_, KeyPath(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  key_.Reset(key);
  path_ = path;
  return true;
}

bool Registry::KeyExists(const std::string& path) const {
  HKEY key = nullptr;
  // Only tests that the key opens for reading; the handle is closed at once and the open key is
  // untouched.
  if (::RegOpenKeyExW(root_, KeyPath(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

bool Registry::ValueExists(const std::string& name) const {
  return key_ && ::RegQueryValueExW(key_.Get(), Widen(name).c_str(), nullptr, nullptr, nullptr, nullptr) ==
                     ERROR_SUCCESS;
}

std::string Registry::ReadString(const std::string& name) const {
  if (!key_) return {};
  std::wstring wname = Widen(name);
  DWORD type = 0, size = 0;
  LONG rc = ::RegQueryValueExW(key_.Get(), wname.c_str(), nullptr, &type, nullptr, &size);
  if (rc == ERROR_FILE_NOT_FOUND) return {};
  if (rc != ERROR_SUCCESS) throw ERegistryException("Failed to get data for '" + name + "'");
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryException("Invalid data type for '" + name + "'");
  // The first query gave the size in bytes; one extra wide character leaves room for a terminator
  // the stored data may lack. For "ab" stored with its terminator, size is 6, the buffer holds 4
  // characters and 8 bytes are offered.
  std::wstring buf(size / sizeof(wchar_t) + 1, L'\0');
  DWORD bytes = DWORD(buf.size() * sizeof(wchar_t));
  rc = ::RegQueryValueExW(key_.Get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &bytes);
  if (rc != ERROR_SUCCESS) throw ERegistryException("Failed to get data for '" + name + "'");
  // The second query reports the bytes actually written, e.g. 6 for "ab", giving 3 characters;
  // trailing nulls are then trimmed.
  buf.resize(bytes / sizeof(wchar_t));
  while (!buf.empty() && buf.back() == L'\0') buf.pop_back();
  return Narrow(buf);
}

int Registry::ReadInteger(const std::string& name) const {
  DWORD type = 0, value = 0, size = sizeof value;
  if (!key_ || ::RegQueryValueExW(key_.Get(), Widen(name).c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
    throw ERegistryException("Failed to get data for '" + name + "'");
  if (type != REG_DWORD) throw ERegistryException("Invalid data type for '" + name + "'");
  // A DWORD above INT_MAX comes back negative, e.g. 4294967295 as -1, which WriteInteger turns
  // back into the same DWORD.
  return int(value);
}

std::vector<unsigned char> Registry::ReadBinaryData(const std::string& name) const {
  std::wstring wname = Widen(name);
  DWORD type = 0, size = 0;
  if (!key_ || ::RegQueryValueExW(key_.Get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    throw ERegistryException("Failed to get data for '" + name + "'");
  if (type != REG_BINARY) throw ERegistryException("Invalid data type for '" + name + "'");
  std::vector<unsigned char> data(size);
  // A zero-length value skips the second query and yields an empty vector.
  if (size && ::RegQueryValueExW(key_.Get(), wname.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
    throw ERegistryException("Failed to get data for '" + name + "'");
  data.resize(size);
  return data;
}

void Registry::WriteString(const std::string& name, const std::string& value) {
  std::wstring w = Widen(value);
  // The byte count includes the terminating null, which REG_SZ data carries.
  if (!key_ || ::RegSetValueExW(key_.Get(), Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                                DWORD((w.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '" + name + "'");
}

void Registry::WriteInteger(const std::string& name, int value) {
  DWORD v = DWORD(value);
  if (!key_ || ::RegSetValueExW(key_.Get(), Widen(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v),
                                sizeof v) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '" + name + "'");
}

void Registry::WriteBinaryData(const std::string& name, const void* data, size_t size) {
  if (!key_ || ::RegSetValueExW(key_.Get(), Widen(name).c_str(), 0, REG_BINARY, static_cast<const BYTE*>(data),
                                DWORD(size)) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '" + name + "'");
}

bool Registry::DeleteValue(const std::string& name) {
  return key_ && ::RegDeleteValueW(key_.Get(), Widen(name).c_str()) == ERROR_SUCCESS;
}

bool Registry::DeleteKey(const std::string& path) {
  // Deletes relative to the root key, not the open key, and fails when the key has subkeys.
  return ::RegDeleteKeyW(root_, KeyPath(path).c_str()) == ERROR_SUCCESS;
}

}  // namespace gui
