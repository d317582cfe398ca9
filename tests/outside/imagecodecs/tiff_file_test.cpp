// TIFF writing, appending, tag writing and page information, judged by
// libtiff (tiffinfo, tiffcmp, tiffcp) and ImageMagick, which decode with
// libtiff, and against files that libtiff made.
#include "outside/imagecodecs/tiff_encoders.h"
#include "outside/imagecodecs/tiff_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace imagelib {
namespace {

// Output of a shell command; with `status`, its stderr as well.
std::string Shell(const std::string& cmd, int* status = nullptr) {
  std::string out;
  // With status, stderr is merged into the output.
  FILE* p = popen((status ? cmd + " 2>&1" : cmd).c_str(), "r");
  // If the command cannot be started, the result is empty and status is left untouched.
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int rc = pclose(p);
  // A command killed by a signal reports -1.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A unique directory under /tmp, removed with everything in it when the object goes away.
// operator/ joins a name onto it.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/imagecodecs-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  // The path is single-quoted for the shell.
  ~TempDir() { Shell("rm -rf '" + path_ + "'"); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A test page with its pixels and what a decoder must see (R, G, B per pixel).
struct Page {
  // image.rows points into this Page's own pixels, so image is valid only while the Page that
  // filled it lives.
  TiffPageImage image;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> expectedRgb;
};

// Advances s by a fixed linear congruential step and returns its top 24 bits.
uint32_t Lcg(uint32_t& s) { return s = s * 1103515245u + 12345u, s >> 8; }

// Bilevel rows with runs of every length class: short runs, runs beyond
// 64, 1728 and 2560 (the row is 3000 wide), repeated and shifted rows so
// that the two-dimensional code uses pass, vertical and horizontal modes.
Page Bilevel(uint32_t width = 3000, uint32_t height = 60) {
  Page p;
  TiffPageImage& im = p.image;
  im.width = width; im.height = height; im.bitsPerSample = 1; im.samples = 1;
  // With MinIsWhite a set bit is black, matching the black entries in expectedRgb.
  im.photometric = Photometric::MinIsWhite;
  // Three bytes of padding per row, e.g. width 3000 packs to 375 bytes and gets 378.
  im.rowBytes = (width + 7) / 8 + 3;  // padded rows, as DIBs have
  p.pixels.assign(im.rowBytes * height, 0);
  p.expectedRgb.assign(size_t(width) * height * 3, 255);
  uint32_t seed = 7;
  std::vector<uint8_t> prev(width, 0);
  for (uint32_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row(width, 0);
    switch (y % 6) {
      case 0: break;                                    // all white
      case 1: for (uint32_t x = 0; x < width; ++x) row[x] = 1; break;  // all black
      case 2: {                                         // random runs
        uint32_t x = 0; uint8_t c = Lcg(seed) & 1;
        while (x < width) {
          // About one run in four may be up to 2700 long, crossing the long make-up codes; the
          // rest are at most 40.
          uint32_t len = 1 + Lcg(seed) % (Lcg(seed) % 4 == 0 ? 2700 : 40);
          for (uint32_t i = 0; i < len && x < width; ++i) row[x++] = c;
          c ^= 1;
        }
        break;
      }
      case 3: row = prev; break;                        // same as above
      case 4:                                           // shifted by 1..3
        // For y ≡ 4 (mod 6), y % 3 is always 1, so each such row is the row above moved right by 2
        // pixels, wrapping at the edge.
        for (uint32_t x = 0; x < width; ++x) row[x] = prev[(x + width - 1 - y % 3) % width];
        break;
      case 5:                                           // noise
        // Roughly one pixel in three is black.
        for (uint32_t x = 0; x < width; ++x) row[x] = (Lcg(seed) % 3) == 0;
        break;
    }
    for (uint32_t x = 0; x < width; ++x) {
      if (row[x]) {
        p.pixels[y * im.rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        for (int k = 0; k < 3; ++k) p.expectedRgb[(size_t(y) * width + x) * 3 + k] = 0;
      }
    }
    // Bits past the width in the last byte must not leak into the page.
    if (width % 8) p.pixels[y * im.rowBytes + width / 8] |= uint8_t(0xFF >> (width % 8));
    prev = row;
  }
  im.rows = p.pixels.data();
  return p;
}

Page Grey(uint32_t width = 301, uint32_t height = 97) {
  Page p;
  TiffPageImage& im = p.image;
  im.width = width; im.height = height; im.bitsPerSample = 8; im.samples = 1;
  im.photometric = Photometric::MinIsBlack;
  // One byte of padding per row. The loop writes it too, but it is never added to the expected
  // colours.
  im.rowBytes = width + 1;
  uint32_t seed = 3;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x <= width; ++x) {
      // The top half is a smooth ramp (7x + y) mod 256, and the bottom half is random.
      uint8_t v = y < height / 2 ? uint8_t((x * 7 + y) & 0xFF) : uint8_t(Lcg(seed));
      p.pixels.push_back(v);
      if (x < width) p.expectedRgb.insert(p.expectedRgb.end(), {v, v, v});
    }
  im.rows = p.pixels.data();
  return p;
}

Page Palette(int bits, uint32_t width = 123, uint32_t height = 41) {
  Page p;
  TiffPageImage& im = p.image;
  im.width = width; im.height = height; im.bitsPerSample = bits; im.samples = 1;
  im.photometric = Photometric::Palette;
  const int colours = 1 << bits;
  im.colorMap.resize(3 * colours);
  for (int i = 0; i < colours; ++i) {
    // The map holds all reds, then all greens, then all blues, at 16 bits each. Scaling by 257
    // repeats the 8-bit value in both bytes (200 → 0xC8C8), so >> 8 recovers it.
    im.colorMap[i] = uint16_t(((i * 37) & 0xFF) * 257);
    im.colorMap[colours + i] = uint16_t(((i * 91 + 20) & 0xFF) * 257);
    im.colorMap[2 * colours + i] = uint16_t((255 - i * 255 / colours) * 257);
  }
  // Rows are packed with no padding, e.g. 123 pixels at 4 bits need 62 bytes.
  im.rowBytes = (width * bits + 7) / 8;
  p.pixels.assign(im.rowBytes * height, 0);
  uint32_t seed = 11;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // Every third row steps through the indices in blocks of 9 pixels, and the other rows are
      // random.
      int v = (y % 3 == 0) ? int(x / 9) % colours : int(Lcg(seed) % colours);
      if (bits == 8) {
        p.pixels[y * im.rowBytes + x] = uint8_t(v);
      } else {
        // The first pixel of each byte takes the high nibble.
        p.pixels[y * im.rowBytes + x / 2] |= uint8_t(x % 2 ? v : v << 4);
      }
      for (int k = 0; k < 3; ++k) p.expectedRgb.push_back(uint8_t(im.colorMap[k * colours + v] >> 8));
    }
  im.rows = p.pixels.data();
  return p;
}

Page Rgb(uint32_t width = 200, uint32_t height = 75) {
  Page p;
  TiffPageImage& im = p.image;
  im.width = width; im.height = height; im.bitsPerSample = 8; im.samples = 3;
  im.photometric = Photometric::Rgb;
  im.rowBytes = width * 3;
  uint32_t seed = 5;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // Red follows x and green 3y, both wrapping at 256. Blue is random on every fourth row and
      // 128 on the others.
      uint8_t r = uint8_t(x), g = uint8_t(y * 3), b = y % 4 == 0 ? uint8_t(Lcg(seed)) : uint8_t(128);
      p.pixels.insert(p.pixels.end(), {r, g, b});
    }
  // Rows are unpadded RGB, so the stored bytes are exactly what a decoder must return.
  p.expectedRgb = p.pixels;
  im.rows = p.pixels.data();
  return p;
}

// What libtiff decodes, as 8-bit RGB through ImageMagick.
std::vector<uint8_t> DecodeRgb(const std::string& file, int page = 0) {
  // [n] selects the page, counted from 0. Errors are discarded, so a failed decode yields empty or
  // short output that fails the comparison.
  std::string out = Shell("convert '" + file + "[" + std::to_string(page) + "]' -depth 8 rgb:- 2>/dev/null");
  return std::vector<uint8_t>(out.begin(), out.end());
}

// libtiff reads every directory and strip without a complaint (unknown
// private tags aside, when allowed).
void ExpectLibtiffAccepts(const std::string& file, bool privateTags = false) {
  int status = 0;
  // -D makes tiffinfo read the image data as well as the directories.
  std::string out = Shell("tiffinfo -D '" + file + "'", &status);
  EXPECT_EQ(status, 0) << out;
  // The substrings "rror" and "arning" match both capitalised and lower-case messages.
  EXPECT_EQ(out.find("rror"), std::string::npos) << out;
  if (!privateTags) {
    EXPECT_EQ(out.find("arning"), std::string::npos) << out;
  }
}

struct Case {
  const char* name;
  int compression;
  Page (*make)();
};

const Case kCases[] = {
    {"bw-none", kCompressNone, [] { return Bilevel(); }},
    {"bw-mh", kCompressCcittRle, [] { return Bilevel(); }},
    {"bw-g3", kCompressCcittG3, [] { return Bilevel(); }},
    {"bw-g4", kCompressCcittG4, [] { return Bilevel(); }},
    {"bw-g4-narrow", kCompressCcittG4, [] { return Bilevel(13, 40); }},
    {"bw-lzw", kCompressLzw, [] { return Bilevel(); }},
    {"bw-packbits", kCompressPackBits, [] { return Bilevel(); }},
    {"grey-none", kCompressNone, [] { return Grey(); }},
    {"grey-lzw", kCompressLzw, [] { return Grey(); }},
    {"grey-lzw-large", kCompressLzw, [] { return Grey(1500, 400); }},
    {"grey-packbits", kCompressPackBits, [] { return Grey(); }},
    {"pal4-none", kCompressNone, [] { return Palette(4); }},
    {"pal4-lzw", kCompressLzw, [] { return Palette(4); }},
    {"pal4-packbits", kCompressPackBits, [] { return Palette(4); }},
    {"pal8-lzw", kCompressLzw, [] { return Palette(8); }},
    {"pal8-packbits", kCompressPackBits, [] { return Palette(8); }},
    {"rgb-none", kCompressNone, [] { return Rgb(); }},
    {"rgb-lzw", kCompressLzw, [] { return Rgb(); }},
    {"rgb-packbits", kCompressPackBits, [] { return Rgb(); }},
};

TEST(TiffWrite, EveryCompressionAndDepthDecodesInLibtiff) {
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Page page = c.make();
    const std::string file = dir / (std::string(c.name) + ".tif");
    // Each case is written as a new file with no progress callback, and must decode in libtiff to
    // the expected colours.
    ASSERT_EQ(WriteTiffPage(file, page.image, c.compression, false, nullptr), Ok);
    ExpectLibtiffAccepts(file);
    EXPECT_EQ(DecodeRgb(file), page.expectedRgb);
    // libtiff copies it, uncompressed, to the same pixels as our own
    // uncompressed file.
    const std::string plain = dir / (std::string(c.name) + "-plain.tif");
    const std::string copy = dir / (std::string(c.name) + "-copy.tif");
    ASSERT_EQ(WriteTiffPage(plain, page.image, kCompressNone, false, nullptr), Ok);
    int status = 0;
    // tiffcp decompresses our file, and tiffcmp exits 0 only when the copy's pixels equal our
    // uncompressed file's.
    std::string out = Shell("tiffcp -c none '" + file + "' '" + copy + "'", &status);
    ASSERT_EQ(status, 0) << out;
    out = Shell("tiffcmp '" + plain + "' '" + copy + "'", &status);
    EXPECT_EQ(status, 0) << out;
    TiffPageInfo info;
    ASSERT_EQ(ReadTiffPageInfo(file, 0, info), Ok);
    EXPECT_EQ(info.compression, c.compression);
    // For example, 8-bit RGB must report 24 bits per pixel.
    EXPECT_EQ(info.bitsPerPixel, page.image.bitsPerSample * page.image.samples);
    EXPECT_EQ(info.width, page.image.width);
    EXPECT_EQ(info.pageCount, 1);
  }
}

