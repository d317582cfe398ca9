// CRDE96V3.DLL and I3DXF32.DLL through their exports: every reader on the
// fixtures with pixel checks, depth conversion, file information, packed
// DIBs, unsupported formats, damaged files, cancel and the error texts.
#include "tests/outside/imagecodecs/fixture_pictures.h"
#include "tests/outside/imagecodecs/library_helpers.h"

#include <cstring>
#include <functional>

namespace imagelib::testing {
namespace {

using fixtures::Pixel;

// Each library is loaded once, by file name; TIFF reading comes from its own library.
struct Libraries {
  Library codec{"CRDE96V3.DLL"};
  Library tiff{"I3TIF32.DLL"};
  Library dxf{"I3DXF32.DLL"};
};

// Made on first use and kept until exit, so every test shares the loaded modules.
Libraries& Libs() {
  static Libraries libs;
  return libs;
}

// One way to call any reader: by name, with file, bits, dither and the
// callback; TIFF pages through `page`.
int16_t Read(const std::string& entry, const std::string& file, int bits, int dither, ReadResult& out,
             ProgressProc progress = nullptr, void* data = nullptr, int page = 0) {
  // Each branch stores the code in out.code and also returns it, so a test can check either.
  const char* f = file.c_str();
  // GIF takes one more out-parameter for frames, here started at -1.
  if (entry == "readgiffile") {
    int16_t frames = -1;
    return out.code = Libs().codec.Entry<ReadGifProc>("readgiffile")(f, int16_t(bits), int16_t(dither), &out.bitmap,
                                                                     &out.palette, data, progress, 0, &frames);
  }
  // The argument 1 after the depth is the scale; JpegKeepsItsFlatHalves shows that 2 is refused
  // with -8.
  if (entry == "readjpgfile")
    return out.code = Libs().codec.Entry<ReadJpgProc>("readjpgfile")(f, int16_t(bits), 1, int16_t(dither), &out.bitmap,
                                                                     &out.palette, data, progress, 0);
  // TIFF takes the page index and a further argument of 100 before the outputs.
  if (entry == "readtiffile")
    return out.code = Libs().tiff.Entry<ReadTifProc>("readtiffile")(f, int16_t(bits), int16_t(dither), int16_t(page), 100,
                                                                    &out.bitmap, &out.palette, data, progress, 0);
  if (entry == "readpcdfile")
    return out.code = Libs().codec.Entry<ReadPcdProc>("readpcdfile")(f, int16_t(bits), int16_t(dither), 0, &out.bitmap,
                                                                     &out.palette, data, progress, 0);
  // DXF comes from its own library under a name of its own.
  if (entry == "readdxftoddb")
    return out.code = Libs().dxf.Entry<ReadProc>("readdxftoddb")(f, int16_t(bits), int16_t(dither), &out.bitmap,
                                                                 &out.palette, data, progress, 0);
  // Every other reader shares one signature in the codec library and is resolved by name on each
  // call.
  return out.code = Libs().codec.Entry<ReadProc>(entry.c_str())(f, int16_t(bits), int16_t(dither), &out.bitmap,
                                                               &out.palette, data, progress, 0);
}

struct Expect {
  const char* entry;
  const char* file;
  // A value of 0 skips the depth check, since some readers pick their output depth themselves.
  int ownBits;  // depth when asked for the file's own (0)
  int width;
  // Gives the expected colour of each pixel of the fixture.
  Pixel (*at)(uint32_t, uint32_t);
  int page;
};

// Every fixture picture is 5 rows tall, as ExpectPicture demands. Width is 7 for colour and grey,
// and 9 for black and white.
const Expect kFixtures[] = {
    {"readbmpfile", "colour24.bmp", 24, 7, fixtures::ColourAt, 0},
    {"readbmpfile", "grey8.bmp", 0, 7, fixtures::GreyAt, 0},  // RLE8: the platform decodes it as true colour
    {"readbmpfile", "colour4.bmp", 4, 7, fixtures::ColourAt, 0},
    {"readbmpfile", "bw1.bmp", 1, 9, fixtures::BwAt, 0},
    {"readpngfile", "colour24.png", 24, 7, fixtures::ColourAt, 0},
    {"readpngfile", "palette.png", 0, 7, fixtures::ColourAt, 0},
    {"readpngfile", "grey.png", 8, 7, fixtures::GreyAt, 0},
    {"readpngfile", "bw.png", 1, 9, fixtures::BwAt, 0},
    {"readpngfile", "palette2.png", 0, 7, fixtures::ColourAt, 0},  // 2 bits per index
    {"readgiffile", "colour.gif", 8, 7, fixtures::ColourAt, 0},
    {"readpcxfile", "colour24.pcx", 24, 7, fixtures::ColourAt, 0},
    {"readpcxfile", "colour8.pcx", 8, 7, fixtures::ColourAt, 0},
    {"readpcxfile", "bw1.pcx", 24, 9, fixtures::BwAt, 0},
    {"readtgafile", "colour24.tga", 24, 7, fixtures::ColourAt, 0},
    {"readtgafile", "colour24rle.tga", 24, 7, fixtures::ColourAt, 0},
    {"readtgafile", "grey.tga", 8, 7, fixtures::GreyAt, 0},
    {"readtgafile", "palette.tga", 8, 7, fixtures::ColourAt, 0},
    {"readtiffile", "bw-none.tif", 1, 9, fixtures::BwAt, 0},
    {"readtiffile", "bw-g3.tif", 1, 9, fixtures::BwAt, 0},
    {"readtiffile", "bw-g3-2d.tif", 1, 9, fixtures::BwAt, 0},
    {"readtiffile", "bw-g4.tif", 1, 9, fixtures::BwAt, 0},
    {"readtiffile", "bw-g4-bigendian.tif", 1, 9, fixtures::BwAt, 0},
    {"readtiffile", "bw-packbits.tif", 1, 9, fixtures::BwAt, 0},
    {"readtiffile", "grey-lzw.tif", 8, 7, fixtures::GreyAt, 0},
    {"readtiffile", "grey-zip.tif", 8, 7, fixtures::GreyAt, 0},
    {"readtiffile", "colour-lzw-predictor.tif", 24, 7, fixtures::ColourAt, 0},
    {"readtiffile", "colour-packbits.tif", 24, 7, fixtures::ColourAt, 0},
    // 16 bits per sample: the high byte of each sample counts.
    {"readtiffile", "colour16.tif", 24, 7, fixtures::ColourAt, 0},
    {"readtiffile", "colour16-bigendian.tif", 24, 7, fixtures::ColourAt, 0},
    {"readtiffile", "grey16.tif", 8, 7, fixtures::GreyAt, 0},
    {"readtiffile", "grey16-bigendian.tif", 8, 7, fixtures::GreyAt, 0},
    {"readtiffile", "three-pages.tif", 1, 9, fixtures::BwAt, 0},
    {"readtiffile", "three-pages.tif", 8, 7, fixtures::GreyAt, 1},
    {"readtiffile", "three-pages.tif", 24, 7, fixtures::ColourAt, 2},
};

// Compares every pixel against the expected function. The first mismatch ends the check with its
// coordinates and the colour found, so a bad picture gives one message, not hundreds.
void ExpectPicture(HBITMAP bitmap, int width, Pixel (*at)(uint32_t, uint32_t)) {
  int w = 0, h = 0;
  const std::vector<Colour> px = Pixels(bitmap, &w, &h);
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, 5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Pixel e = at(uint32_t(x), uint32_t(y));
      const Colour g = px[size_t(y * w + x)];
      ASSERT_TRUE((g == Colour{e.r, e.g, e.b})) << x << "," << y << " got " << int(g.r) << " " << int(g.g) << " " << int(g.b);
    }
}

TEST(Readers, EveryFixtureReadsPixelForPixelAtItsOwnDepth) {
  for (const Expect& e : kFixtures) {
    SCOPED_TRACE(std::string(e.entry) + " " + e.file + " page " + std::to_string(e.page));
    ReadResult r;
    // Depth 0 asks for the file's own depth. Any code is looked up in the codec library's texts,
    // including TIFF codes.
    ASSERT_GT(Read(e.entry, Fixture(e.file), 0, 0, r, nullptr, nullptr, e.page), 0) << Libs().codec.ErrorText(r.code);
    ASSERT_NE(r.bitmap, nullptr);
    if (e.ownBits) {
      EXPECT_EQ(BitsOf(r.bitmap), e.ownBits);
    }
    // A palette comes back exactly when the bitmap has 8 or fewer bits per pixel.
    EXPECT_EQ(r.palette != nullptr, BitsOf(r.bitmap) <= 8);
    DIBSECTION ds{};
    // GetObject returns sizeof(DIBSECTION) only for a DIB section; for a device-dependent bitmap
    // it returns the smaller BITMAP size.
    EXPECT_EQ(GetObject(r.bitmap, sizeof ds, &ds), int(sizeof ds)) << "not a DIB section";
    ExpectPicture(r.bitmap, e.width, e.at);
  }
}

TEST(Readers, JpegKeepsItsFlatHalves) {
  ReadResult r;
  ASSERT_GT(Read("readjpgfile", Fixture("halves.jpg"), 0, 0, r), 0);
  int w = 0, h = 0;
  const auto px = Pixels(r.bitmap, &w, &h);
  // The fixture is 32 by 16, red on the left half and blue on the right half.
  ASSERT_EQ(w, 32);
  ASSERT_EQ(h, 16);
  // JPEG is lossy, so each channel may stray by up to 23.
  auto similar = [](Colour c, int r, int g, int b) { return std::abs(c.r - r) < 24 && std::abs(c.g - g) < 24 && std::abs(c.b - b) < 24; };
  // Row 8 at column 4 lies in the left half, and column 27 lies in the right half.
  EXPECT_TRUE(similar(px[8 * 32 + 4], 255, 0, 0));
  EXPECT_TRUE(similar(px[8 * 32 + 27], 0, 0, 255));
  // The scale argument must be 1: we read only at full size.
  ReadResult scaled;
  EXPECT_EQ(Libs().codec.Entry<ReadJpgProc>("readjpgfile")(Fixture("halves.jpg").c_str(), 0, 2, 0, &scaled.bitmap,
                                                           &scaled.palette, nullptr, nullptr, 0),
            -8);
}

TEST(Readers, AskedDepthsConvertAndDither) {
  // Depth and dither pairs, including dithered 8 and 4 bits and a plain 1 bit.
  struct { int bits; int dither; } asks[] = {{24, 0}, {8, 0}, {8, 1}, {4, 0}, {4, 1}, {1, 0}};
  for (const auto& a : asks) {
    SCOPED_TRACE(std::to_string(a.bits) + (a.dither ? " dithered" : ""));
    ReadResult r;
    ASSERT_GT(Read("readpngfile", Fixture("colour24.png"), a.bits, a.dither, r), 0);
    EXPECT_EQ(BitsOf(r.bitmap), a.bits);
    if (a.bits >= 4) {
      // Red, green, blue and white are in every target palette.
      ExpectPicture(r.bitmap, 7, fixtures::ColourAt);
    } else {
      const auto px = Pixels(r.bitmap);
      for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 7; ++x) {
          // Traced: (1, 0) gives i 1 and (0, 1) gives i 3, both white at 1 bit. (2, 0) gives i 2
          // and (0, 0) gives i 0, both black.
          const int i = (x + 3 * y) % 4;  // green and white are light
          EXPECT_EQ(px[y * 7 + x].r, (i == 1 || i == 3) ? 255 : 0) << x << "," << y;
        }
    }
  }
  ReadResult bad;
  // A depth of 16 is refused with -8, and no bitmap is handed back.
  EXPECT_EQ(Read("readbmpfile", Fixture("colour24.bmp"), 16, 0, bad), -8);
  EXPECT_EQ(bad.bitmap, nullptr);
}

