// TPMultiImage's display on a memory canvas: the plain, scaled, stretched
// and tiled ways, the background around the picture, the fit-to-window
// zoom and its undo, and that the view never reads past the bitmap.
#include <gtest/gtest.h>

#include "gui/graphics.h"
#include "image/multiimage.h"
#include "tests/image/image_test_support.h"

namespace image {
namespace {

using testing::MakeQuadrantBitmap;
using testing::PixelAt;
using testing::TImageHostForm;

constexpr unsigned kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0x000000;
constexpr unsigned kWhite = 0xFFFFFF, kUnpainted = 0xFF00FF;
constexpr unsigned kQuadrants[4] = {kRed, kGreen, kBlue, kBlack};  // TL, TR, BL, BR

class Display : public ::testing::Test {
 protected:
  void SetUp() override { testing::UseFakeLibraries(); }
  void TearDown() override {
    if (target_) ::DeleteObject(target_);
    gui::App().Reset();
    testing::UseRealLibraries();
  }
  // A control of width x height (white) holding a quadrant bitmap.
  TPMultiImage* Make(int width, int height, int bitmapWidth, int bitmapHeight) {
    form_ = gui::App().CreateFormFromText<TImageHostForm>(testing::HostFormText(true));
    auto* image = form_->Find<TPMultiImage>("PMultiImage1");
    image->SetBounds(0, 0, width, height);
    image->SetColor(gui::clWhite);
    image->Picture().SetHandle(MakeQuadrantBitmap(24, bitmapWidth, bitmapHeight, kQuadrants));
    return image;
  }
  // Paints the control onto a fresh magenta bitmap of its size.
  void PaintOf(TPMultiImage* image) {
    if (target_) ::DeleteObject(target_);
    HDC screen = ::GetDC(nullptr);
    target_ = ::CreateCompatibleBitmap(screen, image->Width(), image->Height());
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, target_);
    RECT all{0, 0, image->Width(), image->Height()};
    HBRUSH magenta = ::CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
    ::FillRect(dc, &all, magenta);
    ::DeleteObject(magenta);
    {
      gui::Canvas canvas(dc);
      image->Paint(canvas);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
  }
  unsigned At(int x, int y) const { return PixelAt(target_, x, y); }