TEST(TiffWrite, CodeTablesArePrefixFreeAndComplete) {
  // Each colour's codes (terminating, make-up, extended make-up and the
  // end-of-line code) must form a prefix code; a mistyped code breaks it.
  for (bool black : {false, true}) {
    std::vector<std::string> codes;
    auto add = [&](const RunCode* t, int n) {
      for (int i = 0; i < n; ++i) {
        std::string s;
        // Each code is spelled as a string of bits, most significant first, using its length.
        for (int b = t[i].length - 1; b >= 0; --b) s += char('0' + ((t[i].code >> b) & 1));
        codes.push_back(s);
      }
    };
    // 64 terminating codes cover runs 0–63 and 27 make-up codes cover 64–1728. 13 extended make-up
    // codes (1792–2560) are shared by both colours.
    add(black ? BlackTerminatingCodes() : WhiteTerminatingCodes(), 64);
    add(black ? BlackMakeupCodes() : WhiteMakeupCodes(), 27);
    add(ExtendedMakeupCodes(), 13);
    // The end-of-line code: eleven zeros and a one.
    codes.push_back("000000000001");
    for (size_t i = 0; i < codes.size(); ++i)
      for (size_t j = 0; j < codes.size(); ++j)
        if (i != j) {
          // rfind(x, 0) == 0 means codes[j] starts with codes[i], so any prefix, or any duplicate,
          // fails.
          EXPECT_NE(codes[j].rfind(codes[i], 0), 0u) << codes[i] << " prefixes " << codes[j];
        }
  }
}