TEST(Readers, UnsupportedFormatsAndMissingFilesFailWithText) {
  // -3 is for a format that is present but refused, -1 for a missing file, and -8 for an empty
  // name.
  struct { const char* entry; std::string file; int16_t code; } cases[] = {
      {"readepsfile", Fixture("picture.eps"), -3},  {"readpcdfile", Fixture("photo.pcd"), -3},
      {"readdxftoddb", Fixture("drawing.dxf"), -3}, {"readbmpfile", Fixture("missing.bmp"), -1},
      {"readepsfile", Fixture("missing.eps"), -1},  {"readtiffile", Fixture("missing.tif"), -1},
      {"readpngfile", "", -8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.file);
    ReadResult r;
    // A non-null start proves that a failing reader writes null, not just leaves the value alone.
    r.bitmap = reinterpret_cast<HBITMAP>(1);  // must be cleared
    const int16_t got = Read(c.entry, c.file, 0, 0, r);
    EXPECT_EQ(got, c.code);
    EXPECT_EQ(r.bitmap, nullptr);
    EXPECT_EQ(r.palette, nullptr);
  }
  EXPECT_NE(Libs().codec.ErrorText(-3).find("not supported"), std::string::npos);
  EXPECT_NE(Libs().dxf.ErrorText(-3).find("not supported"), std::string::npos);
  // Started at 5, so the check below shows that the refusal zeroes all three.
  int16_t w = 5, h = 5, b = 5;
  EXPECT_EQ(Libs().dxf.Entry<GetDxfInfoProc>("getdxfinfo")(Fixture("drawing.dxf").c_str(), &w, &h, &b), -3);
  EXPECT_EQ(w | h | b, 0);
}

