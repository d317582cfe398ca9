// TPMultiImage::PrintImage on the CUPS PDF printer "CopierPDF": jobs of its
// own and inside the caller's job, the bitmap and graphic paths, placing
// and sizing, annotations burned into the print only, deep pictures kept
// in colour, and refusals that print nothing. Each PDF is copied into
// image-out\printed and listed in manifest.txt with what it must show;
// image_printed_pages judges them with poppler's tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "gui/application.h"
#include "gui/exception.h"
#include "gui/printer.h"
#include "image/imagelib.h"
#include "image/multiimage.h"
#include "tests/image/image_test_support.h"

namespace image {
namespace {

using testing::Fixture;
using testing::MakeQuadrantBitmap;
using testing::PixelAt;
using testing::TImageHostForm;

constexpr unsigned kQuadrants[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
const char kSpool[] = "Z:\\var\\spool\\cups-pdf\\out\\";
const char kPrinted[] = "image-out\\printed";

// The PDF CUPS wrote for a title (its name may carry a tail after the
// title), or "".
std::string Spooled(const std::string& title) {
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((kSpool + title + "*.pdf").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return "";
  ::FindClose(h);
  return kSpool + std::string(fd.cFileName);
}

class PrintImage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::RealLibrariesPresent()) GTEST_SKIP() << "the codec libraries are not built";
    gui::Printer().UseSystemPrinters();
    gui::Printer().Refresh();
    const auto printers = gui::Printer().Printers();
    int index = -1;
    for (size_t i = 0; i < printers.size(); ++i)
      if (printers[i].rfind("CopierPDF on ", 0) == 0) index = int(i);
    if (index < 0) GTEST_SKIP() << "no CopierPDF printer (CUPS is not running)";
    gui::Printer().SetPrinterIndex(index);
    testing::UseRealLibraries();
    SetLibraryName(Library::Annotation, "imgfake_anno.dll");
    form_ = gui::App().CreateFormFromText<TImageHostForm>(testing::HostFormText(true));
    image_ = form_->Find<TPMultiImage>("PMultiImage1");
    SetMarked(0);
  }
  void TearDown() override {
    if (gui::Printer().Printing()) gui::Printer().Abort();
    if (image_) SetMarked(0);
    gui::App().Reset();
  }

  void SetPicture(int bits, const unsigned (&quadrants)[4], int width = 64, int height = 32) {
    image_->Picture().SetHandle(MakeQuadrantBitmap(bits, width, height, quadrants));
  }
  void SetMarked(int marked) {
    using SetProc = void(WINAPI*)(int32_t);
    auto set = reinterpret_cast<SetProc>(::GetProcAddress(image_->AnnoLib(), "FakeAnnoSetMarked"));
    ASSERT_NE(set, nullptr);
    set(marked);
  }
  std::string AnnoLog() { return testing::AnnoLog(image_, false); }
  // Starts a document title afresh: no PDF of that name is left over.
  static void Title(const std::string& title) {
    for (std::string old; !(old = Spooled(title)).empty();)
      if (!::DeleteFileA(old.c_str())) break;
    gui::Printer().SetTitle(title);
  }

  TImageHostForm* form_ = nullptr;
  TPMultiImage* image_ = nullptr;
};

// Waits (at most 60 s) until CUPS has written the PDF of a title in full,
// copies it beside the others and lists it with what it must show.
void Collect(const std::string& title, int pages, const std::string& checks) {
  std::string spooled;
  LONGLONG last = -1;
  bool complete = false;
  for (int i = 0; i < 240 && !complete; ++i) {
    ::Sleep(250);
    if (spooled.empty()) spooled = Spooled(title);
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (spooled.empty() || !::GetFileAttributesExA(spooled.c_str(), GetFileExInfoStandard, &a)) continue;
    const LONGLONG size = LONGLONG(a.nFileSizeHigh) << 32 | a.nFileSizeLow;
    std::ifstream in(spooled, std::ios::binary);
    std::string tail;
    if (size > 16) {
      in.seekg(size - 16);
      tail.resize(16);
      in.read(&tail[0], 16);
    }
    complete = size > 0 && size == last && tail.find("%%EOF") != std::string::npos;
    last = size;
  }
  ASSERT_TRUE(complete) << "no complete PDF for " << title << " in " << kSpool;
  ::CreateDirectoryA("image-out", nullptr);
  ::CreateDirectoryA(kPrinted, nullptr);
  const std::string copy = std::string(kPrinted) + "\\" + title + ".pdf";
  ASSERT_TRUE(::CopyFileA(spooled.c_str(), copy.c_str(), FALSE));
  std::ofstream(std::string(kPrinted) + "\\manifest.txt", std::ios::app)
      << title << ".pdf|" << pages << "|" << checks << "\n";
}

TEST_F(PrintImage, EachCallIsAJobOfItsOwnAtTheGivenPlaceAndSize) {
  image_->P_Begin_End_Doc = true;
  SetPicture(24, kQuadrants);
  ASSERT_EQ(image_->InfoFormat(), "");  // set through the handle: no file behind it
  Title("imgprint-natural");
  image_->PrintImage(0, 0, 0, 0);  // the picture's own pixel size
  EXPECT_FALSE(gui::Printer().Printing());
  Title("imgprint-placed");
  image_->PrintImage(100, 50, 1000, 800);
  EXPECT_FALSE(gui::Printer().Printing());
  Collect("imgprint-natural", 1, "size=64,32 px=8,8,ff0000 px=56,8,00ff00 px=8,24,0000ff px=56,24,ffff00");
  Collect("imgprint-placed", 1,
          "size=1000,800 from=imgprint-natural.pdf,100,50 px=100,100,ff0000 px=900,100,00ff00 "
          "px=100,700,0000ff px=900,700,ffff00");
}

TEST_F(PrintImage, DrawsIntoTheCallersJobAndRefusesOutsideOne) {
  ASSERT_FALSE(image_->P_Begin_End_Doc);  // as the copier sets it
  SetPicture(24, kQuadrants);
  EXPECT_THROW(image_->PrintImage(0, 0, 200, 100), gui::EPrinter);
  Title("imgprint-callerjob");
  gui::Printer().BeginDoc();
  image_->PrintImage(0, 0, 200, 100);
  gui::Printer().NewPage();
  image_->PrintImage(0, 0, 200, 100);
  EXPECT_TRUE(gui::Printer().Printing()) << "the caller's job goes on";
  gui::Printer().EndDoc();
  Collect("imgprint-callerjob", 2, "size=200,100 px=20,20,ff0000 px=180,80,ffff00");
}

// A plain metafile: a red rectangle on a blue ground.
std::string WriteMetafile() {
  ::CreateDirectoryA("image-out", nullptr);
  const std::string file = "image-out\\printed-source.wmf";
  HDC dc = ::CreateMetaFileA(file.c_str());
  ::SetWindowOrgEx(dc, 0, 0, nullptr);
  ::SetWindowExtEx(dc, 100, 100, nullptr);
  HBRUSH blue = ::CreateSolidBrush(RGB(0, 0, 255)), red = ::CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 100, 100}, inner{50, 0, 100, 100};
  ::FillRect(dc, &all, blue);
  ::FillRect(dc, &inner, red);
  ::DeleteMetaFile(::CloseMetaFile(dc));
  ::DeleteObject(blue);
  ::DeleteObject(red);
  return file;
}

