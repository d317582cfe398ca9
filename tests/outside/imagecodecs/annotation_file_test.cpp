// The ".ant" annotation file: every shape survives a round trip, saving a
// page keeps the others, and damaged files are refused without harm.
#include "outside/imagecodecs/annotation_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace imagelib {
namespace {

// Builds one annotation of each of the eleven shapes, so a comparison after a round trip covers
// every kind. The Line reaches 1000000 and -1000000, so large and negative coordinates must
// survive. The Label text holds a quote and a backslash, and the Notes text holds a newline, so
// the text form has to carry all three through its escapes.
AnnotationPage EveryShape() {
  return {
      {Shape::Rectangle, 0xFF0000, 2, {{10, 10}, {50, 40}}, ""},
      {Shape::Ellipse, 0x00FF00, 1, {{-5, 0}, {5, 9}}, ""},
      {Shape::Hilite, 0xFFFF00, 0, {{0, 0}, {100, 20}}, ""},
      {Shape::Line, 0x0000FF, 3, {{0, 0}, {1000000, -1000000}}, ""},
      {Shape::Pointer, 0x123456, 1, {{1, 2}, {3, 4}}, ""},
      {Shape::Polyline, 0xABCDEF, 1, {{0, 0}, {10, 10}, {20, 0}}, ""},
      {Shape::Freehand, 0x000000, 2, {{0, 0}, {1, 1}}, ""},
      {Shape::Polygon, 0x00FFFF, 1, {{0, 0}, {9, 0}, {9, 9}, {0, 9}}, ""},
      {Shape::Label, 0x000000, 16, {{12, 30}}, "Checked \"twice\" \\ ok"},
      {Shape::Notes, 0x202020, 12, {{0, 0}}, "two\nlines"},
      {Shape::Stamp, 0xFF0000, 24, {{5, 5}}, ""},
  };
}

TEST(AnnotationFile, EveryShapeSurvivesARoundTrip) {
  // Two pages whose numbers have a gap, 0 and 7, with page 7 holding only the Line. The map coming
  // back equal shows that page numbers are kept as written and that each page keeps its own
  // shapes.
  std::map<int32_t, AnnotationPage> pages{{0, EveryShape()}, {7, {EveryShape()[3]}}};
  std::map<int32_t, AnnotationPage> back;
  // ParsePages fills `back` through its second argument; ASSERT stops the test here so the
  // comparison never runs on a half-filled map.
  ASSERT_EQ(ParsePages(SerializePages(pages), back), Ok);
  EXPECT_EQ(back, pages);
  AnnotationPage one;
  // The single-page pair is checked on its own, on the same shapes, apart from the pages form.
  ASSERT_EQ(ParsePage(SerializePage(EveryShape()), one), Ok);
  EXPECT_EQ(one, EveryShape());
}

// The writer leaves carriage returns out of texts; the reader does too, so
// a text read from a file is written back as it was read (saving one page
// rewrites the others from what was read).
TEST(AnnotationFile, ACarriageReturnInATextIsLeftOutOnReadingAsOnWriting) {
  // The quoted label text holds raw carriage returns after "a" and before the closing quote. It
  // also holds a backslash followed by n, which is an escape and not a line break.
  const std::string file = "TREVALEX-ANNOTATIONS 1\n[page 0]\nlabel #000000 9 0 0 \"a\rb\\nc\r\"\n";
  std::map<int32_t, AnnotationPage> pages;
  ASSERT_EQ(ParsePages(file, pages), Ok);
  ASSERT_EQ(pages[0].size(), 1u);
  // Traced: a, CR dropped, b, backslash-n becomes one newline, c, CR dropped: "ab\nc".
  EXPECT_EQ(pages[0][0].text, "ab\nc");
  std::map<int32_t, AnnotationPage> again;
  // A second write and read must give the same map, so a text that came from disk stays the same
  // through later saves of other pages.
  ASSERT_EQ(ParsePages(SerializePages(pages), again), Ok);
  EXPECT_EQ(again, pages);
}

TEST(AnnotationFile, SavingAPageKeepsTheOthers) {
  // mkstemp replaces the XXXXXX in place with a unique name and creates the file. The file is
  // closed and removed at once, so the test starts with a free path and no file.
  char name[] = "/tmp/anno-XXXXXX";
  close(mkstemp(name));
  std::remove(name);
  const std::string path = name;
  AnnotationPage p;
  // A missing file is no error: Ok, with an empty page.
  ASSERT_EQ(LoadAnnotationPage(path, 1, p), Ok);  // no file: nothing
  EXPECT_TRUE(p.empty());
  const AnnotationPage all = EveryShape();
  // Page 1, then page 4, then page 1 again with two other shapes. Each save rewrites the file, and
  // the third save must replace page 1 while page 4 stays.
  ASSERT_EQ(SaveAnnotationPage(path, 1, all), Ok);
  ASSERT_EQ(SaveAnnotationPage(path, 4, {all[0]}), Ok);
  ASSERT_EQ(SaveAnnotationPage(path, 1, {all[8], all[2]}), Ok);  // replaces page 1 only
  ASSERT_EQ(LoadAnnotationPage(path, 4, p), Ok);
  EXPECT_EQ(p, AnnotationPage{all[0]});
  ASSERT_EQ(LoadAnnotationPage(path, 1, p), Ok);
  EXPECT_EQ(p, (AnnotationPage{all[8], all[2]}));
  // Page 2 was never saved: Ok and empty, as for a missing file.
  ASSERT_EQ(LoadAnnotationPage(path, 2, p), Ok);
  EXPECT_TRUE(p.empty());
  // A damaged file is neither read nor overwritten.
  { std::ofstream(path, std::ios::app) << "circle #FF0000 1 0 0 1 1\n"; }
  std::ifstream in(path);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  // Before this call p held page 1's two shapes; the refused load must also leave it empty.
  EXPECT_EQ(LoadAnnotationPage(path, 1, p), ErrCorrupt);
  EXPECT_TRUE(p.empty());
  // Saving any page rewrites the whole file, so on a file that cannot be parsed the save is
  // refused before anything is written.
  EXPECT_EQ(SaveAnnotationPage(path, 2, all), ErrCorrupt);
  std::ifstream again(path);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
  std::remove(name);
}

TEST(AnnotationFile, DamagedTextIsRefused) {
  // The header line alone; most cases add a page line and one shape line after it.
  const std::string h = "TREVALEX-ANNOTATIONS 1\n";
  // In a shape line the colour and width come first and the numbers after them pair up as points.
  // "odd coordinates" leaves 0 0 1 as three numbers. "rectangle of three" gives a rectangle three
  // points, and "polyline of one" gives a polyline a single point. Too many points is ErrTooLarge,
  // not ErrCorrupt. The last case shows that lines starting with ';' and CRLF endings are
  // accepted.
  struct { const char* name; std::string text; Result want; } cases[] = {
      {"empty", "", ErrCorrupt},
      {"no header", "[page 0]\n", ErrCorrupt},
      {"shape before page", h + "line #000000 1 0 0 1 1\n", ErrCorrupt},
      {"unknown shape", h + "[page 0]\ncircle #000000 1 0 0 1 1\n", ErrCorrupt},
      {"bad colour", h + "[page 0]\nline #00000G 1 0 0 1 1\n", ErrCorrupt},
      {"short colour", h + "[page 0]\nline #0000 1 0 0 1 1\n", ErrCorrupt},
      {"odd coordinates", h + "[page 0]\nline #000000 1 0 0 1\n", ErrCorrupt},
      {"too far", h + "[page 0]\nline #000000 1 0 0 1 99999999999\n", ErrCorrupt},
      {"rectangle of three", h + "[page 0]\nrectangle #000000 1 0 0 1 1 2 2\n", ErrCorrupt},
      {"polyline of one", h + "[page 0]\npolyline #000000 1 0 0\n", ErrCorrupt},
      {"unclosed text", h + "[page 0]\nlabel #000000 9 0 0 \"abc\n", ErrCorrupt},
      {"bad escape", h + "[page 0]\nlabel #000000 9 0 0 \"a\\qb\"\n", ErrCorrupt},
      {"text then junk", h + "[page 0]\nlabel #000000 9 0 0 \"a\" x\n", ErrCorrupt},
      {"bad page", h + "[page -1]\n", ErrCorrupt},
      {"page unclosed", h + "[page 1\n", ErrCorrupt},
      {"huge text", h + "[page 0]\nlabel #000000 9 0 0 \"" + std::string(5000, 'a') + "\"\n", ErrCorrupt},
      {"too many points", h + "[page 0]\npolyline #000000 1" + [] { std::string s; for (int i = 0; i < 10001; ++i) s += " 1 1"; return s; }() + "\n", ErrTooLarge},
      {"comments and CRLF", h + "; made by hand\r\n[page 2]\r\nline #000000 1 0 0 1 1\r\n", Ok},
  };
  // Each case parses into a fresh map; the name goes with any failure so the failing text is
  // known.
  for (const auto& c : cases) {
    std::map<int32_t, AnnotationPage> pages;
    EXPECT_EQ(ParsePages(c.text, pages), c.want) << c.name;
  }
}

}  // namespace
}  // namespace imagelib