TEST(ErrorTexts, EveryLibraryCarriesEveryText) {
  for (const Library* lib : {&Libs().codec, &Libs().tiff, &Libs().dxf}) {
    ASSERT_NE(lib->module(), nullptr);
    // Codes -1 down to -13 each have a text in every library; -14 has none.
    for (int code = -1; code >= -13; --code) EXPECT_FALSE(lib->ErrorText(code).empty()) << code;
    EXPECT_TRUE(lib->ErrorText(-14).empty());
  }
}

// Every fixture, cut short and with its middle overwritten: each reader
// ends with an error code and its text, or with a bitmap; never a crash.
TEST(Readers, DamagedFilesOfEveryFormatFailCleanly) {
  const std::string path = TempPath("damaged");
  std::vector<Expect> all(std::begin(kFixtures), std::end(kFixtures));
  // The JPEG fixture joins the list; its pixels are never compared, so it needs no colour
  // function.
  all.push_back({"readjpgfile", "halves.jpg", 24, 32, nullptr, 0});
  for (const Expect& e : all) {
    const auto whole = ReadBytes(Fixture(e.file));
    ASSERT_FALSE(whole.empty()) << e.file;
    std::vector<std::vector<uint8_t>> variants;
    // Cuts of 0, 8, 20, a third, a half and all but the last byte. The min keeps a cut of 8 or 20
    // inside a shorter file.
    for (size_t cut : {size_t(0), size_t(8), size_t(20), whole.size() / 3, whole.size() / 2, whole.size() - 1})
      variants.emplace_back(whole.begin(), whole.begin() + std::min(cut, whole.size()));
    auto scrambled = whole;
    // From byte 10 on, every third byte becomes b * 31 + 7, wrapped to a byte; 16 becomes 503 -
    // 256 = 247. The first ten bytes stay as they were.
    for (size_t i = 10; i < scrambled.size(); i += 3) scrambled[i] = uint8_t(scrambled[i] * 31 + 7);
    variants.push_back(scrambled);
    for (size_t v = 0; v < variants.size(); ++v) {
      SCOPED_TRACE(std::string(e.file) + " variant " + std::to_string(v));
      WriteBytes(path, variants[v]);
      ReadResult r;
      const int16_t code = Read(e.entry, path, 0, 0, r, nullptr, nullptr, e.page);
      if (code > 0) {
        EXPECT_NE(r.bitmap, nullptr);
      } else {
        EXPECT_EQ(r.bitmap, nullptr);
        // Codes from every library are looked up in the codec library's texts, so it must know
        // them all.
        EXPECT_FALSE(Libs().codec.ErrorText(code).empty()) << code;
      }
      // Cuts of 0, 8 and 20 bytes are too short to be a picture and must fail.
      if (variants[v].size() <= 20) {
        EXPECT_LE(code, 0);
      }
    }
  }
  DeleteFileA(path.c_str());
}