  TImageHostForm* form_ = nullptr;
  HBITMAP target_ = nullptr;
};

struct Probe { int x, y; unsigned colour; };

TEST_F(Display, PlainWayPlacesThePictureAndFillsAroundIt) {
  struct Case { const char* name; bool center; Probe probes[4]; };
  const Case cases[] = {
      // 40 x 20 in 100 x 60: top left, or centred at (30, 20).
      {"top left", false, {{1, 1, kRed}, {38, 18, kBlack}, {45, 5, kWhite}, {5, 25, kWhite}}},
      {"centred", true, {{31, 21, kRed}, {68, 38, kBlack}, {29, 21, kWhite}, {99, 59, kWhite}}},
  };
  for (const Case& c : cases) {
    TPMultiImage* image = Make(100, 60, 40, 20);
    image->SetScrolling(false);
    image->SetCenter(c.center);
    PaintOf(image);
    for (const Probe& p : c.probes) EXPECT_EQ(At(p.x, p.y), p.colour) << c.name << " " << p.x << "," << p.y;
    gui::App().Reset();
  }
}

TEST_F(Display, ScaledWayZoomsFromTheScrollPositionAndNeverPastTheEnd) {
  TPMultiImage* image = Make(60, 60, 40, 40);
  image->SetShowScrollbars(false);
  image->ZoomFactor = 2.0;
  int area[4] = {};
  image->onPaintArea = [&](gui::Object*, int x, int y, int w, int h) {
    area[0] = x, area[1] = y, area[2] = w, area[3] = h;
  };
  // From (5, 0) at twice the size: the quadrants meet at (30, 40), not (40, 40).
  image->ScrollX = 5;
  PaintOf(image);
  EXPECT_EQ(image->ScrollX, 5);
  EXPECT_EQ(At(28, 5), kRed);
  EXPECT_EQ(At(32, 5), kGreen);
  EXPECT_EQ(At(28, 38), kRed);
  EXPECT_EQ(At(28, 42), kBlue);
  EXPECT_EQ(At(59, 59), kBlack);
  EXPECT_EQ(area[2], 60);
  EXPECT_EQ(area[3], 60);
  // A position past the last full screen is pulled back to it: the bottom
  // right corner shows the bitmap's last pixel, not unread memory.
  image->ScrollX = 500;
  image->ScrollY = 500;
  PaintOf(image);
  EXPECT_EQ(image->ScrollX, 10);
  EXPECT_EQ(image->ScrollY, 10);
  EXPECT_EQ(At(59, 59), kBlack);
  EXPECT_EQ(At(0, 0), kRed);  // source pixel (10, 10)
}

TEST_F(Display, ScaledWayCentresASmallPictureOnTheBackground) {
  TPMultiImage* image = Make(100, 100, 20, 20);
  image->SetCenter(true);
  image->ZoomFactor = 2.0;
  PaintOf(image);
  EXPECT_EQ(image->CenterOffsetX, 30);
  EXPECT_EQ(image->CenterOffsetY, 30);
  EXPECT_EQ(At(31, 31), kRed);
  EXPECT_EQ(At(68, 68), kBlack);
  for (const Probe& p : {Probe{29, 50, kWhite}, Probe{71, 50, kWhite}, Probe{50, 29, kWhite}, Probe{50, 71, kWhite},
                         Probe{0, 0, kWhite}, Probe{99, 99, kWhite}})
    EXPECT_EQ(At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(Display, StretchDrawsTheWholeBitmapOverTheControl) {
  TPMultiImage* image = Make(80, 20, 40, 40);
  image->SetStretch(true);
  PaintOf(image);
  EXPECT_EQ(At(10, 5), kRed);
  EXPECT_EQ(At(70, 5), kGreen);
  EXPECT_EQ(At(10, 15), kBlue);
  EXPECT_EQ(At(70, 15), kBlack);
}

TEST_F(Display, TilingRepeatsTheBitmapOverTheControl) {
  TPMultiImage* image = Make(25, 25, 10, 10);
  image->SetTileWindow(true);
  PaintOf(image);
  for (int y : {0, 10, 20})
    for (int x : {0, 10, 20}) {
      EXPECT_EQ(At(x + 1, y + 1), kRed) << x << "," << y;
      if (x + 7 < 25 && y + 7 < 25) {
        EXPECT_EQ(At(x + 7, y + 7), kBlack) << x << "," << y;
      }
    }
  EXPECT_EQ(At(24, 24), kRed);
}

TEST_F(Display, StretchRatioFitsAndGivesTheViewBackAndExcludesStretch) {
  TPMultiImage* image = Make(200, 200, 400, 300);
  image->ZoomFactor = 1.5;
  image->ScrollX = 7;
  image->ScrollY = 9;
  image->SetStretchRatio(true);
  EXPECT_DOUBLE_EQ(image->ZoomFactor, 0.5);
  EXPECT_EQ(image->ScrollX, 0);
  EXPECT_EQ(image->ScrollY, 0);
  PaintOf(image);
  EXPECT_EQ(At(5, 5), kRed);
  EXPECT_EQ(At(195, 145), kBlack);
  EXPECT_EQ(At(100, 160), kWhite);  // below the fitted picture
  // A new size fits again.
  image->SetBounds(0, 0, 100, 300);
  EXPECT_DOUBLE_EQ(image->ZoomFactor, 0.25);
  image->SetBounds(0, 0, 200, 200);

  image->SetStretchRatio(false);
  EXPECT_DOUBLE_EQ(image->ZoomFactor, 1.5);
  EXPECT_EQ(image->ScrollX, 7);
  EXPECT_EQ(image->ScrollY, 9);

  image->SetStretchRatio(true);
  image->SetStretch(true);
  EXPECT_FALSE(image->StretchRatio());
  EXPECT_DOUBLE_EQ(image->ZoomFactor, 1.5);
  image->SetStretchRatio(true);
  EXPECT_FALSE(image->Stretch());
}

TEST_F(Display, HidingTheBarsAtTheFarEdgeLeavesNoEmptyStrip) {
  TPMultiImage* image = Make(200, 200, 400, 300);
  image->ScrollX = 212;  // as far as the bars of 12 go
  image->ScrollY = 112;
  image->SetShowScrollbars(false);
  EXPECT_FALSE(image->ShowScrollbars());
  EXPECT_EQ(image->ScrollX, 199);
  EXPECT_EQ(image->ScrollY, 99);
  PaintOf(image);
  EXPECT_EQ(At(199, 199), kBlack);  // the picture reaches the corner
}

TEST_F(Display, APictureSetByHandleKeepsTheZoom) {
  TPMultiImage* image = Make(100, 100, 40, 40);
  image->ZoomFactor = 3.0;
  image->ScrollX = 4;
  image->Picture().SetHandle(MakeQuadrantBitmap(24, 50, 50, kQuadrants));
  EXPECT_DOUBLE_EQ(image->ZoomFactor, 3.0);
  EXPECT_EQ(image->ScrollX, 4);
}

TEST_F(Display, AnEmptyControlIsFilledWithItsColour) {
  TPMultiImage* image = Make(30, 30, 10, 10);
  image->Picture().SetHandle(nullptr);
  PaintOf(image);
  EXPECT_EQ(At(0, 0), kWhite);
  EXPECT_EQ(At(29, 29), kWhite);
}

}  // namespace
}  // namespace image
