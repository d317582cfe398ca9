// The rules around the codec libraries that need no Windows: TIFF
// compression codes and names, bits per pixel by resolution and extension,
// file name pieces, the annotation file name rule and the order in which
// a library is searched for. Portable: built natively as well.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "image/types.h"

namespace image {

// TIFF compression tag value of each setting (32773 travels as -32763).
int16_t TiffCompressionCode(TTiffCompression c);
// "NONE", "CCITT3", "FAXCCITT3", "FAXCCITT4", "LZW", "PACKBITS" or "UNKNOWN".
std::string TiffCompressionName(int16_t code);

// Depth of the screen as the codecs are asked for it: 4 at most 4 bits,
// 24 from 16 bits on, else 8.
int ScreenBitsPerPixel(int deviceBitsPerPixel);
// Bits per pixel asked of a reader for a load resolution.
int ReadBitsFor(TLoadResolution res, int deviceBitsPerPixel);
// Bits per pixel written for an extension ("tif", lower case, no dot).
int SaveBitsForExtension(std::string_view ext, TSaveResolution res, int deviceBitsPerPixel);

// Text after the last ':', '\' or zero character, at most 64 characters.
std::string FileNamePart(std::string_view path);
// FileNamePart cut before its first '.'.
std::string FileNameStem(std::string_view path);
// Extension from the last '.' of the name part on, in upper case (".TIF");
// empty when the name has none.
std::string UpperExtension(std::string_view path);
// The annotation file of an image: the given name when set, else the
// image name cut before its first '.' plus ".ant", else "default.ant".
std::string AnnotationFileName(std::string_view annoFileName, std::string_view imageName);

// Settings kept in 1..100; anything else falls back to the default.
uint8_t ClampPercentSetting(int value, uint8_t fallback);

// Where a library is looked for, in order, each step only while nothing
// is loaded yet: the program folder, the bare name (the system's own
// search), the first existing file of the search list (current folder,
// program folder, system folder, Windows folder), that path without its
// extension. A step with no name is skipped, never tried empty.
struct LibrarySearch {
  std::string programFolder;  // with its trailing '\'
  std::string systemFolder;
  std::string windowsFolder;
  std::function<bool(const std::string& path)> fileExists;
  // Tries one name; true when the library is now loaded.
  std::function<bool(const std::string& name)> load;
};
// The path found by the search list, empty when none exists.
std::string FindOnSearchList(const std::string& dllName, const LibrarySearch& s);
bool LoadBySearchOrder(const std::string& dllName, const LibrarySearch& s);

}  // namespace image
