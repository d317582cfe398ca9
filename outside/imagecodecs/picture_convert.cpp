/*
 * Implements the Picture pixel storage and depth conversion. Allocate fixes a stride rounded up to
 * whole 32-bit words. Index, SetIndex and At then read and write pixels through Row using that
 * stride and the current bits, so Allocate must come before any of them. ConvertDepth takes one of
 * four paths: it returns a copy, expands indexed pixels to 24 bits through colour tables, widens
 * indices under the same palette, or reduces colours. To reduce, AllGrey chooses between a grey
 * and a colour palette from TargetPalette, and Nearest maps each colour to an index, either once
 * per run of equal pixels or after Floyd-Steinberg error diffusion.
 */
#include "outside/imagecodecs/picture.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace imagelib {

bool Picture::Allocate(uint32_t w, uint32_t h, int depth) {
  // Rows are padded to a multiple of four bytes: width 10 at 4 bits needs 40 bits, (40+31)/32 = 2
  // words, so the stride is 8 bytes.
  const uint64_t rowBytes = ((uint64_t(w) * depth + 31) / 32) * 4;
  // Zero sizes and pictures above kMaxPictureBytes are refused before any field changes, so a
  // failed call leaves the picture as it was.
  if (w == 0 || h == 0 || rowBytes * h > kMaxPictureBytes) return false;
  width = w;
  height = h;
  bits = depth;
  stride = size_t(rowBytes);
  // Every byte is zeroed, the row padding included.
  pixels.assign(stride * h, 0);
  return true;
}

int Picture::Index(uint32_t x, uint32_t y) const {
  const uint8_t* r = Row(y);
  switch (bits) {
    // Bit 7 of a byte is the leftmost pixel: x = 10 reads bit 5 of byte 1.
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    // Even x is the high nibble, odd x the low one.
    case 4: return (x & 1) ? r[x >> 1] & 0x0F : r[x >> 1] >> 4;
    case 8: return r[x];
    // A 24-bit picture has no index, so 0 is returned.
    default: return 0;
  }
}

void Picture::SetIndex(uint32_t x, uint32_t y, int v) {
  uint8_t* r = Row(y);
  switch (bits) {
    case 1: {
      const uint8_t m = uint8_t(0x80 >> (x & 7));
      // Only this pixel's bit changes, and any non-zero v sets it.
      r[x >> 3] = v ? r[x >> 3] | m : r[x >> 3] & ~m;
      break;
    }
    case 4:
      // Only the low four bits of v are kept: for odd x by the mask, for even x by the cast of v
      // << 4 to a byte.
      r[x >> 1] = (x & 1) ? uint8_t((r[x >> 1] & 0xF0) | (v & 0x0F))
                          : uint8_t((r[x >> 1] & 0x0F) | (v << 4));
      break;
    // At 24 bits nothing is written.
    case 8: r[x] = uint8_t(v); break;
  }
}

Rgb Picture::At(uint32_t x, uint32_t y) const {
  if (bits == 24) {
    const uint8_t* p = Row(y) + x * 3;
    // The bytes are stored blue, green, red and returned as red, green, blue.
    return {p[2], p[1], p[0]};
  }
  const size_t i = size_t(Index(x, y));
  // An index past the palette's end reads as black, as it does in ExpandToRgb.
  return i < palette.size() ? palette[i] : Rgb{0, 0, 0};
}