// Answers 0, meaning stop, on call number stopAt, and 1 before that.
struct CancelProbe {
  int calls = 0;
  // With 1, the first progress call already stops the read.
  int stopAt = 1;  // the call that answers "stop"
  static int16_t __cdecl Callback(int16_t percent, void* data) {
    auto* self = static_cast<CancelProbe*>(data);
    return ++self->calls >= self->stopAt ? 0 : 1;
  }
};

TEST(Readers, CancelFromTheCallbackStopsTheRead) {
  for (const char* entry : {"readpngfile", "readpcxfile", "readtgafile", "readtiffile"}) {
    SCOPED_TRACE(entry);
    const std::string file = std::string(entry) == "readpngfile" ? "colour24.png"
                             : std::string(entry) == "readpcxfile" ? "colour24.pcx"
                             : std::string(entry) == "readtgafile" ? "colour24.tga"
                                                                   : "grey-lzw.tif";
    CancelProbe probe;
    ReadResult r;
    EXPECT_EQ(Read(entry, Fixture(file), 0, 0, r, CancelProbe::Callback, &probe), -6);
    EXPECT_EQ(r.bitmap, nullptr);
    // Exactly one call: the reader stops at the first 0 it gets.
    EXPECT_EQ(probe.calls, 1);
    CancelProbe never;
    never.stopAt = 1000;
    ReadResult ok;
    EXPECT_GT(Read(entry, Fixture(file), 0, 0, ok, CancelProbe::Callback, &never), 0);
    // With stop out of reach, a whole read reports progress at least twice.
    EXPECT_GE(never.calls, 2);
  }
  EXPECT_NE(Libs().codec.ErrorText(-6).find("cancelled"), std::string::npos);
}

