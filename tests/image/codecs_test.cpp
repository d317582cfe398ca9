// TPMultiImage with our codec libraries: every format loaded from small
// committed fixtures, TIFF pages, damaged files, a cancel, and every
// compression and depth saved. The saved files are listed in a manifest
// that image_saved_tiffs_libtiff checks natively with libtiff's tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "image/imagelib.h"
#include "image/multiimage.h"
#include "tests/image/image_test_support.h"

namespace image {
namespace {

using testing::Fixture;
using testing::PixelAt;
using testing::TakeNotifications;
using testing::TImageHostForm;

class Codecs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::RealLibrariesPresent()) GTEST_SKIP() << "the codec libraries are not built";
    testing::UseRealLibraries();
    form_ = gui::App().CreateFormFromText<TImageHostForm>(testing::HostFormText(true));
    image_ = form_->Find<TPMultiImage>("PMultiImage1");
    TakeNotifications(image_);
  }
  void TearDown() override { gui::App().Reset(); }
  TImageHostForm* form_ = nullptr;
  TPMultiImage* image_ = nullptr;
};

bool Near(unsigned a, unsigned b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d < -tolerance || d > tolerance) return false;
  }
  return true;
}

TEST_F(Codecs, LoadsEveryFormatByItsExtension) {
  // Each fixture: 16 x 8, left half red, right half blue. ".THB" and
  // ".THJ" end without the common end (no completion event, no 1038); an
  // unknown extension is read by the format the file information names.
  struct Case {
    const char* file;
    const char* format;
    const char* compression;
    int16_t bits;
    int tolerance;  // JPEG is lossy
    int16_t pages;
    int ends;  // completion events and 1038 messages
  };
  const Case cases[] = {
      {"probe.bmp", "BMP", "NONE", 24, 0, 0, 1},     {"probe.png", "PNG", "DEFLATE", 24, 0, 0, 1},
      {"probe.gif", "GIF", "LZW", 8, 0, 0, 1},       {"probe.jpg", "JPEG", "JPEG", 24, 40, 0, 1},
      {"probe.jpeg", "JPEG", "JPEG", 24, 40, 0, 1},  {"probe.tif", "TIF", "LZW", 24, 0, 1, 1},
      {"probe.TIFF", "TIF", "LZW", 24, 0, 1, 1},     {"probe.pcx", "PCX", "RLE", 24, 0, 0, 1},
      {"probe.tga", "TGA", "NONE", 24, 0, 0, 1},     {"probe.img", "PNG", "DEFLATE", 24, 0, 0, 1},
      {"probe.thb", "BMP", "NONE", 24, 0, 0, 0},     {"probe.thj", "JPEG", "JPEG", 24, 40, 0, 0},
  };
  for (const Case& c : cases) {
    form_->finished = 0;
    form_->progress.clear();
    image_->ImageReadRes = TLoadResolution::lColorTrue;
    image_->SetImageName(Fixture(c.file));
    SCOPED_TRACE(c.file);
    EXPECT_TRUE(form_->errors.empty()) << form_->errors.front();
    form_->errors.clear();
    ASSERT_FALSE(image_->Picture().Empty());
    EXPECT_EQ(image_->Picture().Width(), 16);
    EXPECT_EQ(image_->Picture().Height(), 8);
    EXPECT_TRUE(Near(PixelAt(image_->Picture().Handle(), 1, 1), 0xFF0000, c.tolerance));
    EXPECT_TRUE(Near(PixelAt(image_->Picture().Handle(), 14, 6), 0x0000FF, c.tolerance));
    EXPECT_EQ(image_->InfoFormat(), c.format);
    EXPECT_EQ(image_->InfoWidth(), 16);
    EXPECT_EQ(image_->InfoHeight(), 8);
    EXPECT_EQ(image_->InfoPageCount(), c.pages);
    EXPECT_EQ(image_->InfoFileSize(), int(FileSizeOf(Fixture(c.file))));
    EXPECT_EQ(image_->InfoCompression(), c.compression);
    EXPECT_EQ(image_->InfoBits(), c.bits);
    EXPECT_EQ(form_->finished, c.ends);
    EXPECT_GE(form_->progress.size(), 2u);  // the control's 0 and the library's own
    EXPECT_EQ(TakeNotifications(image_), c.ends);
  }
}

