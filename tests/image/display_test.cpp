// TPMultiImage's display on a memory canvas: the plain, scaled, stretched
// and tiled ways, the background around the picture, the fit-to-window
// zoom and its undo, that the view never reads past the bitmap, icons and
// metafiles as graphics, the text overlay with its rotated text, and the
// annotation library's drawing call.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "gui/graphics.h"
#include "image/multiimage.h"
#include "image/rotatedtext.h"
#include "tests/image/image_test_support.h"
#include "win/handles.h"

namespace image {
namespace {

using namespace testing::colours;
using testing::AnnoLog;
using testing::MakeQuadrantBitmap;
using testing::PixelAt;
using testing::TImageHostForm;

constexpr unsigned kUnpainted = 0xFF00FF;

class Display : public testing::HostFormTest {
 protected:
  void TearDown() override {
    if (target_) ::DeleteObject(target_);
    HostFormTest::TearDown();
  }
  // A control of width x height (white) holding a quadrant bitmap.
  TPMultiImage* Make(int width, int height, int bitmapWidth, int bitmapHeight) {
    TPMultiImage* image = MakeHost(width, height);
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


// The bounding box of the pixels of one colour in a bitmap (left, top,
// right, bottom inclusive; left > right when there are none).
struct Box { int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; int count = 0; };
Box BoxOf(HBITMAP bmp, unsigned colour) {
  const testing::Pixels pixels = testing::PixelsOf(bmp);
  Box b;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      if (pixels.At(x, y) == colour) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
  return b;
}

// A white bitmap of width x height after draw ran on a memory DC holding it.
gui::BitmapHandle DrawnOnWhite(int width, int height, const std::function<void(HDC)>& draw) {
  HDC screen = ::GetDC(nullptr);
  gui::BitmapHandle bmp(::CreateCompatibleBitmap(screen, width, height));
  ::ReleaseDC(nullptr, screen);
  win::BitmapDc dc(nullptr, bmp.Get());
  RECT all{0, 0, width, height};
  ::FillRect(dc.Get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  draw(dc.Get());
  return bmp;
}

TEST_F(Display, RotatedTextTurnsAndCastsItsShadowTwoPixelsDownRight) {
  struct Case { const char* name; int angle; bool shadow; };
  for (const Case& c : {Case{"level", 0, true}, Case{"upward", 90, true}, Case{"no shadow", 0, false}}) {
    gui::Font font;
    font.name = "Tahoma";
    font.height = -24;
    font.style.bold = true;
    font.color = gui::clBlack;
    const gui::BitmapHandle bmp = DrawnOnWhite(200, 200, [&](HDC dc) {
      image::DrawRotatedText(100, 100, c.angle, &font, dc, c.shadow, true, gui::clRed, "HHHH");
    });
    const Box text = BoxOf(bmp.Get(), kBlack), shadow = BoxOf(bmp.Get(), kRed);
    ASSERT_GT(text.count, 20) << c.name;
    if (c.angle == 0) {
      EXPECT_GE(text.left, 100) << c.name;  // to the right of and below the point
      EXPECT_GE(text.top, 100) << c.name;
      EXPECT_GT(text.right - text.left, text.bottom - text.top) << c.name;
    } else {
      EXPECT_LT(text.bottom, 101) << c.name;  // above the point, running upward
      EXPECT_GE(text.left, 99) << c.name;
      EXPECT_GT(text.bottom - text.top, text.right - text.left) << c.name;
    }
    if (c.shadow) {
      // The shadow shows where the text does not cover it: its far edges
      // lie 2 pixels right and 2 below the text's.
      ASSERT_GT(shadow.count, 0) << c.name;
      EXPECT_EQ(shadow.right, text.right + 2) << c.name;
      EXPECT_EQ(shadow.bottom, text.bottom + 2) << c.name;
    } else {
      EXPECT_EQ(shadow.count, 0) << c.name;
    }
  }
}

TEST_F(Display, RotatedTextWithoutAFontOrADcDrawsNothing) {
  gui::Font font;
  font.color = gui::clBlack;
  const gui::BitmapHandle bmp = DrawnOnWhite(50, 50, [&](HDC dc) {
    image::DrawRotatedText(5, 5, 0, nullptr, dc, true, false, gui::clRed, "HHHH");
    image::DrawRotatedText(5, 5, 0, &font, nullptr, true, false, gui::clRed, "HHHH");
  });
  EXPECT_EQ(BoxOf(bmp.Get(), kWhite).count, 50 * 50);
}

TEST_F(Display, RotatedTextFontCarriesTheAngleStyleAndACutFaceName) {
  gui::Font font;
  font.name = std::string(40, 'F');
  font.height = -17;
  font.style.italic = true;
  font.style.strikeOut = true;
  HDC screen = ::GetDC(nullptr);
  const LOGFONTW lf = image::RotatedTextFont(90, font, screen);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(lf.lfHeight, -17);
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfOrientation, 900);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 0);
  EXPECT_EQ(lf.lfStrikeOut, 1);
  EXPECT_EQ(std::wstring(lf.lfFaceName), std::wstring(31, L'F'));  // 31 and the terminator
}

TEST_F(Display, RotatedTextFontKeepsItsHeightAndTurnWithinBounds) {
  // The overlay's font comes from the same bounded builder as the message
  // fonts: a huge Font.Height or size never reaches the font call, and a
  // huge angle gives the same turn within one revolution.
  struct Case { const char* name; int height, size, angle; LONG wantHeight, wantEscapement; };
  const Case cases[] = {
      {"tall", -100000, 8, 0, -kMaxMessageFontHeight, 0},
      {"tall cell", 100000, 8, 0, kMaxMessageFontHeight, 0},
      {"huge size", 0, 2147483647, 0, -kMaxMessageFontHeight, 0},
      {"turned", -17, 8, 90, -17, 900},
      {"turned past a revolution", -17, 8, 450, -17, 900},
      {"turned backwards", -17, 8, -45, -17, -450},
      {"turned without end", -17, 8, 2147483647, -17, LONG(2147483647LL * 10 % 3600)},
  };
  HDC screen = ::GetDC(nullptr);
  for (const Case& c : cases) {
    gui::Font font;
    font.name = "Tahoma";
    font.height = c.height;
    font.size = c.size;
    const LOGFONTW lf = image::RotatedTextFont(c.angle, font, screen);
    EXPECT_EQ(lf.lfHeight, c.wantHeight) << c.name;
    EXPECT_EQ(lf.lfEscapement, c.wantEscapement) << c.name;
    EXPECT_EQ(lf.lfOrientation, c.wantEscapement) << c.name;
  }
  ::ReleaseDC(nullptr, screen);
}

TEST_F(Display, OverlayTextIsDrawnOnAPictureAndOnAnEmptyControl) {
  // Opaque text: its background is the base colour over a picture and
  // the control's colour when there is none.
  struct Case { const char* name; bool picture; unsigned background; };
  const unsigned btnFace = gui::ColorToRGB(gui::clBtnFace);
  const unsigned btnFaceRgb = ((btnFace & 0xFF) << 16) | (btnFace & 0xFF00) | ((btnFace >> 16) & 0xFF);
  for (const Case& c : {Case{"picture", true, btnFaceRgb}, Case{"empty", false, kWhite}}) {
    TPMultiImage* image = Make(120, 120, 120, 120);
    image->Picture().SetHandle(c.picture ? MakeQuadrantBitmap(24, 120, 120, {kGreen, kGreen, kGreen, kGreen})
                                         : nullptr);
    gui::Font font;
    font.name = "Tahoma";
    font.height = -20;
    font.color = gui::clRed;
    image->SetFont(font);
    image->SetOverlayText("HH");
    image->SetTextLeft(10);
    image->SetTextTop(30);
    image->SetTextTransParent(false);
    PaintOf(image);
    const Box text = BoxOf(target_, kRed);
    ASSERT_GT(text.count, 10) << c.name;
    EXPECT_GE(text.left, 10) << c.name;
    EXPECT_GE(text.top, 30) << c.name;
    // Between the letters: the text's background, not the picture.
    int background = 0;
    for (int y = text.top; y <= text.bottom; ++y)
      for (int x = text.left; x <= text.right; ++x) background += At(x, y) == c.background;
    EXPECT_GT(background, 0) << c.name;
    EXPECT_EQ(At(5, 5), c.picture ? kGreen : kWhite) << c.name;
    gui::App().Reset();
  }
}

TEST_F(Display, IconsAndMetafilesAreDrawnAsGraphicsAtTheirPlace) {
  // A 16 x 16 red icon and a metafile of a blue square, stretched over a
  // 64 x 64 control: the graphic itself is scaled, not its small rendering.
  HBITMAP colour = MakeQuadrantBitmap(24, 16, 16, {kRed, kRed, kRed, kRed});
  HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, nullptr);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, mask);
  RECT all{0, 0, 16, 16};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));  // opaque
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ICONINFO ii{TRUE, 0, 0, mask, colour};
  HICON icon = ::CreateIconIndirect(&ii);
  ::DeleteObject(mask);
  ASSERT_NE(icon, nullptr);

  HENHMETAFILE emf = testing::BlueSquareMetafile(100, 100);
  ASSERT_NE(emf, nullptr);

  TPMultiImage* image = Make(64, 64, 10, 10);
  int area[4] = {};
  image->onPaintArea = [&](gui::Object*, int x, int y, int xx, int yy) { area[0] = x, area[1] = y, area[2] = xx, area[3] = yy; };
  image->Picture().SetIcon(colour, icon);
  EXPECT_EQ(image->Picture().Kind(), GraphicKind::Icon);
  image->SetStretch(true);
  PaintOf(image);
  EXPECT_EQ(At(60, 60), kRed);
  EXPECT_EQ(area[2], 64);  // right and bottom of the drawn rectangle
  image->SetStretch(false);
  image->SetCenter(true);
  PaintOf(image);
  EXPECT_EQ(At(32, 32), kRed);
  EXPECT_EQ(At(5, 5), kWhite);  // around it the control's colour
  EXPECT_EQ(area[0], 24);
  EXPECT_EQ(area[2], 40);

  image->Picture().SetMetafile(MakeQuadrantBitmap(24, 10, 10, {kWhite, kWhite, kWhite, kWhite}), emf);
  EXPECT_EQ(image->Picture().Kind(), GraphicKind::Metafile);
  image->SetCenter(false);
  image->SetStretch(true);
  PaintOf(image);
  EXPECT_EQ(At(60, 60), kBlue);
  // Hiding the bars while a metafile shows changes nothing.
  image->SetShowScrollbars(false);
  EXPECT_TRUE(image->ShowScrollbars());
  // A bitmap set by handle is a bitmap again.
  image->Picture().SetHandle(MakeQuadrantBitmap(24, 10, 10, kQuadrants));
  EXPECT_EQ(image->Picture().Kind(), GraphicKind::Bitmap);
}

