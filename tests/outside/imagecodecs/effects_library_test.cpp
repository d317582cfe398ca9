// I3SPEC32.DLL through its exports: every transition leaves the DC holding
// exactly the bitmap at (0, 0) and nothing beside it, whatever the depth,
// size and thickness; a DC or bitmap that is none is refused untouched; a
// step that cannot be drawn fails the transition. Its player: an exception
// on the way leaves no DC behind and the bitmap free; the waits of a
// large picture add up to about a second.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "outside/imagecodecs/transition_player.h"
#include "tests/outside/imagecodecs/library_helpers.h"

namespace imagelib {
namespace {

using testing::Colour;
using testing::Library;
using testing::MakeBitmap;
using testing::Pixels;

constexpr Colour kMagenta{0xFF, 0x00, 0xFF};

std::vector<Colour> Palette(int n) {
  std::vector<Colour> table;
  for (int i = 0; i < n; ++i) table.push_back({uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5)});
  return table;
}

// A memory DC holding a magenta 24-bit target of width x height.
struct Target {
  Target(int width, int height) : dc(CreateCompatibleDC(nullptr)) {
    const std::vector<Colour> table = {kMagenta};
    bitmap = MakeBitmap(width, height, 24, table, [](int, int) { return 0; });
    old = SelectObject(dc, bitmap);
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  std::vector<Colour> Read() {
    SelectObject(dc, old);
    std::vector<Colour> p = Pixels(bitmap);
    SelectObject(dc, bitmap);
    return p;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

struct Entries {
  explicit Entries(const Library& lib)
      : horizontal(lib.Entry<FXSkipProc>("FXSkipHorizontal")),
        vertical(lib.Entry<FXSkipProc>("FXSkipVertical")),
        diagonals(lib.Entry<FXSkipProc>("FXSkipDiagonals")),
        squares(lib.Entry<FXSkipProc>("FXSkipDiagonalSquares")),
        rectangles(lib.Entry<FXRectanglesProc>("FXSkipRectangles")) {}
  FXSkipProc horizontal, vertical, diagonals, squares;
  FXRectanglesProc rectangles;
  // The entry by number (0..4), as one call with thickness and delay.
  int32_t Call(int which, HDC dc, HBITMAP bmp, int32_t thick, int32_t delay) const {
    switch (which) {
      case 0: return horizontal(dc, bmp, thick, delay);
      case 1: return vertical(dc, bmp, thick, delay);
      case 2: return diagonals(dc, bmp, thick, delay);
      case 3: return squares(dc, bmp, thick, delay);
      default: return rectangles(dc, bmp, delay);
    }
  }
};
constexpr TransitionPattern kPatterns[] = {TransitionPattern::Horizontal, TransitionPattern::Vertical,
                                           TransitionPattern::Diagonals, TransitionPattern::DiagonalSquares,
                                           TransitionPattern::Rectangles};
const char* const kNames[] = {"FXSkipHorizontal", "FXSkipVertical", "FXSkipDiagonals", "FXSkipDiagonalSquares",
                              "FXSkipRectangles"};

TEST(Effects, EveryTransitionLeavesTheDcEqualToTheBitmap) {
  Library lib("I3SPEC32.DLL");
  ASSERT_NE(lib.module(), nullptr);
  Entries fx(lib);
  for (const char* name : kNames) ASSERT_NE(GetProcAddress(lib.module(), name), nullptr) << name;

  struct Source {
    int width, height, bits;
  };
  const Source sources[] = {{37, 23, 24}, {16, 40, 8}, {45, 29, 4}, {1, 1, 24}, {50, 30, 1}};
  const int thicknesses[] = {0, 3, 64};
  for (const Source& s : sources) {
    const int colours = s.bits >= 8 ? 64 : 1 << s.bits;
    const std::vector<Colour> table = Palette(colours);
    HBITMAP bmp = MakeBitmap(s.width, s.height, s.bits, table,
                             [&](int x, int y) { return (x * 7 + y * 13) % colours; });
    const std::vector<Colour> want = Pixels(bmp);
    for (int which = 0; which < 5; ++which)
      for (int thick : thicknesses) {
        const std::string what = std::string(kNames[which]) + " " + std::to_string(s.width) + "x" +
                                 std::to_string(s.height) + "x" + std::to_string(s.bits) + " thickness " +
                                 std::to_string(thick);
        Target target(50, 30);
        EXPECT_EQ(fx.Call(which, target.dc, bmp, thick, 0), 1) << what;
        const std::vector<Colour> got = target.Read();
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 50; ++x) {
            const bool inside = x < s.width && y < s.height;
            const Colour expect = inside ? want[size_t(y) * s.width + size_t(x)] : kMagenta;
            wrong += !(got[size_t(y) * 50 + size_t(x)] == expect);
          }
        EXPECT_EQ(wrong, 0) << what;
        if (which == 4) break;  // no thickness
      }
    DeleteObject(bmp);
  }
}

TEST(Effects, ADcOrBitmapThatIsNoneIsRefusedAndNothingDrawn) {
  Library lib("I3SPEC32.DLL");
  Entries fx(lib);
  const std::vector<Colour> table = Palette(4);
  HBITMAP bmp = MakeBitmap(8, 8, 24, table, [](int x, int) { return x % 4; });
  HBITMAP gone = MakeBitmap(8, 8, 24, table, [](int, int) { return 1; });
  DeleteObject(gone);
  // A bitmap another DC holds cannot be drawn from.
  HBITMAP held = MakeBitmap(8, 8, 24, table, [](int, int) { return 2; });
  HDC holder = CreateCompatibleDC(nullptr);
  HGDIOBJ holderOld = SelectObject(holder, held);
  Target target(8, 8);
  struct Case {
    const char* name;
    HDC dc;
    HBITMAP bitmap;
  };
  const Case cases[] = {
      {"no DC", nullptr, bmp},
      {"a bitmap for the DC", reinterpret_cast<HDC>(bmp), bmp},
      {"no bitmap", target.dc, nullptr},
      {"a deleted bitmap", target.dc, gone},
      {"a DC for the bitmap", target.dc, reinterpret_cast<HBITMAP>(holder)},
      {"a bitmap selected elsewhere", target.dc, held},
  };
  for (const Case& c : cases)
    for (int which = 0; which < 5; ++which) {
      EXPECT_EQ(fx.Call(which, c.dc, c.bitmap, 4, 0), 0) << c.name << " " << kNames[which];
      for (const Colour& p : target.Read()) ASSERT_TRUE(p == kMagenta) << c.name << " " << kNames[which];
    }
  SelectObject(holder, holderOld);
  DeleteDC(holder);
  DeleteObject(held);
  DeleteObject(bmp);
}

// Takes the process's GDI handles until no more can be made, then gives
// `spare` of them back; returns the rest when it goes. Size() is how many
// it holds.
class GdiHandlesTaken {
 public:
  explicit GdiHandlesTaken(size_t spare) {
    while (held_.size() < 1000000) {
      HRGN r = CreateRectRgn(0, 0, 1, 1);
      if (!r) break;
      held_.push_back(r);
    }
    for (size_t i = 0; i < spare && !held_.empty(); ++i) {
      DeleteObject(held_.back());
      held_.pop_back();
    }
  }
  ~GdiHandlesTaken() {
    for (HRGN r : held_) DeleteObject(r);
  }
  size_t Size() const { return held_.size(); }

 private:
  std::vector<HRGN> held_;
};

// How many GDI handles the process could still make.
size_t FreeGdiHandles() { return GdiHandlesTaken(0).Size(); }

TEST(Effects, AStepThatCannotBeDrawnFailsTheTransition) {
  Library lib("I3SPEC32.DLL");
  Entries fx(lib);
  const std::vector<Colour> table = Palette(8);
  HBITMAP bmp = MakeBitmap(40, 40, 24, table, [](int x, int y) { return (x + y) % 8; });
  // These draw steps of several rectangles, through a clip region; with
  // one handle left the DC can be made but no region.
  for (int which : {2, 3, 4}) {
    Target target(40, 40);
    int32_t result;
    {
      GdiHandlesTaken taken(1);
      ASSERT_GT(taken.Size(), 0u);
      result = fx.Call(which, target.dc, bmp, 4, 0);
    }
    EXPECT_EQ(result, 0) << kNames[which];
    // With handles to spare it draws.
    EXPECT_EQ(fx.Call(which, target.dc, bmp, 4, 0), 1) << kNames[which];
  }
  DeleteObject(bmp);
}

TEST(Effects, AnExceptionDuringATransitionFreesItsDcAndLeavesTheBitmapFree) {
  const std::vector<Colour> table = Palette(4);
  HBITMAP bmp = MakeBitmap(30, 20, 24, table, [](int x, int) { return x % 4; });
  for (TransitionPattern p : kPatterns) {
    Target target(30, 20);
    const size_t before = FreeGdiHandles();
    int waits = 0;
    const int32_t result = PlayTransition(p, target.dc, bmp, 2, 5, [&waits](int32_t) {
      ++waits;
      throw std::runtime_error("out of something");
    });
    EXPECT_EQ(result, 0) << int(p);
    EXPECT_EQ(waits, 1) << int(p);
    EXPECT_EQ(FreeGdiHandles(), before) << int(p) << ": a GDI object was left behind";
    // The bitmap can be selected again: no DC holds it.
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_NE(old, nullptr) << int(p);
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(bmp);
}

TEST(Effects, TheWaitsOfALargeTransitionAddUpToAboutASecond) {
  const std::vector<Colour> table = Palette(4);
  HBITMAP bmp = MakeBitmap(800, 600, 24, table, [](int x, int y) { return (x / 7 + y / 5) % 4; });
  const std::vector<Colour> want = Pixels(bmp);
  struct Case {
    int32_t thickness, delay;
  };
  for (TransitionPattern p : kPatterns)
    for (Case c : {Case{4, 25}, Case{1, 25}, Case{INT_MAX, 25}, Case{4, 0}, Case{4, 2000}}) {
      const std::string what = std::to_string(int(p)) + " thickness " + std::to_string(c.thickness) + " delay " +
                               std::to_string(c.delay);
      Target target(800, 600);
      int steps = 1;
      int64_t waited = 0;
      EXPECT_EQ(PlayTransition(p, target.dc, bmp, c.thickness, c.delay,
                               [&](int32_t ms) {
                                 ++steps;
                                 waited += ms;
                               }),
                1)
          << what;
      EXPECT_LE(steps, kMaxTransitionSteps) << what;
      EXPECT_LE(waited, kMaxTransitionWaitMs) << what;
      EXPECT_GE(waited, int64_t(steps - 1) * c.delay) << what;
      EXPECT_TRUE(target.Read() == want) << what;
    }
  DeleteObject(bmp);
}

}  // namespace
}  // namespace imagelib