TEST_F(PrintImage, IconsAndMetafilesAreStretchedAsGraphics) {
  image_->P_Begin_End_Doc = true;
  struct Case { std::string file, format, title; };
  const Case cases[] = {{Fixture("probe.ico"), "ICO", "imgprint-icon"},
                        {WriteMetafile(), "WMF", "imgprint-metafile"}};
  for (const Case& c : cases) {
    image_->SetImageName(c.file);
    ASSERT_EQ(image_->InfoFormat(), c.format);
    ASSERT_FALSE(image_->Picture().Empty()) << c.file;
    const int w = image_->Picture().Width(), h = image_->Picture().Height();
    const unsigned left = PixelAt(image_->Picture().Handle(), w / 10, h / 2);
    const unsigned right = PixelAt(image_->Picture().Handle(), w - 1 - w / 10, h / 2);
    Title(c.title);
    image_->PrintImage(100, 50, 1000, 800);
    char checks[160];
    std::snprintf(checks, sizeof checks, "size=1000,800 px=100,400,%06x px=900,400,%06x", left, right);
    Collect(c.title, 1, checks);
  }
}

TEST_F(PrintImage, AnnotationsArePrintedButThePictureStaysUnmarked) {
  image_->P_Begin_End_Doc = true;
  SetPicture(24, kQuadrants);
  SetMarked(1);
  Title("imgprint-annotated");
  image_->PrintImage(0, 0, 640, 320);
  EXPECT_NE(AnnoLog().find("HardDraw"), std::string::npos);
  EXPECT_EQ(PixelAt(image_->Picture().Handle(), 4, 4), 0xFF0000u);
  // The fake burns in a black block a quarter as wide and high as the
  // picture: the top-left of the red quadrant prints black, the rest red.
  Collect("imgprint-annotated", 1, "size=640,320 px=40,40,000000 px=280,120,ff0000 px=600,40,00ff00");
}

TEST_F(PrintImage, DeepPicturesKeepTheirColours) {
  // Colours far from any of the sixteen basic ones: a picture packed at
  // 4 bits per pixel would lose them.
  const unsigned deep[4] = {0x4080C0, 0x4080C0, 0xC08040, 0xC08040};
  image_->P_Begin_End_Doc = true;
  for (int bits : {16, 32}) {
    const std::string title = "imgprint-deep" + std::to_string(bits);
    SetPicture(bits, deep);
    Title(title);
    image_->PrintImage(0, 0, 400, 200);
    Collect(title, 1, "size=400,200 px=200,40,4080c0 px=200,160,c08040");
  }
}

TEST_F(PrintImage, WithoutAPrintablePictureNothingIsPrinted) {
  image_->P_Begin_End_Doc = true;
  image_->Picture().Clear();
  Title("imgprint-nothing");
  EXPECT_THROW(image_->PrintImage(0, 0, 100, 100), ErrorInvalid);
  EXPECT_FALSE(gui::Printer().Printing());
  // A picture only the codec library packs (a 24-bit one of few colours
  // the control packs itself).
  SetPicture(32, kQuadrants);
  SetLibraryName(Library::Codec, "imgfake_codec.dll");  // it cannot pack the picture
  EXPECT_THROW(image_->PrintImage(0, 0, 100, 100), ErrorInvalid);
  EXPECT_FALSE(gui::Printer().Printing());
  // Inside the caller's job a refused picture leaves the job to the caller.
  image_->P_Begin_End_Doc = false;
  gui::Printer().BeginDoc();
  EXPECT_THROW(image_->PrintImage(0, 0, 100, 100), ErrorInvalid);
  EXPECT_TRUE(gui::Printer().Printing());
  gui::Printer().Abort();
}

}  // namespace
}  // namespace image
