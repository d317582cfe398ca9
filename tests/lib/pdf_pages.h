// The PDFs the CUPS PDF printer makes, as the Windows tests see them: the
// printer's Out folder is on Z: (the host's root) and each file name
// starts with the document's title.
#pragma once
#include <windows.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace testpdf {

inline const char kOutFolder[] = "Z:\\var\\spool\\cups-pdf\\out\\";

// The PDF made of the document Title: waits until it is written whole,
// returns its bytes and deletes it. Empty when none came. FileName, if
// given, receives the file's path.
inline std::string TakePdf(const std::string& title, std::string* fileName = nullptr) {
  const std::string pattern = kOutFolder + title + "*.pdf";
  std::string name, content;
  for (int i = 0; i < 300; ++i) {
    WIN32_FIND_DATAA found{};
    HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      FindClose(h);
      name = kOutFolder + std::string(found.cFileName);
      std::ifstream in(name, std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), {});
      if (content.find("%%EOF") != std::string::npos) break;
    }
    Sleep(100);
  }
  if (!name.empty()) DeleteFileA(name.c_str());
  if (fileName) *fileName = name;
  return content;
}

// A page as a viewer shows it: its media box turned by its rotation.
struct ShownPage {
  double width = 0, height = 0;
  bool Landscape() const { return width > height; }
};

// The pages of a PDF whose page objects are written out plainly.
inline std::vector<ShownPage> ShownPages(const std::string& pdf) {
  std::vector<ShownPage> pages;
  const std::regex page("/Type\\s*/Page(?![s])");
  const std::regex box("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]");
  const std::regex rotate("/Rotate\\s+(-?\\d+)");
  // Each object up to its stream, if it has one: the dictionary.
  for (size_t at = 0, end; (end = pdf.find("endobj", at)) != std::string::npos; at = end + 6) {
    std::string dict = pdf.substr(at, end - at);
    dict = dict.substr(0, dict.find("stream"));
    std::smatch m;
    if (!std::regex_search(dict, page) || !std::regex_search(dict, m, box)) continue;
    ShownPage p{std::stod(m[3]) - std::stod(m[1]), std::stod(m[4]) - std::stod(m[2])};
    if (std::regex_search(dict, m, rotate) && (std::stoi(m[1]) / 90) % 2 != 0) std::swap(p.width, p.height);
    pages.push_back(p);
  }
  return pages;
}

}  // namespace testpdf