TEST_F(Codecs, FormatsTheLibrariesDoNotReadAreReportedAsSuch) {
  for (const char* file : {"drawing.dxf", "page.eps", "photo.pcd"}) {
    SCOPED_TRACE(file);
    image_->SetImageName(Fixture("probe.bmp"));
    form_->errors.clear();
    form_->finished = 0;
    image_->SetImageName(Fixture(file));
    EXPECT_TRUE(image_->Picture().Empty());
    ASSERT_GE(form_->errors.size(), 1u);
    EXPECT_EQ(form_->errors.back().substr(0, 3), "-3:") << form_->errors.back();
    EXPECT_EQ(form_->finished, 1);
  }
  EXPECT_EQ(image_->InfoFormat(), "");  // PCD: the file information cannot tell it either
  image_->SetImageName(Fixture("drawing.dxf"));
  EXPECT_EQ(image_->InfoFormat(), "DXF");
  EXPECT_EQ(image_->InfoWidth(), 0);  // cleared: the library could not describe it
}

TEST_F(Codecs, ThePictureConvertsToAPackedDib) {
  image_->SetImageName(Fixture("probe.png"));
  HGLOBAL dib = nullptr;
  ASSERT_TRUE(DdbToDib(image_->Picture(), nullptr, 24, dib, image_)) << LastErrorText();
  gui::GlobalHandle owner(dib);
  gui::GlobalLockGuard lock(dib);
  const auto* header = lock.As<BITMAPINFOHEADER>();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->biSize, 40u);
  EXPECT_EQ(header->biWidth, 16);
  EXPECT_EQ(header->biBitCount, 24);
}

TEST_F(Codecs, LoadsTheTiffPageThatTiffPageNames) {
  const unsigned colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int16_t page = 2; page >= 0; --page) {
    image_->SetTiffPage(page);
    image_->SetImageName(Fixture("pages.tif"));
    ASSERT_FALSE(image_->Picture().Empty()) << page << " " << (form_->errors.empty() ? "" : form_->errors[0]);
    EXPECT_EQ(PixelAt(image_->Picture().Handle(), 4, 4), colours[page]) << page;
    EXPECT_EQ(image_->InfoPageCount(), 3);
  }
  EXPECT_TRUE(form_->errors.empty());
  image_->SetTiffPage(3);
  image_->SetImageName(Fixture("pages.tif"));
  EXPECT_TRUE(image_->Picture().Empty());
  ASSERT_EQ(form_->errors.size(), 1u);
  EXPECT_NE(form_->errors[0].find("page 4 does not exist"), std::string::npos) << form_->errors[0];
}

// A TIFF whose name does not say so is recognised by its content and its
// page loads as from a ".tif".
TEST_F(Codecs, ATiffUnderAnotherNameLoadsItsPage) {
  const std::string folder = testing::OutputFolder("renamed");
  for (const char* name : {"pages.dat", "pages"}) {
    SCOPED_TRACE(name);
    const std::string file = folder + "\\" + name;
    ASSERT_TRUE(::CopyFileA(Fixture("pages.tif").c_str(), file.c_str(), FALSE));
    image_->SetImageName(Fixture("probe.bmp"));
    form_->finished = 0;
    image_->SetTiffPage(1);
    image_->SetImageName(file);
    EXPECT_TRUE(form_->errors.empty()) << form_->errors.front();
    form_->errors.clear();
    ASSERT_FALSE(image_->Picture().Empty());
    EXPECT_EQ(PixelAt(image_->Picture().Handle(), 4, 4), 0x00FF00u);  // the second page
    EXPECT_EQ(image_->InfoFormat(), "TIF");
    EXPECT_EQ(image_->InfoPageCount(), 3);
    EXPECT_EQ(form_->finished, 1);
  }
  image_->SetTiffPage(0);
}

// Each reader gets the depth asked for and the dither flag in their own
// places: a monochrome read is 1 bit and a 256-colour read 8 bits; a flat
// mid grey read in monochrome is one colour, dithered a mix of black and
// white. (grey.*: 16 x 8 of #808080, made with ImageMagick's convert.)
TEST_F(Codecs, ReadersGetTheDepthAndTheDitherAskedFor) {
  auto read = [&](const std::string& file, TLoadResolution res, bool dither) {
    image_->ImageReadRes = res;
    image_->ImageDither = dither;
    image_->SetImageName(Fixture(file));
    EXPECT_TRUE(form_->errors.empty()) << form_->errors.front();
    form_->errors.clear();
    return !image_->Picture().Empty();
  };
  for (const char* file : {"probe.bmp", "probe.png", "probe.gif", "probe.jpg", "probe.tif", "probe.pcx",
                           "probe.tga", "probe.img", "probe.thb", "probe.thj"}) {
    for (auto [res, bits] : {std::pair{TLoadResolution::lMonoChrome, 1}, std::pair{TLoadResolution::lColor256, 8}}) {
      SCOPED_TRACE(std::string(file) + " at " + std::to_string(bits) + " bits");
      ASSERT_TRUE(read(file, res, false));
      EXPECT_EQ(image_->Picture().BitsPerPixel(), bits);
    }
  }
  for (const char* file : {"grey.bmp", "grey.png", "grey.gif", "grey.jpg", "grey.tif", "grey.pcx", "grey.tga"}) {
    for (bool dither : {false, true}) {
      SCOPED_TRACE(std::string(file) + (dither ? " dithered" : " not dithered"));
      ASSERT_TRUE(read(file, TLoadResolution::lMonoChrome, dither));
      const Bitmap& b = image_->Picture();
      ASSERT_EQ(b.BitsPerPixel(), 1);
      std::set<unsigned> colours;
      for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) colours.insert(PixelAt(b.Handle(), x, y));
      EXPECT_EQ(colours.size(), dither ? 2u : 1u);
    }
  }
  image_->ImageDither = false;
}