Page Small(uint8_t seed) {
  Page p = Grey(17, 9);
  // Padding bytes are shifted too; values wrap at 256.
  for (auto& v : p.pixels) v = uint8_t(v + seed);
  for (auto& v : p.expectedRgb) v = uint8_t(v + seed);
  return p;
}

TEST(TiffAppend, PagesAccumulateWithTheirOwnCompression) {
  TempDir dir;
  const std::string file = dir / "multi.tif";
  Page a = Bilevel(200, 30), b = Grey(), c = Rgb();
  // Appending to a file that does not exist creates it.
  ASSERT_EQ(WriteTiffPage(file, a.image, kCompressCcittG4, true, nullptr), Ok);  // missing: created
  const auto firstPage = ReadAll(file);
  ASSERT_EQ(WriteTiffPage(file, b.image, kCompressLzw, true, nullptr), Ok);
  ASSERT_EQ(WriteTiffPage(file, c.image, kCompressPackBits, true, nullptr), Ok);
  ExpectLibtiffAccepts(file);
  // Appending never rewrote the pages already there: only the first
  // page's pointer to the next directory changed.
  const auto all = ReadAll(file);
  ASSERT_GT(all.size(), firstPage.size());
  // Bytes 4–7 hold the little-endian offset of the first directory.
  const size_t ifd = firstPage[4] | firstPage[5] << 8 | firstPage[6] << 16 | size_t(firstPage[7]) << 24;
  // The directory is a 2-byte entry count, 12 bytes per entry, then the 4-byte offset of the next
  // one. For example, 10 entries at offset 8 put that field at 130.
  const size_t nextField = ifd + 2 + 12 * (firstPage[ifd] | firstPage[ifd + 1] << 8);
  // Every original byte except those four must be unchanged in the three-page file.
  for (size_t i = 0; i < firstPage.size(); ++i)
    if (i < nextField || i >= nextField + 4) {
      ASSERT_EQ(firstPage[i], all[i]) << i;
    }
  EXPECT_EQ(DecodeRgb(file, 0), a.expectedRgb);
  EXPECT_EQ(DecodeRgb(file, 1), b.expectedRgb);
  EXPECT_EQ(DecodeRgb(file, 2), c.expectedRgb);
  TiffPageInfo info;
  ASSERT_EQ(ReadTiffPageInfo(file, 1, info), Ok);
  EXPECT_EQ(info.pageCount, 3);
  EXPECT_EQ(info.compression, kCompressLzw);
  EXPECT_EQ(info.height, b.image.height);
  // A new file replaces all pages.
  ASSERT_EQ(WriteTiffPage(file, c.image, kCompressLzw, false, nullptr), Ok);
  ASSERT_EQ(ReadTiffPageInfo(file, 0, info), Ok);
  EXPECT_EQ(info.pageCount, 1);
}

