/*
 * Pure rules for the codec wrappers: TIFF compression codes and names, bits per pixel for reading
 * and saving, pieces of file names, the annotation file name and the library search order. Each
 * function works only on its arguments. Nothing touches the file system directly. LibrarySearch
 * supplies the existence test and the loader as callbacks, so the search order can be traced
 * without Windows.
 */
#include "image/imagerules.h"

#include <algorithm>
#include <cctype>

namespace image {

int16_t TiffCompressionCode(TTiffCompression c) {
  switch (c) {
    case TTiffCompression::sNONE: return 1;
    case TTiffCompression::sCCITT: return 2;
    case TTiffCompression::sFAXCCITT3: return 3;
    case TTiffCompression::sFAXCCITT4: return 4;
    case TTiffCompression::sLZW: return 5;
    // 32773 does not fit in int16_t, so it travels as 32773 - 65536 = -32763, the same value
    // TiffCompressionName matches.
    case TTiffCompression::sPACKBITS: return int16_t(-32763);  // 32773
  }
  // Reached only for a value outside the listed settings, which is written as uncompressed.
  return 1;
}

std::string TiffCompressionName(int16_t code) {
  switch (code) {
    case 1: return "NONE";
    case 2: return "CCITT3";
    case 3: return "FAXCCITT3";
    case 4: return "FAXCCITT4";
    case 5: return "LZW";
    case -32763: return "PACKBITS";
    default: return "UNKNOWN";
  }
}

int ScreenBitsPerPixel(int deviceBits) {
  if (deviceBits <= 4) return 4;
  if (deviceBits >= 16) return 24;
  return 8;
}

int ReadBitsFor(TLoadResolution res, int deviceBits) {
  switch (res) {
    case TLoadResolution::lColorVga: return 0;
    case TLoadResolution::lMonoChrome: return 1;
    case TLoadResolution::lColor16: return 4;
    case TLoadResolution::lColor256: return 8;
    case TLoadResolution::lColorTrue: return 24;
    case TLoadResolution::lAutoMatic: return ScreenBitsPerPixel(deviceBits);
  }
  return 0;
}

int SaveBitsForExtension(std::string_view ext, TSaveResolution res, int deviceBits) {
  // Rows: per extension the bits for sColorVga .. sJpegGray; sAutoMatic
  // is the screen's depth except for JPEG.
  struct Row { std::string_view ext; int bits[6]; int autoBits; int minBits; int maxBits; };
  // Per row: bits[] is indexed by the save resolution; autoBits is used for sAutoMatic unless it
  // is -1, in which case the screen depth is used; minBits and maxBits clamp the result.
  static constexpr Row kRows[] = {
      {"jpg", {24, 1, 24, 24, 24, 1}, 24, 0, 99},
      {"tga", {8, 8, 8, 8, 24, 8}, -1, 8, 99},
      {"dic", {8, 8, 8, 8, 8, 8}, -1, 8, 99},
      {"gif", {0, 1, 4, 8, 8, 8}, -1, 0, 8},
  };
  static constexpr Row kOther = {"", {0, 1, 4, 8, 24, 8}, -1, 0, 99};
  const Row* row = &kOther;
  for (const Row& r : kRows)
    if (r.ext == ext) row = &r;
  // A resolution that is neither sAutoMatic nor below 6 keeps 8 and is still clamped by the row.
  int bits = 8;
  if (res == TSaveResolution::sAutoMatic)
    bits = row->autoBits >= 0 ? row->autoBits : ScreenBitsPerPixel(deviceBits);
  else if (size_t(res) < 6)
    bits = row->bits[size_t(res)];
  // Clamping after the choice matters, e.g. "gif" on a 32-bit screen with sAutoMatic gives
  // ScreenBitsPerPixel 24, capped to 8; "tga" on a 4-bit screen gives 4, raised to 8.
  if (bits < row->minBits) bits = row->minBits;
  if (bits > row->maxBits) bits = row->maxBits;
  return bits;
}

std::string FileNamePart(std::string_view path) {
  size_t start = 0;
  // start ends just after the last separator, e.g. "C:\img\a.tif" gives "a.tif"; with no separator
  // the whole path is kept.
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] == ':' || path[i] == '\\' || path[i] == '\0') start = i + 1;
  return std::string(path.substr(start, 64));
}

std::string FileNameStem(std::string_view path) {
  std::string part = FileNamePart(path);
  // With no '.', find gives npos and the whole part is kept.
  return part.substr(0, part.find('.'));
}

std::string UpperExtension(std::string_view path) {
  size_t dot = path.find_last_of('.');
  size_t sep = path.find_last_of("\\/:");
  // A dot before the last separator belongs to a folder, e.g. "C:\my.dir\file" has no extension.
  if (dot == std::string_view::npos || (sep != std::string_view::npos && sep > dot)) return {};
  std::string ext(path.substr(dot));
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

std::string AnnotationFileName(std::string_view annoFileName, std::string_view imageName) {
  if (!annoFileName.empty()) return std::string(annoFileName);
  // Only the part before the first '.' is kept, folders included, e.g. "C:\pic\a.tif" gives
  // "C:\pic\a.ant".
  if (!imageName.empty()) return std::string(imageName.substr(0, imageName.find('.'))) + ".ant";
  return "default.ant";
}

uint8_t ClampPercentSetting(int value, uint8_t fallback) {
  // 0, negative values and 101 upward all give fallback.
  return value >= 1 && value <= 100 ? uint8_t(value) : fallback;
}

std::string FindOnSearchList(const std::string& dllName, const LibrarySearch& s) {
  if (dllName.empty()) return {};
  // The bare name is tried first, so a file found relative to the current folder wins over every
  // folder in the list.
  if (s.fileExists(dllName)) return dllName;
  // The program folder keeps its own trailing '\', so its entry ends in
  // two backslashes; the file system reads that as one.
  const std::string list = s.programFolder + "\\;" + s.systemFolder + ";" + s.windowsFolder;
  size_t pos = 0;
  // Looping while pos <= size lets the last entry, which has no ';' after it, be read; after it
  // pos becomes size + 1 and the loop ends.
  while (pos <= list.size()) {
    size_t end = list.find(';', pos);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(pos, end - pos);
    pos = end + 1;
    // An empty system or Windows folder leaves an empty entry, which is skipped rather than turned
    // into "\name".
    if (folder.empty()) continue;
    const char last = folder.back();
    std::string path = folder + (last == ':' || last == '\\' ? "" : "\\") + dllName;
    if (s.fileExists(path)) return path;
  }
  return {};
}

bool LoadBySearchOrder(const std::string& dllName, const LibrarySearch& s) {
  if (dllName.empty()) return false;
  // programFolder already ends in '\', so plain concatenation makes a full path.
  if (s.load(s.programFolder + dllName)) return true;
  if (s.load(dllName)) return true;
  const std::string found = FindOnSearchList(dllName, s);
  if (found.empty()) return false;
  if (s.load(found)) return true;
  const size_t dot = found.find_last_of('.');
  const size_t sep = found.find_last_of("\\:");
  // The extension is removed only when the last dot comes after the last separator, e.g.
  // "C:\win\sys\x.dll" becomes "C:\win\sys\x".
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
    const std::string stem = found.substr(0, dot);
    if (!stem.empty() && s.load(stem)) return true;
  }
  return false;
}

}  // namespace image
