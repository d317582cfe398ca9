// Registry access over the Win32 registry calls, one open key at a time.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "gui/handles.h"

namespace gui {

class Registry {
 public:
  // access: the rights OpenKey asks for.
  explicit Registry(REGSAM access = KEY_ALL_ACCESS) : access_(access) {}
  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root) { CloseKey(); root_ = root; }
  // Paths are relative to the root key ("Software\\Orvanell\\Trevalex\\3");
  // a leading backslash is allowed. canCreate makes missing keys.
  bool OpenKey(const std::string& path, bool canCreate);
  bool OpenKeyReadOnly(const std::string& path);
  void CloseKey() { key_.Reset(); path_.clear(); }
  bool KeyExists(const std::string& path) const;
  HKEY CurrentKey() const { return key_.Get(); }
  const std::string& CurrentPath() const { return path_; }

  bool ValueExists(const std::string& name) const;
  // Missing value (or no open key): empty. A value of another type than
  // REG_SZ/REG_EXPAND_SZ raises ERegistryException.
  std::string ReadString(const std::string& name) const;
  // Missing or other type: ERegistryException.
  int ReadInteger(const std::string& name) const;
  std::vector<unsigned char> ReadBinaryData(const std::string& name) const;
  // Writes raise ERegistryException on failure or with no open key.
  void WriteString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, int value);
  void WriteBinaryData(const std::string& name, const void* data, size_t size);
  bool DeleteValue(const std::string& name);
  bool DeleteKey(const std::string& path);

 private:
  HKEY root_ = HKEY_CURRENT_USER;
  REGSAM access_;
  KeyHandle key_;
  std::string path_;
};

}  // namespace gui