TEST(TiffAppend, BigEndianFilesFromLibtiffGetPagesInTheirByteOrder) {
  TempDir dir;
  const std::string ours = dir / "ours.tif", big = dir / "big.tif";
  Page a = Grey();
  ASSERT_EQ(WriteTiffPage(ours, a.image, kCompressNone, false, nullptr), Ok);
  int status = 0;
  // tiffcp -B writes big-endian. The comma expression runs Shell first and then yields its status.
  ASSERT_EQ((Shell("tiffcp -B -c lzw '" + ours + "' '" + big + "'", &status), status), 0);
  Page b = Bilevel(100, 20);
  ASSERT_EQ(WriteTiffPage(big, b.image, kCompressCcittG4, true, nullptr), Ok);
  // Only XResolution (282) of page 2 is set, so tiffinfo must show 300 across and the default 72
  // down.
  ASSERT_EQ(WriteTiffTag(big, 2, 282, 300), Ok);
  ExpectLibtiffAccepts(big);
  EXPECT_EQ(DecodeRgb(big, 0), a.expectedRgb);
  EXPECT_EQ(DecodeRgb(big, 1), b.expectedRgb);
  EXPECT_NE(Shell("tiffinfo '" + big + "'").find("Resolution: 300, 72 pixels/inch"), std::string::npos)
      << Shell("tiffinfo '" + big + "'");
}