namespace {

// An indexed picture is judged by its palette alone, so a coloured entry makes it false even if no
// pixel uses it. A 24-bit picture is scanned and stops at the first coloured pixel.
bool AllGrey(const Picture& p) {
  if (p.bits != 24) {
    for (const Rgb& c : p.palette)
      if (c.r != c.g || c.g != c.b) return false;
    return true;
  }
  for (uint32_t y = 0; y < p.height; ++y) {
    const uint8_t* r = p.Row(y);
    for (uint32_t x = 0; x < p.width; ++x, r += 3)
      if (r[0] != r[1] || r[1] != r[2]) return false;
  }
  return true;
}

std::vector<Rgb> TargetPalette(int bits, bool grey) {
  std::vector<Rgb> pal;
  // Two colours are black and white even when grey is asked for.
  if (bits == 1) return {{0, 0, 0}, {255, 255, 255}};
  if (grey) {
    const int n = 1 << bits;
    for (int i = 0; i < n; ++i) {
      // The levels are spread evenly: for 4 bits, i*255/15 gives 0, 17, 34, ... 255.
      const uint8_t v = uint8_t(i * 255 / (n - 1));
      pal.push_back({v, v, v});
    }
    return pal;
  }
  if (bits == 4) {
    return {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
            {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
            {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  }
  // There are 216 entries, red slowest and blue fastest, so entry r*36+g*6+b holds (r*51, g*51,
  // b*51); the cube shortcut in Nearest relies on this layout.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) pal.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
  return pal;
}

int Nearest(const std::vector<Rgb>& pal, int r, int g, int b, bool grey, bool cube) {
  auto clamp = [](int v) { return std::min(255, std::max(0, v)); };
  // After diffusion the inputs may lie outside 0..255, so they are clamped first.
  r = clamp(r); g = clamp(g); b = clamp(b);
  // With two entries the weighted luminance is thresholded at 128: pure red gives 255*299 = 76245
  // < 128000, which is index 0, black.
  if (pal.size() == 2) return (r * 299 + g * 587 + b * 114) >= 128 * 1000 ? 1 : 0;
  if (grey) {
    const int n = int(pal.size()) - 1;
    const int lum = (r * 299 + g * 587 + b * 114 + 500) / 1000;
    // The grey palette is evenly spaced, so the rounded luminance is scaled to n: luminance 128
    // with 16 entries gives (128*15+127)/255 = 8.
    return (lum * n + 127) / 255;
  }
  // Each channel rounds to the nearest of six levels: 200 gives 225/51 = 4, which is level 204.
  if (cube) return ((r + 25) / 51) * 36 + ((g + 25) / 51) * 6 + (b + 25) / 51;
  // Otherwise every entry is searched, with red, green and blue differences weighted 3, 4 and 2;
  // the first of equal distances wins.
  int best = 0, bestD = 1 << 30;
  for (size_t i = 0; i < pal.size(); ++i) {
    const int dr = r - pal[i].r, dg = g - pal[i].g, db = b - pal[i].b;
    const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (d < bestD) { bestD = d; best = int(i); }
  }
  return best;
}

// Every pixel of an indexed picture takes its palette colour (black past
// the palette's end). Through tables: a source byte of 8 one-bit pixels
// becomes 24 bytes at once, a 4- or 8-bit index one colour.
void ExpandToRgb(const Picture& src, Picture& out) {
  // Unset entries stay zero, so indices past the palette's end become black. Colours are stored
  // blue, green, red, ready for copying.
  std::array<std::array<uint8_t, 3>, 256> colour{};
  for (size_t i = 0; i < colour.size() && i < src.palette.size(); ++i)
    colour[i] = {src.palette[i].b, src.palette[i].g, src.palette[i].r};
  if (src.bits == 1) {
    // For each possible byte, the 24 output bytes of its eight pixels.
    std::vector<std::array<uint8_t, 24>> eight(256);
    for (int byte = 0; byte < 256; ++byte)
      for (int k = 0; k < 8; ++k) {
        const auto& c = colour[(byte >> (7 - k)) & 1];
        std::copy(c.begin(), c.end(), eight[size_t(byte)].begin() + 3 * k);
      }
    // Whole source bytes go through the table and the last width%8 pixels are done one at a time.
    // For width 13 that is one table copy, then pixels 8 to 12.
    const uint32_t whole = src.width / 8;
    for (uint32_t y = 0; y < src.height; ++y) {
      const uint8_t* s = src.Row(y);
      uint8_t* d = out.Row(y);
      for (uint32_t i = 0; i < whole; ++i, d += 24) std::copy(eight[s[i]].begin(), eight[s[i]].end(), d);
      for (uint32_t x = whole * 8; x < src.width; ++x, d += 3) {
        const auto& c = colour[size_t((s[x >> 3] >> (7 - (x & 7))) & 1)];
        std::copy(c.begin(), c.end(), d);
      }
    }
    return;
  }
  for (uint32_t y = 0; y < src.height; ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* d = out.Row(y);
    for (uint32_t x = 0; x < src.width; ++x, d += 3) {
      // A 4-bit index is the high nibble for even x and the low one for odd x, as in Index.
      const int i = src.bits == 8 ? s[x] : (x & 1) ? s[x >> 1] & 0x0F : s[x >> 1] >> 4;
      const auto& c = colour[size_t(i)];
      std::copy(c.begin(), c.end(), d);
    }
  }
}

}  // namespace

Picture ConvertDepth(const Picture& src, int bits, bool dither) {
  // Depth 0 or the current depth returns a plain copy.
  if (bits == 0 || bits == src.bits) return src;
  Picture out;
  // If allocation fails, the result is an empty Picture with width 0.
  if (!out.Allocate(src.width, src.height, bits)) return out;
  if (bits == 24) {
    ExpandToRgb(src, out);
    return out;
  }
  // A palette that already fits is kept as it is.
  if (src.bits < bits && src.bits != 24) {
    out.palette = src.palette;
    for (uint32_t y = 0; y < src.height; ++y)
      for (uint32_t x = 0; x < src.width; ++x) out.SetIndex(x, y, src.Index(x, y));
    return out;
  }
  // Two colours are black and white whatever the picture holds.
  const bool grey = bits != 1 && AllGrey(src);
  out.palette = TargetPalette(bits, grey);
  // The cube shortcut in Nearest applies only to the 8-bit colour palette.
  const bool cube = bits == 8 && !grey;
  if (!dither) {
    // Scanned pages run long in one colour: each run is matched once.
    for (uint32_t y = 0; y < src.height; ++y) {
      // The first pixel of each row is matched before the loop; after that, Nearest runs only when
      // the colour changes.
      Rgb last = src.At(0, y);
      int index = Nearest(out.palette, last.r, last.g, last.b, grey, cube);
      for (uint32_t x = 0; x < src.width; ++x) {
        const Rgb c = src.At(x, y);
        if (!(c == last)) {
          last = c;
          index = Nearest(out.palette, c.r, c.g, c.b, grey, cube);
        }
        out.SetIndex(x, y, index);
      }
    }
    return out;
  }
  // Error rows for diffusion: current and next, with a margin each side.
  std::vector<std::array<int, 3>> err(src.width + 2), next(src.width + 2);
  for (uint32_t y = 0; y < src.height; ++y) {
    std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
    for (uint32_t x = 0; x < src.width; ++x) {
      const Rgb c = src.At(x, y);
      int v[3] = {c.r, c.g, c.b};
      if (dither)
        for (int k = 0; k < 3; ++k) v[k] += err[x + 1][k] / 16;
      const int i = Nearest(out.palette, v[0], v[1], v[2], grey, cube);
      out.SetIndex(x, y, i);
      if (!dither) continue;
      const Rgb p = out.palette[size_t(i)];
      // The error is measured from the clamped value, so an overshoot cannot keep growing from row
      // to row.
      const int e[3] = {std::min(255, std::max(0, v[0])) - p.r, std::min(255, std::max(0, v[1])) - p.g,
                        std::min(255, std::max(0, v[2])) - p.b};
      for (int k = 0; k < 3; ++k) {
        // The error is spread in sixteenths: 7 to the right, 3 below-left, 5 below, 1 below-right.
        err[x + 2][k] += e[k] * 7;
        next[x][k] += e[k] * 3;
        next[x + 1][k] += e[k] * 5;
        next[x + 2][k] += e[k];
      }
    }
    // The next row's errors become current; the old current row is cleared at the top of the loop.
    std::swap(err, next);
  }
  return out;
}

}  // namespace imagelib