TEST_F(Codecs, DamagedFilesAndACancelFailWithTheLibrarysText) {
  // cancelOnCall 2: the library's first report (the control's own 0 is
  // call 1, and its answer is not looked at).
  struct Case { const char* file; int cancelOnCall; };
  for (Case c : {Case{"corrupt.png", -1}, Case{"truncated.png", -1}, Case{"probe.png", 2}, Case{"pages.tif", 2}}) {
    SCOPED_TRACE(c.file);
    image_->SetImageName(Fixture("probe.bmp"));
    form_->errors.clear();
    form_->finished = 0;
    form_->progress.clear();
    form_->cancelOnCall = c.cancelOnCall;
    image_->SetImageName(Fixture(c.file));
    form_->cancelOnCall = -1;
    EXPECT_TRUE(image_->Picture().Empty());
    ASSERT_EQ(form_->errors.size(), 1u);
    EXPECT_LT(std::stoi(form_->errors[0]), 0) << form_->errors[0];
    EXPECT_GT(form_->errors[0].size(), 4u) << "a text, not only a code";
    if (c.cancelOnCall > 0) {
      EXPECT_EQ(form_->errors[0].substr(0, 3), "-6:");
    }
    EXPECT_EQ(form_->finished, 1);
  }
}

// One saved file and what libtiff must find in it.
struct Expect {
  std::string file;
  const char* compression;  // as tiffinfo names it
  int bits;                 // bits per sample x samples per pixel
  int pages;
  const char* probes;       // "x,y=rrggbb ..." on the first page
  int resolution;           // 0: not checked
};

TEST_F(Codecs, SavesEveryCompressionAndDepthAndAppendsPages) {
  const std::string folder = testing::OutputFolder("saved");
  image_->ImageReadRes = TLoadResolution::lColorTrue;
  image_->SetImageName(Fixture("savesrc.png"));  // left white, right blue
  ASSERT_FALSE(image_->Picture().Empty());
  using C = TTiffCompression;
  using D = TSaveResolution;
  struct Case { const char* name; C compression; D depth; const char* tiffinfoName; int bits; const char* probes; };
  const Case cases[] = {
      {"none1", C::sNONE, D::sMonoChrome, "None", 1, "1,1=ffffff 12,4=000000"},
      {"none4", C::sNONE, D::sColor16, "None", 4, "1,1=ffffff 12,4=0000ff"},
      {"none8", C::sNONE, D::sColor256, "None", 8, "1,1=ffffff 12,4=0000ff"},
      {"none24", C::sNONE, D::sColorTrue, "None", 24, "1,1=ffffff 12,4=0000ff"},
      {"mh", C::sCCITT, D::sColorTrue, "CCITT RLE", 1, "1,1=ffffff 12,4=000000"},
      {"g3", C::sFAXCCITT3, D::sMonoChrome, "CCITT Group 3", 1, "1,1=ffffff 12,4=000000"},
      {"g4", C::sFAXCCITT4, D::sAutoMatic, "CCITT Group 4", 1, "1,1=ffffff 12,4=000000"},
      {"lzw1", C::sLZW, D::sMonoChrome, "LZW", 1, "1,1=ffffff 12,4=000000"},
      {"lzw4", C::sLZW, D::sColor16, "LZW", 4, "1,1=ffffff 12,4=0000ff"},
      {"lzw8", C::sLZW, D::sColor256, "LZW", 8, "1,1=ffffff 12,4=0000ff"},
      {"lzw24", C::sLZW, D::sColorTrue, "LZW", 24, "1,1=ffffff 12,4=0000ff"},
      {"packbits1", C::sPACKBITS, D::sMonoChrome, "PackBits", 1, "1,1=ffffff 12,4=000000"},
      {"packbits8", C::sPACKBITS, D::sColor256, "PackBits", 8, "1,1=ffffff 12,4=0000ff"},
      {"packbits24", C::sPACKBITS, D::sColorTrue, "PackBits", 24, "1,1=ffffff 12,4=0000ff"},
  };
  std::ofstream manifest(folder + "\\manifest.txt");
  for (const Case& c : cases) {
    image_->TifSaveCompress = c.compression;
    image_->ImageWriteRes = c.depth;
    image_->TiffAppend = false;
    EXPECT_TRUE(image_->SaveToTiff(folder + "\\" + c.name + ".tif")) << c.name << " " << LastErrorText();
    manifest << c.name << ".tif|" << c.tiffinfoName << "|" << c.bits << "|1|" << c.probes << "|0\n";
  }

  // The copier's way: page after page appended, resolution tags on each
  // page counted from 1, the file's pages read back through the control.
  for (auto [name, compression] : {std::pair{"pagesg4", C::sFAXCCITT4}, std::pair{"pageslzw", C::sLZW}}) {
    const std::string file = folder + "\\" + name + ".tif";
    image_->TifSaveCompress = compression;
    image_->ImageWriteRes = D::sAutoMatic;
    for (int16_t page = 0; page < 3; ++page) {
      image_->SetTiffPage(page);
      image_->SetImageName(Fixture("pages.tif"));
      image_->TiffAppend = page > 0;
      EXPECT_TRUE(image_->SaveToTiff(file)) << name << " " << page << " " << LastErrorText();
      EXPECT_TRUE(WriteTiffTag(file, page + 1, 282, 300));
      EXPECT_TRUE(WriteTiffTag(file, page + 1, 283, 300));
    }
    TiffInfo info;
    ASSERT_TRUE(GetTiffInfo(file, 2, info)) << LastErrorText();
    EXPECT_EQ(info.pageCount, 3);
    manifest << name << ".tif|" << (compression == C::sLZW ? "LZW|24|3|4,4=ff0000|300\n" : "CCITT Group 4|1|3|4,4=000000|300\n");
  }
  EXPECT_TRUE(form_->errors.empty()) << form_->errors.front();
}