TEST_F(Display, PaintCallsTheAnnotationLibraryWithTheStripItUsed) {
  TPMultiImage* image = Make(200, 200, 400, 300);
  image->ScrollX = 30;
  image->ScrollY = 20;
  image->AnnoDrawParam = 0;
  AnnoLog(image);
  PaintOf(image);
  EXPECT_NE(AnnoLog(image).find("Draw 1 30 20 0 0 12 0;"), std::string::npos);
  // Fitted: no bars, so no strip; centred offsets go along.
  image->SetCenter(true);
  image->SetStretchRatio(true);
  PaintOf(image);
  EXPECT_NE(AnnoLog(image).find("Draw 0.5 0 0 0 25 0 0;"), std::string::npos);
  // The plain way draws no annotations.
  image->SetStretchRatio(false);
  image->SetScrolling(false);
  PaintOf(image);
  EXPECT_EQ(AnnoLog(image).find("Draw"), std::string::npos);
}

TEST_F(Display, APictureThatFitsKeepsTheScrollPosition) {
  TPMultiImage* image = Make(200, 200, 100, 100);
  image->ScrollX = 7;
  image->ScrollY = 9;
  PaintOf(image);
  EXPECT_EQ(image->ScrollX, 7);
  EXPECT_EQ(image->ScrollY, 9);
  EXPECT_EQ(At(1, 1), kRed);  // still drawn from its first pixel
}