TEST(FileInfo, DescribesEachFormatWithinTheCallersBuffers) {
  struct { const char* file; const char* format; int w, h, bits, pages; const char* compression; } cases[] = {
      {"colour24.bmp", "BMP", 7, 5, 24, 1, "NONE"},   {"grey8.bmp", "BMP", 7, 5, 8, 1, "RLE8"},
      {"colour24.png", "PNG", 7, 5, 24, 1, "DEFLATE"}, {"colour.gif", "GIF", 7, 5, 8, 1, "LZW"},
      {"halves.jpg", "JPEG", 32, 16, 24, 1, "JPEG"},   {"colour8.pcx", "PCX", 7, 5, 8, 1, "RLE"},
      {"colour24rle.tga", "TGA", 7, 5, 24, 1, "RLE"},  {"bw-g4.tif", "TIF", 9, 5, 1, 1, "FAXCCITT4"},
      {"three-pages.tif", "TIF", 9, 5, 1, 3, "LZW"},
  };
  auto fileinfo = Libs().codec.Entry<FileInfoProc>("fileinfo");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Six bytes for the format and 26 for the compression name are what the library may fill. The
    // four extra bytes are guards preset to '#'.
    char format[6 + 4];
    char compression[26 + 4];
    std::memset(format, '#', sizeof format);
    std::memset(compression, '#', sizeof compression);
    int16_t w = 0, h = 0, bits = 0, pages = 0, colours = 0;
    ASSERT_GT(fileinfo(Fixture(c.file).c_str(), format, &w, &h, &bits, &pages, &colours, compression, 0), 0);
    EXPECT_STREQ(format, c.format);
    EXPECT_STREQ(compression, c.compression);
    // The guard bytes right after each buffer are untouched, so nothing was written past 6 or 26
    // bytes.
    EXPECT_EQ(format[6], '#');
    EXPECT_EQ(compression[26], '#');
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(bits, c.bits);
    EXPECT_EQ(pages, c.pages);
  }
  // Non-empty contents and numbers of 9, so the loop below can see them cleared.
  char format[6] = "xxxxx", compression[26] = "yyy";
  int16_t w = 9, h = 9, bits = 9, pages = 9, colours = 9;
  for (const char* refused : {"picture.eps", "drawing.dxf", "photo.pcd"}) {
    EXPECT_EQ(fileinfo(Fixture(refused).c_str(), format, &w, &h, &bits, &pages, &colours, compression, 0), -3) << refused;
    EXPECT_STREQ(format, "");
    // A refused format empties the format text and zeroes all five numbers.
    EXPECT_EQ(w | h | bits | pages | colours, 0);
  }
  EXPECT_EQ(fileinfo(Fixture("missing.png").c_str(), format, &w, &h, &bits, &pages, &colours, compression, 0), -1);
}

