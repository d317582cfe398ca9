// libFuzzer target for the parsers and writers of our image libraries.
// Every input goes through all of them:
// - as a TIFF file: page information, tag writing, appending a page;
// - as PCX and TGA files: each picture decoded is reduced in depth and
//   written as a new TIFF file with every compression its depth allows;
// - as raw rows: the LZW, PackBits and CCITT encoders (LZW and PackBits
//   must decode back to the rows);
// - as an annotation file: what we write from it we must read back alike
//   (a page without annotations is the same as no page: the file leaves it out).
#include "outside/imagecodecs/annotation_file.h"
#include "outside/imagecodecs/picture.h"
#include "outside/imagecodecs/tiff_encoders.h"
#include "outside/imagecodecs/tiff_file.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace imagelib;

namespace {

// PackBits back to bytes; false on a code that runs past the end.
bool UnpackBits(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  for (size_t i = 0; i < in.size();) {
    const int n = int8_t(in[i++]);
    if (n >= 0) {
      if (i + size_t(n) + 1 > in.size()) return false;
      out.insert(out.end(), in.begin() + i, in.begin() + i + n + 1);
      i += size_t(n) + 1;
    } else if (n != -128) {
      if (i >= in.size()) return false;
      out.insert(out.end(), size_t(1 - n), in[i++]);
    }
  }
  return true;
}

// TIFF LZW back to bytes (codes most significant bit first, early change).
bool UnLzw(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  // Each code: the code it extends, its last byte, its first byte, its length.
  std::vector<int> prefix(4096, -1), length(4096, 1);
  std::vector<uint8_t> last(4096), first(4096);
  for (int i = 0; i < 256; ++i) last[size_t(i)] = first[size_t(i)] = uint8_t(i);
  int next = 258, width = 9, previous = -1;
  size_t bit = 0;
  for (;;) {
    if (bit + size_t(width) > in.size() * 8) return false;  // no EndOfInformation
    int code = 0;
    for (int k = 0; k < width; ++k, ++bit) code = code << 1 | (in[bit / 8] >> (7 - bit % 8) & 1);
    if (code == 257) return true;
    if (code == 256) {
      next = 258;
      width = 9;
      previous = -1;
      continue;
    }
    if (code > next || (code == next && previous < 0) || (code >= 256 && code < 258)) return false;
    if (previous >= 0) {
      if (next >= 4096) return false;
      prefix[size_t(next)] = previous;
      first[size_t(next)] = first[size_t(previous)];
      last[size_t(next)] = first[size_t(code == next ? previous : code)];
      length[size_t(next)] = length[size_t(previous)] + 1;
      ++next;
    }
    const size_t at = out.size();
    out.resize(at + size_t(length[size_t(code)]));
    for (int c = code, i = length[size_t(code)] - 1; i >= 0; c = prefix[size_t(c)], --i) out[at + size_t(i)] = last[size_t(c)];
    previous = code;
    width = next + 1 >= 2048 ? 12 : next + 1 >= 1024 ? 11 : next + 1 >= 512 ? 10 : 9;
  }
}

void RawEncoders(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const size_t rowBytes = 1 + data[0] % 64;
  const int width = int(rowBytes * 8) - (data[0] >> 6) * 2;
  const uint8_t* rows = data + 1;
  const int rowCount = int((size - 1) / rowBytes);
  std::vector<uint8_t> coded, back;
  EncodeLzw(rows, size - 1, coded);
  if (!UnLzw(coded, back) || back != std::vector<uint8_t>(rows, rows + size - 1)) __builtin_trap();
  if (rowCount == 0) return;
  const std::vector<uint8_t> whole(rows, rows + rowBytes * size_t(rowCount));
  coded.clear();
  back.clear();
  EncodePackBits(rows, rowBytes, rowCount, coded);
  if (!UnpackBits(coded, back) || back != whole) __builtin_trap();
  for (CcittMode mode : {CcittMode::ModifiedHuffman, CcittMode::Group3, CcittMode::Group4}) {
    coded.clear();
    EncodeCcitt(mode, rows, rowBytes, width, rowCount, coded);
  }
}

// A decoded picture as a TIFF page: 1-bit pictures white on black as
// faxes are, palettes as colour maps, 24 bits from B, G, R to R, G, B.
TiffPageImage PageOf(const Picture& p, std::vector<uint8_t>& rgbRows) {
  TiffPageImage page;
  page.width = p.width;
  page.height = p.height;
  page.bitsPerSample = p.bits == 24 ? 8 : p.bits;
  page.rowBytes = p.stride;
  page.rows = p.pixels.data();
  if (p.bits == 24) {
    page.samples = 3;
    page.photometric = Photometric::Rgb;
    rgbRows = p.pixels;
    for (size_t i = 0; i + 2 < rgbRows.size(); i += 3) std::swap(rgbRows[i], rgbRows[i + 2]);
    page.rows = rgbRows.data();
  } else if (p.bits == 1) {
    page.photometric = Photometric::MinIsWhite;
  } else {
    page.photometric = Photometric::Palette;
    const size_t n = size_t(1) << p.bits;
    page.colorMap.assign(3 * n, 0);
    for (size_t i = 0; i < n && i < p.palette.size(); ++i) {
      page.colorMap[i] = uint16_t(p.palette[i].r * 257);
      page.colorMap[n + i] = uint16_t(p.palette[i].g * 257);
      page.colorMap[2 * n + i] = uint16_t(p.palette[i].b * 257);
    }
  }
  return page;
}

// Writes the picture as a new TIFF with each compression; the file must
// describe the page we wrote.
void WritePictures(const Picture& decoded) {
  if (uint64_t(decoded.width) * decoded.height > 1 << 14) return;  // enough to reach every path
  for (int bits : {1, 4, 8, 24}) {
    const Picture p = ConvertDepth(decoded, bits, bits == 1);
    std::vector<uint8_t> rgbRows;
    const TiffPageImage page = PageOf(p, rgbRows);
    for (int c : {kCompressNone, kCompressCcittRle, kCompressCcittG3, kCompressCcittG4, kCompressLzw,
                  kCompressPackBits}) {
      const bool fax = c == kCompressCcittRle || c == kCompressCcittG3 || c == kCompressCcittG4;
      if (fax && bits != 1) continue;
      MemoryFile f;
      if (WriteNewTiff(f, page, c, nullptr) != Ok) __builtin_trap();
      TiffPageInfo info;
      if (ReadTiffPageInfo(f, 0, info) != Ok || info.width != p.width || info.height != p.height ||
          info.compression != c || info.pageCount != 1 || info.bitsPerPixel != (bits == 24 ? 24 : bits))
        __builtin_trap();
    }
  }
}

// Whether both hold the same annotations on every page; a page that is
// missing reads as an empty page.
bool SameAnnotations(const std::map<int32_t, AnnotationPage>& a, const std::map<int32_t, AnnotationPage>& b) {
  const auto contains = [](const std::map<int32_t, AnnotationPage>& all, const std::map<int32_t, AnnotationPage>& part) {
    for (const auto& [number, page] : part) {
      const auto it = all.find(number);
      if (it == all.end() ? !page.empty() : it->second != page) return false;
    }
    return true;
  };
  return contains(a, b) && contains(b, a);
}

}  // namespace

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
  if (DecodePcx(data, size, p) == Ok) WritePictures(p);
  if (DecodeTga(data, size, p) == Ok) WritePictures(p);
  RawEncoders(data, size);
  std::map<int32_t, AnnotationPage> pages;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (ParsePages(text, pages) == Ok) {
    // What we write we must read, alike.
    std::map<int32_t, AnnotationPage> again;
    if (ParsePages(SerializePages(pages), again) != Ok || !SameAnnotations(again, pages)) __builtin_trap();
    for (const auto& [number, page] : pages) {
      AnnotationPage alone;
      if (ParsePage(SerializePage(page), alone) != Ok || alone != page) __builtin_trap();
    }
  }
  return 0;
}
