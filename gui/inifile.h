// Profile (INI) files through GetPrivateProfileString and its kin. A bare
// file name resolves to the Windows folder, as Windows does; give a full
// path for a file beside the program (see ProgramFolder in gui/paths.h).
#pragma once
#include <string>
#include <vector>

namespace gui {

class IniFile {
 public:
  explicit IniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // The default when the key is missing or its text is not an integer
  // (decimal, or hexadecimal written 0x...).
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // "0" is false, any other integer true; otherwise the default.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  // Raise EIniFileException when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  std::vector<std::string> ReadSection(const std::string& section) const;  // key names
  std::vector<std::string> ReadSections() const;
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  void DeleteKey(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);

 private:
  std::string fileName_;
};

}  // namespace gui