TEST(TiffTag, ResolutionLandsOnTheNamedPageCountedFromOne) {
  TempDir dir;
  const std::string file = dir / "tags.tif";
  Page p = Small(0);
  // The first write creates the file and the next two append.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(WriteTiffPage(file, p.image, kCompressLzw, i > 0, nullptr), Ok);
  ASSERT_EQ(WriteTiffTag(file, 2, 282, 300), Ok);
  ASSERT_EQ(WriteTiffTag(file, 2, 283, 150), Ok);
  // Orientation (274) is not yet on page 3, so the tag has to be added.
  ASSERT_EQ(WriteTiffTag(file, 3, 274, 1), Ok);  // absent so far: the directory grows
  // Tag 33000 is private, which is why warnings are tolerated below.
  ASSERT_EQ(WriteTiffTag(file, 3, 33000, 123456), Ok);
  ExpectLibtiffAccepts(file, true);
  const std::string info = Shell("tiffinfo '" + file + "'");
  EXPECT_NE(info.find("Resolution: 300, 150 pixels/inch"), std::string::npos) << info;
  EXPECT_NE(info.find("Orientation: row 0 top, col 0 lhs"), std::string::npos) << info;
  // Page 1 and the pixels of every page are untouched.
  EXPECT_NE(info.find("Resolution: 72, 72 pixels/inch"), std::string::npos) << info;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DecodeRgb(file, i), p.expectedRgb);
  TiffPageInfo pi;
  // ReadTiffPageInfo counts pages from 0, so page 1 here is the page that WriteTiffTag called 2.
  ASSERT_EQ(ReadTiffPageInfo(file, 1, pi), Ok);
  EXPECT_EQ(pi.xdpi, 300u);
  EXPECT_EQ(pi.pageCount, 3);
}

TEST(TiffTag, RefusesWhatWouldDamageTheFile) {
  TempDir dir;
  const std::string file = dir / "t.tif";
  Page p = Small(0);
  ASSERT_EQ(WriteTiffPage(file, p.image, kCompressNone, false, nullptr), Ok);
  const auto before = ReadAll(file);
  // Page numbers 0, past the last page, or negative are refused. So are tags that define the
  // layout (256, 259, 273), resolutions of 0 or below, a ResolutionUnit (296) beyond 16 bits, and
  // tag numbers outside 0–65535.
  struct { int32_t page, tag, value; Result want; } cases[] = {
      {0, 282, 300, ErrNoPage},   {2, 282, 300, ErrNoPage},  {-1, 282, 300, ErrNoPage},
      {1, 256, 5, ErrTag},        {1, 259, 1, ErrTag},       {1, 273, 0, ErrTag},
      {1, 282, 0, ErrTag},        {1, 282, -5, ErrTag},      {1, 296, 70000, ErrTag},
      {1, 70000, 1, ErrTag},      {1, -3, 1, ErrTag},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.tag));
    EXPECT_EQ(WriteTiffTag(file, c.page, c.tag, c.value), c.want);
  }
  // Every refusal must leave the file unchanged, byte for byte.
  EXPECT_EQ(ReadAll(file), before);
  // A missing file is not created.
  EXPECT_EQ(WriteTiffTag(dir / "missing.tif", 1, 282, 300), ErrOpen);
}