TEST(DdbToDib, PacksBitmapsAtTheAskedDepth) {
  auto ddbToDib = Libs().codec.Entry<DdbToDibProc>("DdbtoDib");
  const std::vector<Colour> bw = {{0, 0, 0}, {255, 255, 255}};
  const std::vector<Colour> four = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  // A 9 by 5 checkerboard of black and white, and a 7 by 5 picture cycling four colours.
  HBITMAP mono = MakeBitmap(9, 5, 1, bw, [](int x, int y) { return (x + y) % 2; });
  HBITMAP colour = MakeBitmap(7, 5, 24, four, [](int x, int y) { return (x + 3 * y) % 4; });
  struct { HBITMAP bmp; int bits; int wantBits; DWORD colours; } cases[] = {
      {mono, 0, 1, 2}, {mono, 1, 1, 2}, {mono, 24, 24, 0}, {colour, 0, 24, 0}, {colour, 8, 8, 216}, {colour, 4, 4, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits));
    HGLOBAL dib = nullptr;
    int32_t size = 0;
    ASSERT_GT(ddbToDib(c.bmp, nullptr, int16_t(c.bits), 0, &dib, nullptr, &size, 1, nullptr, 0), 0);
    ASSERT_NE(dib, nullptr);
    // The size reported matches the global block exactly.
    EXPECT_EQ(size_t(size), GlobalSize(dib));
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    // 40 is sizeof(BITMAPINFOHEADER). A height of +5 means the rows are stored bottom-up.
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biBitCount, c.wantBits);
    EXPECT_EQ(h->biClrUsed, c.colours);
    EXPECT_EQ(h->biHeight, 5);
    // Drawn back through GDI, the packed DIB shows the same pixels.
    HDC dc = GetDC(nullptr);
    // The pixel bits start after the 40-byte header and 4 bytes per colour entry. At 8 bits that
    // is 40 + 4 * 216 = 904.
    HBITMAP back = CreateDIBitmap(dc, h, CBM_INIT, reinterpret_cast<uint8_t*>(h) + 40 + 4 * h->biClrUsed,
                                  reinterpret_cast<BITMAPINFO*>(h), DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(Pixels(back), Pixels(c.bmp));
    DeleteObject(back);
    GlobalUnlock(dib);
    GlobalFree(dib);
  }
  // Started non-null so the check shows that a refused call clears it; a null bitmap gives -8.
  HGLOBAL dib = reinterpret_cast<HGLOBAL>(1);
  EXPECT_EQ(ddbToDib(nullptr, nullptr, 8, 0, &dib, nullptr, nullptr, 1, nullptr, 0), -8);
  EXPECT_EQ(dib, nullptr);
  DeleteObject(mono);
  DeleteObject(colour);
}

}  // namespace
}  // namespace imagelib::testing
