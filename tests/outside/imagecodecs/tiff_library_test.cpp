// I3TIF32.DLL through its exports: every compression and depth written and
// read back through the platform decoder, pages appended, tags written,
// page information, cancel, damaged files. The files written are left in
// bin/imagecodecs-written for libtiff's tools (check-written.sh).
#include "tests/outside/imagecodecs/library_helpers.h"

#include <functional>

namespace imagelib::testing {
namespace {

struct Tiff {
  Library lib{"I3TIF32.DLL"};
  WriteTifProc write = lib.Entry<WriteTifProc>("writetiffile");
  ReadTifProc read = lib.Entry<ReadTifProc>("readtiffile");
  GetInfoProc info = lib.Entry<GetInfoProc>("getinfo");
  WriteTagProc tag = lib.Entry<WriteTagProc>("writetag");
};

Tiff& T() {
  static Tiff t;
  return t;
}

std::string Written(const std::string& name) {
  CreateDirectoryA("imagecodecs-written", nullptr);
  return "imagecodecs-written\\" + name;
}

struct Source {
  const char* name;
  int bits;
  std::vector<Colour> table;
  std::function<int(int, int)> pick;
};

std::vector<Colour> GreyRamp() {
  std::vector<Colour> t;
  for (int i = 0; i < 256; ++i) t.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  return t;
}

const std::vector<Source>& Sources() {
  static const std::vector<Source> sources = {
      {"bw", 1, {{0, 0, 0}, {255, 255, 255}}, [](int x, int y) { return (x * x + y) % 3 == 0; }},
      {"bwinverted", 1, {{255, 255, 255}, {0, 0, 0}}, [](int x, int y) { return (x + 2 * y) % 5 == 0; }},
      {"grey", 8, GreyRamp(), [](int x, int y) { return (x * 7 + y * 3) % 256; }},
      {"pal8", 8, {{255, 0, 0}, {0, 128, 0}, {10, 20, 250}, {200, 200, 0}, {255, 255, 255}},
       [](int x, int y) { return (x / 3 + y) % 5; }},
      {"pal4", 4, {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                   {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}},
       [](int x, int y) { return (x + y * 5) % 16; }},
      {"rgb", 24, {{255, 0, 0}, {0, 200, 50}, {30, 60, 90}, {255, 255, 255}, {1, 2, 3}},
       [](int x, int y) { return (x * 3 + y) % 5; }},
  };
  return sources;
}

constexpr int kW = 37, kH = 23;

std::vector<Colour> Threshold(const std::vector<Colour>& px) {
  std::vector<Colour> out;
  for (const Colour& c : px) {
    const uint8_t v = c.r * 299 + c.g * 587 + c.b * 114 >= 128 * 1000 ? 255 : 0;
    out.push_back({v, v, v});
  }
  return out;
}

std::vector<Colour> ReadBack(const std::string& file, int page, int* bits = nullptr) {
  ReadResult r;
  r.code = T().read(file.c_str(), 0, 0, int16_t(page), 100, &r.bitmap, &r.palette, nullptr, nullptr, 0);
  EXPECT_GT(r.code, 0) << file << " page " << page << ": " << T().lib.ErrorText(r.code);
  if (r.code <= 0) return {};
  if (bits) *bits = BitsOf(r.bitmap);
  return Pixels(r.bitmap);
}

// Each source is written with each compression, read back through the platform decoder, then
// checked with info for compression code, depth, size and a page count of 1.
TEST(TiffWriter, EveryCompressionAndDepthReadsBackThroughThePlatform) {
  ASSERT_NE(T().write, nullptr);
  // 32773 does not fit int16_t, so it is passed as 32773 - 65536 = -32763; the check on the
  // reported code casts both sides to uint16_t, so the two still compare equal.
  const struct { const char* name; int16_t code; } compressions[] = {
      {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"32773", -32763}};
  for (const Source& s : Sources()) {
    HBITMAP bmp = MakeBitmap(kW, kH, s.bits, s.table, s.pick);
    const std::vector<Colour> original = Pixels(bmp);
    for (const auto& c : compressions) {
      SCOPED_TRACE(std::string(s.name) + " compression " + c.name);
      // Compressions 2 to 4 are expected to come back at one bit a pixel, so deeper sources must
      // read back thresholded; their files get a "fax-" prefix in the written folder.
      const bool fax = c.code >= 2 && c.code <= 4;
      const std::string file = Written(std::string(fax && s.bits > 1 ? "fax-" : "") + s.name + "-" + c.name + ".tif");
      ASSERT_GT(T().write(file.c_str(), c.code, 0, 0, bmp, nullptr, nullptr, nullptr, 0), 0);
      int readBits = 0;
      EXPECT_EQ(ReadBack(file, 0, &readBits), fax ? Threshold(original) : original);
      int32_t w = 0, h = 0, dpi = 0;
      int16_t code = 0, pages = 0, bits = 0;
      ASSERT_GT(T().info(file.c_str(), 0, &w, &h, &code, &dpi, &pages, &bits), 0);
      EXPECT_EQ(uint16_t(code), uint16_t(c.code));
      EXPECT_EQ(bits, fax ? 1 : s.bits);
      EXPECT_EQ(w, kW);
      EXPECT_EQ(h, kH);
      EXPECT_EQ(pages, 1);
    }
    DeleteObject(bmp);
  }
}

TEST(TiffWriter, WritesTheAskedDepth) {
  const Source& rgb = Sources().back();
  HBITMAP bmp = MakeBitmap(kW, kH, 24, rgb.table, rgb.pick);
  const auto original = Pixels(bmp);
  // The third write argument is the depth to store; 0, as elsewhere, keeps the source's depth.
  // Only 24 and 1 bits have predictable pixels to compare; 4 and 8 check the reported depth alone.
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    const std::string file = Written("rgb-as-" + std::to_string(bits) + ".tif");
    ASSERT_GT(T().write(file.c_str(), 5, int16_t(bits), 0, bmp, nullptr, nullptr, nullptr, 0), 0);
    int32_t w, h, dpi;
    int16_t code, pages, got = 0;
    ASSERT_GT(T().info(file.c_str(), 0, &w, &h, &code, &dpi, &pages, &got), 0);
    EXPECT_EQ(got, bits);
    const auto back = ReadBack(file, 0);
    if (bits == 24) {
      EXPECT_EQ(back, original);
    }
    if (bits == 1) {
      EXPECT_EQ(back, Threshold(original));
    }
  }
  // An unknown compression, a depth of 2 and a null bitmap all fail with the same code, -8.
  EXPECT_EQ(T().write(Written("bad.tif").c_str(), 7, 0, 0, bmp, nullptr, nullptr, nullptr, 0), -8);
  EXPECT_EQ(T().write(Written("bad.tif").c_str(), 5, 2, 0, bmp, nullptr, nullptr, nullptr, 0), -8);
  EXPECT_EQ(T().write(Written("bad.tif").c_str(), 5, 0, 0, nullptr, nullptr, nullptr, nullptr, 0), -8);
  DeleteObject(bmp);
}

TEST(TiffWriter, AppendedPagesCarryTheirTagsCountedFromOne) {
  const std::string file = Written("multipage.tif");
  // Picked by position in the source list: [0] is bw, [2] grey, [5] rgb.
  const Source &bw = Sources()[0], &grey = Sources()[2], &rgb = Sources()[5];
  HBITMAP pages[3] = {MakeBitmap(kW, kH, 1, bw.table, bw.pick), MakeBitmap(kW, kH, 8, grey.table, grey.pick),
                      MakeBitmap(kW, kH, 24, rgb.table, rgb.pick)};
  const int16_t codes[3] = {4, 5, 5};
  for (int i = 0; i < 3; ++i) {
    // A non-zero fourth argument appends, so the first write starts the file and the next two add
    // pages to it.
    ASSERT_GT(T().write(file.c_str(), codes[i], 0, i > 0, pages[i], nullptr, nullptr, nullptr, 0), 0);
    // As the copier does: tags on the page just stored, counted from 1.
    ASSERT_GT(T().tag(file.c_str(), i + 1, 282, 300), 0);
    // Tags 282 and 283 are TIFF's XResolution and YResolution; info is expected to report 300 as
    // the dpi of every page.
    ASSERT_GT(T().tag(file.c_str(), i + 1, 283, 300), 0);
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    int32_t w, h, dpi;
    int16_t code, count, bits;
    // info and read count pages from 0, while tag counts them from 1.
    ASSERT_GT(T().info(file.c_str(), int16_t(i), &w, &h, &code, &dpi, &count, &bits), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(code, codes[i]);
    EXPECT_EQ(dpi, 300);
    EXPECT_EQ(ReadBack(file, i), Pixels(pages[i]));
  }
  // Tag pages 4 and 0 both fall outside the three pages and give -9; tag 259, TIFF's Compression,
  // is refused with -11.
  EXPECT_EQ(T().tag(file.c_str(), 4, 282, 300), -9);
  EXPECT_EQ(T().tag(file.c_str(), 0, 282, 300), -9);
  EXPECT_EQ(T().tag(file.c_str(), 1, 259, 1), -11);
  // Outputs start at 1, so the OR below shows that the failed call set every one of them to zero.
  int32_t w = 1, h = 1, dpi = 1;
  int16_t code = 1, count = 1, bits = 1;
  EXPECT_EQ(T().info(file.c_str(), 3, &w, &h, &code, &dpi, &count, &bits), -9);
  EXPECT_EQ(w | h | dpi | code | count | bits, 0);
  // A new file starts over with one page.
  const std::string again = Written("replaced.tif");
  // The copy holds three pages; writing to it without append replaces the file instead of adding
  // to it, so the count drops to 1.
  CopyFileA(file.c_str(), again.c_str(), FALSE);
  ASSERT_GT(T().write(again.c_str(), 4, 0, 0, pages[0], nullptr, nullptr, nullptr, 0), 0);
  ASSERT_GT(T().info(again.c_str(), 0, &w, &h, &code, &dpi, &count, &bits), 0);
  EXPECT_EQ(count, 1);
  for (HBITMAP b : pages) DeleteObject(b);
}

// Progress callback that counts its calls through the user pointer and returns 0; each test using
// it expects the call to end with -6 after one call.
int16_t __cdecl StopAtOnce(int16_t, void* calls) {
  ++*static_cast<int*>(calls);
  return 0;
}

TEST(TiffWriter, CancelLeavesNoNewFileAndNoHalfPage) {
  const Source& grey = Sources()[2];
  HBITMAP bmp = MakeBitmap(400, 300, 8, grey.table, grey.pick);
  const std::string file = TempPath("cancel.tif");
  // Deleting any leftover first lets the attribute check show that the cancelled write created no
  // file.
  DeleteFileA(file.c_str());
  int calls = 0;
  EXPECT_EQ(T().write(file.c_str(), 5, 0, 0, bmp, nullptr, &calls, StopAtOnce, 0), -6);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_GT(T().write(file.c_str(), 5, 0, 0, bmp, nullptr, nullptr, nullptr, 0), 0);
  // Snapshot before a cancelled append; identical bytes afterwards show that no partial page was
  // added.
  const auto before = ReadBytes(file);
  EXPECT_EQ(T().write(file.c_str(), 5, 0, 1, bmp, nullptr, &calls, StopAtOnce, 0), -6);
  EXPECT_EQ(ReadBytes(file), before);
  ReadResult r;
  // A cancelled read must also leave the bitmap output null, so there is nothing to delete.
  EXPECT_EQ(T().read(file.c_str(), 0, 0, 0, 100, &r.bitmap, &r.palette, &calls, StopAtOnce, 0), -6);
  EXPECT_EQ(r.bitmap, nullptr);
  DeleteFileA(file.c_str());
  DeleteObject(bmp);
}

TEST(TiffInfo, DamagedFilesGiveCodesAndZeroedOutputs) {
  const std::string path = TempPath("damaged.tif");
  for (const char* name : {"three-pages.tif", "bw-g4-bigendian.tif", "grey-zip.tif"}) {
    const auto whole = ReadBytes(Fixture(name));
    // Every seventh length from 0, so the empty file is tried too; each truncation overwrites the
    // same temporary path.
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
      SCOPED_TRACE(std::string(name) + " cut " + std::to_string(cut));
      WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
      int32_t w = 1, h = 1, dpi = 1;
      int16_t code = 1, count = 1, bits = 1;
      const int16_t r = T().info(path.c_str(), 0, &w, &h, &code, &dpi, &count, &bits);
      // On a truncated file, info either succeeds or sets all outputs to zero and returns a code
      // with non-empty error text.
      if (r <= 0) {
        EXPECT_EQ(w | h | dpi | code | count | bits, 0);
        EXPECT_FALSE(T().lib.ErrorText(r).empty());
      }
      const int16_t t = T().tag(path.c_str(), 1, 282, 300);
      if (t <= 0) {
        EXPECT_FALSE(T().lib.ErrorText(t).empty());
      }
      // Below 8 bytes not even the TIFF header, byte order, 42 and the first directory offset, is
      // complete, so both calls must fail.
      if (cut < 8) {
        EXPECT_LE(r, 0);
        EXPECT_LE(t, 0);
      }
    }
  }
  int32_t w, h, dpi;
  int16_t code, count, bits;
  // A missing file and a file that is not a TIFF give distinct codes, -1 and -2.
  EXPECT_EQ(T().info(Fixture("missing.tif").c_str(), 0, &w, &h, &code, &dpi, &count, &bits), -1);
  EXPECT_EQ(T().info(Fixture("colour24.png").c_str(), 0, &w, &h, &code, &dpi, &count, &bits), -2);
  DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace imagelib::testing