TEST(TiffInfo, DescribesLibtiffFilesOfEveryCompression) {
  TempDir dir;
  const std::string base = dir / "base.tif";
  Page g = Grey(64, 48), b = Bilevel(64, 48), c = Rgb(64, 48);
  ASSERT_EQ(WriteTiffPage(base, g.image, kCompressNone, false, nullptr), Ok);
  const std::string bw = dir / "bw.tif", rgb = dir / "rgb.tif";
  ASSERT_EQ(WriteTiffPage(bw, b.image, kCompressNone, false, nullptr), Ok);
  ASSERT_EQ(WriteTiffPage(rgb, c.image, kCompressNone, false, nullptr), Ok);
  struct { const char* src; const char* opt; int compression; int bits; } cases[] = {
      {"bw", "none", 1, 1},     {"bw", "g3", 3, 1},       {"bw", "g3:2d", 3, 1},
      {"bw", "g4", 4, 1},       {"bw", "packbits", 32773, 1}, {"base", "lzw", 5, 8},
      {"base", "zip", 8, 8},    {"base", "packbits", 32773, 8}, {"rgb", "zip", 8, 24},
      {"rgb", "lzw:2", 5, 24},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.src) + " " + k.opt);
    const std::string out = dir / "out.tif";
    int status = 0;
    std::string src = dir / (std::string(k.src) + ".tif");
    // The same source is given three times, so the output has three pages. Page index 2 is the
    // last and index 3 does not exist. "lzw:2" adds horizontal differencing.
    ASSERT_EQ((Shell(std::string("tiffcp -c ") + k.opt + " '" + src + "' '" + src + "' '" + src + "' '" + out + "'", &status), status), 0);
    TiffPageInfo info;
    ASSERT_EQ(ReadTiffPageInfo(out, 2, info), Ok);
    // TIFF compression codes: 1 none, 3 Group 3, 4 Group 4, 5 LZW, 8 Deflate, 32773 PackBits.
    EXPECT_EQ(info.compression, k.compression);
    EXPECT_EQ(info.bitsPerPixel, k.bits);
    EXPECT_EQ(info.width, 64u);
    EXPECT_EQ(info.height, 48u);
    EXPECT_EQ(info.pageCount, 3);
    EXPECT_EQ(ReadTiffPageInfo(out, 3, info), ErrNoPage);
    // The failed call must reset info even though the previous call filled it.
    EXPECT_EQ(info.width, 0u);  // nothing half-filled on failure
  }
}