TEST_F(Display, AZoomTooLargeForOnePixelShowsTheBackground) {
  TPMultiImage* image = Make(60, 60, 40, 40);
  image->SetShowScrollbars(false);
  image->ZoomFactor = 1000.0;  // 60 screen pixels are less than one picture pixel
  PaintOf(image);
  for (const Probe& p : {Probe{0, 0, kWhite}, Probe{30, 30, kWhite}, Probe{59, 59, kWhite}})
    EXPECT_EQ(At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(Display, WiderThanTheControlScrollsToTheRowsUnderTheBar) {
  // 400 x 195 in 200 x 200 with bars of 12: wider only, but its last rows
  // would lie under the horizontal bar. The vertical bar reaches them.
  TPMultiImage* image = Make(200, 200, 400, 195);
  HBITMAP bmp = MakeQuadrantBitmap(24, 400, 195, kQuadrants);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  RECT lastRow{0, 194, 400, 195};
  HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  ::FillRect(dc, &lastRow, white);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  image->Picture().SetHandle(bmp);
  image->SetColor(gui::clFuchsia);
  // Nothing of the picture goes under the bar (in the window the bar
  // would hide it): those rows are reached by scrolling.
  auto underTheBar = [this](const char* when) {
    for (int y = 188; y < 200; ++y) EXPECT_EQ(At(5, y), kUnpainted) << when << " row " << y;
  };
  PaintOf(image);
  EXPECT_EQ(image->VertBar().Max(), 7);
  EXPECT_EQ(At(5, 187), kBlue);  // the row above the bar: picture row 187
  underTheBar("at the top");
  int position = 7;
  image->VertBar().onScroll(&image->VertBar(), gui::ScrollCode::Bottom, position);
  PaintOf(image);
  EXPECT_EQ(image->ScrollY, 7);
  EXPECT_EQ(At(5, 187), kWhite);  // the last row, right above the bar
  EXPECT_EQ(At(5, 180), kBlue);   // picture row 187
  underTheBar("at the bottom");
}

}  // namespace
}  // namespace image
