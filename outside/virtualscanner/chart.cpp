/*
 * Gives the test chart's colour at any point on the glass, in inches from the top-left corner. At
 * tests a fixed series of regions in order and returns the colour of the first that holds the
 * point, and white elsewhere. Text comes from a 5x7 dot font at 0.05 inch per dot, with each
 * character taking a 6-dot cell so that one blank column separates characters. The page number
 * line is built once, at construction.
 */
#include "outside/virtualscanner/chart.h"

#include <cmath>

namespace vscan {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

struct Glyph {
  char c;
  const char* rows[7];
};

// 5x7 dot glyphs of the characters the chart writes.
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
};

// A glyph is 0.25 inch wide and 0.35 inch tall, and characters start 0.3 inch apart.
constexpr double kDot = 0.05;       // inches per font dot
constexpr double kTextLeft = 1.0;

bool Inside(double x, double y, double l, double t, double r, double b) {
  return x >= l && x < r && y >= t && y < b;
}

// A text line starting at kTextLeft, top at top.
bool TextDot(const std::string& text, double x, double y, double top) {
  // Returning here keeps negative offsets out of the int casts, where truncation toward zero would
  // fold points just left of or above the text into column or row 0.
  if (x < kTextLeft || y < top) return false;
  const int col = static_cast<int>((x - kTextLeft) / kDot);
  const int row = static_cast<int>((y - top) / kDot);
  const size_t index = static_cast<size_t>(col / 6);
  if (row > 6 || index >= text.size()) return false;
  return GlyphDot(text[index], col % 6, row);
}

}  // namespace

const Rgb TestChart::kBars[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                 {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

// A linear search through the glyph table; a space or any other character without a glyph draws as
// blank.
bool GlyphDot(char c, int col, int row) {
  if (col < 0 || col > 4 || row < 0 || row > 6) return false;
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return g.rows[row][col] == '#';
  return false;
}

TestChart::TestChart(int pageNumber) : pageText_("PAGE " + std::to_string(pageNumber)) {}

// The order of the tests matters, since the marks and text take precedence over the areas below
// them. The three 0.5-inch squares (black top-left, red top-right, blue bottom-left) differ in
// colour, so the page's orientation can be read from them.
Rgb TestChart::At(double x, double y) const {
  if (Inside(x, y, 0.25, 0.25, 0.75, 0.75)) return kBlack;
  if (Inside(x, y, 7.75, 0.25, 8.25, 0.75)) return Rgb{255, 0, 0};
  if (Inside(x, y, 0.25, 10.95, 0.75, 11.45)) return Rgb{0, 0, 255};
  if (TextDot("TREVALEX TEST CHART", x, y, 0.3) || TextDot(pageText_, x, y, 0.75)) return kBlack;
  if (Inside(x, y, 0.5, 1.5, 8.0, 2.5)) {
    // The ramp maps x from 0.5 to 8.0 onto 0 to 255. For example, x = 4.25 gives 127.5, which
    // lround makes 128.
    const auto v = static_cast<uint8_t>(std::lround((x - 0.5) / 7.5 * 255.0));
    return Rgb{v, v, v};
  }
  // The 7.5-inch band splits into eight bars of 0.9375 inch each. The & 7 keeps the index within
  // kBars.
  if (Inside(x, y, 0.5, 3.0, 8.0, 4.0)) return kBars[static_cast<int>((x - 0.5) / 0.9375) & 7];
  // Each 0.04-inch period is 0.02 inch black, then 0.02 inch white. The left block gives vertical
  // lines and the block below gives horizontal ones.
  if (Inside(x, y, 0.5, 4.5, 4.0, 6.0)) return std::fmod(x - 0.5, 0.04) < 0.02 ? kBlack : kWhite;
  if (Inside(x, y, 4.5, 4.5, 8.0, 6.0)) return std::fmod(y - 4.5, 0.04) < 0.02 ? kBlack : kWhite;
  return kWhite;
}

}  // namespace vscan