// Small hand-made files with one fault each.
std::vector<uint8_t> Le(std::initializer_list<int> bytes) {
  // Each int is stored as one byte.
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(TiffParse, CorruptFilesGiveAnErrorNeverACrash) {
  // A valid one-entry directory at 8: width 4 (LONG), next 0.
  const std::vector<uint8_t> good = Le({'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0,
                                        0, 1, 4, 0, 1, 0, 0, 0, 4, 0, 0, 0,
                                        1, 1, 4, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
  // Faults up to "loop" break the chain of directories, so tag writing and
  // appending refuse the file too; the later ones only spoil the page.
  struct { const char* name; std::vector<uint8_t> bytes; Result want; } cases[] = {
      {"empty", {}, ErrCorrupt},
      {"short header", Le({'I', 'I', 42}), ErrTruncated},
      {"bad order", Le({'X', 'X', 42, 0, 8, 0, 0, 0}), ErrCorrupt},
      {"bad magic", Le({'I', 'I', 41, 0, 8, 0, 0, 0}), ErrCorrupt},
      {"bigtiff", Le({'I', 'I', 43, 0, 8, 0, 0, 0}), ErrUnsupportedVariant},
      {"no directory", Le({'I', 'I', 42, 0, 0, 0, 0, 0}), ErrCorrupt},
      {"directory past end", Le({'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0xFF}), ErrCorrupt},
      {"zero entries", Le({'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}), ErrCorrupt},
      {"entries cut", Le({'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF, 1, 2, 3}), ErrTruncated},
      {"loop", Le({'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0, 1, 4, 0, 1, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0}), ErrCorrupt},
      {"no height", Le({'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0, 1, 4, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}), ErrCorrupt},
      {"width out of file", Le({'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0, 0, 1, 4, 0, 2, 0, 0, 0, 0xF0, 0, 0, 0,
                                 1, 1, 4, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}), ErrCorrupt},
      {"good", good, Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // MemoryFile lets the same parsing and writing calls run on bytes in memory.
    MemoryFile f(c.bytes);
    TiffPageInfo info;
    EXPECT_EQ(ReadTiffPageInfo(f, 0, info), c.want);
    // These two faults leave the directory chain intact, so tag writing and appending are not
    // required to fail on them.
    if (c.want != Ok && std::string(c.name) != "no height" && std::string(c.name) != "width out of file") {
      EXPECT_NE(WriteTiffTag(f, 1, 282, 300), Ok);
      Page p = Small(0);
      EXPECT_NE(AppendTiffPage(f, p.image, kCompressLzw, nullptr), Ok);
    }
  }
}

TEST(TiffParse, EveryTruncationOfARealFileFailsCleanly) {
  MemoryFile whole;
  Page p = Small(1);
  ASSERT_EQ(WriteNewTiff(whole, p.image, kCompressLzw, nullptr), Ok);
  ASSERT_EQ(AppendTiffPage(whole, p.image, kCompressPackBits, nullptr), Ok);
  const auto& bytes = whole.Data();
  // Every prefix of a two-page file is tried.
  for (size_t n = 0; n < bytes.size(); ++n) {
    MemoryFile cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
    TiffPageInfo info;
    // Page index 1 is the second page, which WriteTiffTag calls page 2.
    Result r = ReadTiffPageInfo(cut, 1, info);
    if (r == Ok) continue;  // cut inside pixel data only
    EXPECT_NE(WriteTiffTag(cut, 2, 282, 300), Ok) << n;
  }
}

TEST(TiffWrite, CancelFromProgressStopsAndLeavesNoHalfPage) {
  TempDir dir;
  const std::string file = dir / "c.tif";
  Page big = Grey(1000, 600);  // several strips
  int calls = 0;
  // The first progress call allows the write to go on and the second cancels it. calls is shared,
  // so it is reset before reuse.
  auto cancelSecond = [&](int) { return ++calls < 2; };
  EXPECT_EQ(WriteTiffPage(file, big.image, kCompressLzw, false, cancelSecond), ErrCancelled);
  struct stat st;
  // A cancelled new file is removed entirely.
  EXPECT_NE(stat(file.c_str(), &st), 0);  // the new file is gone

  Page small = Small(2);
  ASSERT_EQ(WriteTiffPage(file, small.image, kCompressNone, false, nullptr), Ok);
  const auto before = ReadAll(file);
  calls = 0;
  EXPECT_EQ(WriteTiffPage(file, big.image, kCompressLzw, true, cancelSecond), ErrCancelled);
  // A cancelled append leaves the existing file byte for byte as it was.
  EXPECT_EQ(ReadAll(file), before);
  std::vector<int> seen;
  ASSERT_EQ(WriteTiffPage(file, big.image, kCompressLzw, true, [&](int p) { seen.push_back(p); return true; }), Ok);
  // Progress must be reported at least three times, start at 0, end at 100 and never go back.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(TiffWrite, RefusesImagesItCannotStore) {
  Page p = Grey(10, 10);
  // Each case spoils one field of a valid 10 x 10 8-bit grey page, or picks a compression it
  // cannot use. The write must be refused as a bad argument.
  struct { const char* name; void (*spoil)(TiffPageImage&); int compression; } cases[] = {
      {"ccitt needs one bit", [](TiffPageImage&) {}, kCompressCcittG4},
      {"unknown compression", [](TiffPageImage&) {}, 7},
      {"no rows", [](TiffPageImage& i) { i.rows = nullptr; }, kCompressNone},
      {"zero width", [](TiffPageImage& i) { i.width = 0; }, kCompressNone},
      {"short rows", [](TiffPageImage& i) { i.rowBytes = 5; }, kCompressNone},
      {"bits 16", [](TiffPageImage& i) { i.bitsPerSample = 16; }, kCompressNone},
      {"palette without map", [](TiffPageImage& i) { i.photometric = Photometric::Palette; }, kCompressNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works on a copy, so the spoilt field does not carry over to the next case.
    TiffPageImage im = p.image;
    c.spoil(im);
    MemoryFile f;
    EXPECT_EQ(WriteNewTiff(f, im, c.compression, nullptr), ErrArgument);
  }
}

}  // namespace
}  // namespace imagelib
