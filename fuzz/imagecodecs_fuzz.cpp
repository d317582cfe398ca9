// libFuzzer target for the parsers of our image libraries that read
// untrusted files: TIFF structure (page information, tag writing, appending
// a page), the PCX and TGA readers, and the annotation file. Every input
// goes through all of them.
#include "outside/imagecodecs/annotation_file.h"
#include "outside/imagecodecs/picture.h"
#include "outside/imagecodecs/tiff_file.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace imagelib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  for (int page = 0; page < 3; ++page) {
    MemoryFile f(bytes);
    TiffPageInfo info;
    ReadTiffPageInfo(f, page, info);
  }
  {
    MemoryFile f(bytes);
    WriteTiffTag(f, 1, 282, 300);
    WriteTiffTag(f, 2, 274, 1);  // absent tags make the directory move
    TiffPageInfo info;
    ReadTiffPageInfo(f, 0, info);
  }
  {
    MemoryFile f(bytes);
    uint8_t pixels[4 * 3] = {0x00, 0xF0, 0x0F, 0xFF, 0x55, 0xAA, 0x00, 0x00, 0x81, 0x18, 0xFF, 0x00};
    TiffPageImage page;
    page.width = 30;
    page.height = 3;
    page.bitsPerSample = 1;
    page.photometric = Photometric::MinIsWhite;
    page.rowBytes = 4;
    page.rows = pixels;
    TiffPageInfo before;
    const bool readable = ReadTiffPageInfo(f, 0, before) == Ok;
    if (AppendTiffPage(f, page, kCompressCcittG4, nullptr) == Ok && readable) {
      // Appending keeps the first page readable and adds a readable page.
      TiffPageInfo first, added;
      if (ReadTiffPageInfo(f, 0, first) != Ok || first.pageCount != before.pageCount + 1) __builtin_trap();
      if (ReadTiffPageInfo(f, before.pageCount, added) != Ok || added.width != 30) __builtin_trap();
    }
  }
  Picture p;
  if (DecodePcx(data, size, p) == Ok) ConvertDepth(p, 1, true);
  if (DecodeTga(data, size, p) == Ok) ConvertDepth(p, 4, false);
  std::map<int32_t, AnnotationPage> pages;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (ParsePages(text, pages) == Ok) {
    std::map<int32_t, AnnotationPage> again;
    if (ParsePages(SerializePages(pages), again) != Ok) __builtin_trap();  // what we write we must read
  }
  return 0;
}