TEST_F(Codecs, AnUnwritableTargetFailsTheSaveAndKeepsTheFile) {
  const std::string folder = testing::OutputFolder("readonly");
  image_->SetImageName(Fixture("probe.png"));
  image_->TifSaveCompress = TTiffCompression::sLZW;
  // Targets: a read-only file, a file another program holds open without
  // sharing, a folder of the target's name, a folder that does not exist
  // and a drive that does not exist.
  const std::string readOnly = folder + "\\locked.tif", inUse = folder + "\\inuse.tif";
  const std::string aFolder = folder + "\\folder.tif";
  ::CreateDirectoryA(aFolder.c_str(), nullptr);
  ASSERT_NE(::GetFileAttributesA(aFolder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  ASSERT_TRUE(image_->SaveToTiff(readOnly)) << LastErrorText();
  ASSERT_TRUE(image_->SaveToTiff(inUse)) << LastErrorText();
  ASSERT_TRUE(::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  gui::FileHandle holder(::CreateFileA(inUse.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  // Wine lets the superuser write a read-only file; that case is then
  // the platform's, not ours.
  gui::FileHandle probe(::CreateFileA(readOnly.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  const bool readOnlyEnforced = !probe;
  probe.Reset();

  struct Case { std::string file; bool append; bool run; };
  const Case cases[] = {
      {readOnly, false, readOnlyEnforced}, {readOnly, true, readOnlyEnforced},
      {inUse, false, true}, {inUse, true, true},
      {aFolder, false, true}, {aFolder, true, true},
      {folder + "\\no\\such\\folder.tif", false, true}, {folder + "\\no\\such\\folder.tif", true, true},
      {"Q:\\no-drive.tif", false, true}, {"Q:\\no-drive.tif", true, true},
  };
  for (const Case& c : cases) {
    if (!c.run) continue;
    SCOPED_TRACE(c.file + (c.append ? " append" : " new"));
    const int64_t size = FileSizeOf(c.file);
    form_->errors.clear();
    form_->finished = 0;
    image_->TiffAppend = c.append;
    EXPECT_FALSE(image_->SaveToTiff(c.file));
    ASSERT_EQ(form_->errors.size(), 1u);
    EXPECT_LT(std::stoi(form_->errors[0]), 0) << form_->errors[0];
    EXPECT_EQ(form_->finished, 1);
    EXPECT_EQ(FileSizeOf(c.file), size);
  }
  EXPECT_NE(::GetFileAttributesA(aFolder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << "the folder is gone";
  holder.Reset();
  ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!readOnlyEnforced)
    std::printf("note: this Wine lets the superuser write read-only files; that target was left out\n");
}

}  // namespace
}  // namespace image
