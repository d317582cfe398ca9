// CCITT fax coding of bilevel rows: modified Huffman (rows byte aligned, no
// end-of-line codes), group 3 one-dimensional (an end-of-line code before
// each row) and group 4 (two-dimensional, each row coded against the one
// above it; the strip starts against an all-white row and ends with the
// end-of-facsimile-block code).
#include "outside/imagecodecs/bit_writer.h"
#include "outside/imagecodecs/tiff_encoders.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace imagelib {
namespace {

// Code strings for white runs 0..63, indexed by run length; Build turns them into numbers.
const char* const kWhiteTerm[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",
    "1111",     "10011",    "10100",    "00111",    "01000",    "001000",   "000011",
    "110100",   "110101",   "101010",   "101011",   "0100111",  "0001100",  "0001000",
    "0010111",  "0000011",  "0000100",  "0101000",  "0101011",  "0010011",  "0100100",
    "0011000",  "00000010", "00000011", "00011010", "00011011", "00010010", "00010011",
    "00010100", "00010101", "00010110", "00010111", "00101000", "00101001", "00101010",
    "00101011", "00101100", "00101101", "00000100", "00000101", "00001010", "00001011",
    "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011",
    "00110100"};
const char* const kBlackTerm[64] = {
    "0000110111",   "010",          "11",           "10",           "011",
    "0011",         "0010",         "00011",        "000101",       "000100",
    "0000100",      "0000101",      "0000111",      "00000100",     "00000111",
    "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",
    "00001101000",  "00001101100",  "00000110111",  "00000101000",  "00000010111",
    "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
    "000011010011", "000011010100", "000011010101", "000011010110", "000011010111",
    "000001101100", "000001101101", "000011011010", "000011011011", "000001010100",
    "000001010101", "000001010110", "000001010111", "000001100100", "000001100101",
    "000001010010", "000001010011", "000000100100", "000000110111", "000000111000",
    "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};
// Makeup codes for multiples of 64: entry m-1 covers 64*m for m 1..27; kExtendedMakeup entry m-28
// covers m 28..39 and its last entry 2560, shared by both colours.
const char* const kWhiteMakeup[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};
const char* const kBlackMakeup[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101"};
const char* const kExtendedMakeup[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111"};

// Turns each string of '0' and '1' characters into its value and bit count, e.g. "101" gives code
// 5 with length 3, most significant bit first as BitWriter expects.
template <size_t N>
std::array<RunCode, N> Build(const char* const (&bits)[N]) {
  std::array<RunCode, N> table{};
  for (size_t i = 0; i < N; ++i) {
    uint16_t code = 0;
    size_t len = std::strlen(bits[i]);
    for (size_t j = 0; j < len; ++j) code = static_cast<uint16_t>((code << 1) | (bits[i][j] - '0'));
    table[i] = {code, static_cast<uint8_t>(len)};
  }
  return table;
}

struct Tables {
  std::array<RunCode, 64> whiteTerm = Build(kWhiteTerm);
  std::array<RunCode, 64> blackTerm = Build(kBlackTerm);
  std::array<RunCode, 27> whiteMakeup = Build(kWhiteMakeup);
  std::array<RunCode, 27> blackMakeup = Build(kBlackMakeup);
  std::array<RunCode, 13> extended = Build(kExtendedMakeup);
};

// Built on the first call and kept for the program's life, so the table pointers handed out below
// stay valid.
const Tables& T() {
  static const Tables tables;
  return tables;
}

constexpr uint32_t kEol = 1;  // 000000000001
constexpr int kEolBits = 12;

// Splits a run into 2560-pixel extended codes while needed, then one makeup code for the rest's
// multiple of 64, then a terminating code. E.g. 200 white: makeup[2] (192) then term[8]; 1800:
// extended[0] (1792) then term[8].
void PutRun(BitWriter& w, int run, bool black) {
  const Tables& t = T();
  const RunCode* term = black ? t.blackTerm.data() : t.whiteTerm.data();
  const RunCode* makeup = black ? t.blackMakeup.data() : t.whiteMakeup.data();
  while (run >= 2560) {
    w.Put(t.extended[12].code, t.extended[12].length);
    run -= 2560;
  }
  if (run >= 64) {
    int m = run / 64;  // 1..39
    const RunCode& c = m <= 27 ? makeup[m - 1] : t.extended[m - 28];
    w.Put(c.code, c.length);
    run -= m * 64;
  }
  w.Put(term[run].code, term[run].length);
}

// Bits are MSB first: x = 10 reads bit 5 of byte 1.
inline int Pixel(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Positions where the colour changes along a row (the first one is where
// the first black pixel starts), then `width` twice as a sentinel.
void FindChanges(const uint8_t* row, int width, std::vector<int>& changes) {
  changes.clear();
  int colour = 0;
  int x = 0;
  // Only whole bytes below width are skipped; the last partial byte is read bit by bit, so its
  // padding is never taken as pixels. E.g. width 20, all white: bytes 0 and 1 skipped, bits 16..19
  // read, result {20, 20}.
  const int fullBytes = width >> 3;
  while (x < width) {
    // Skip whole bytes of the current colour.
    if ((x & 7) == 0) {
      const uint8_t same = colour ? 0xFF : 0x00;
      int b = x >> 3;
      while (b < fullBytes && row[b] == same) ++b;
      x = b << 3;
      if (x >= width) break;
    }
    if (Pixel(row, x) != colour) {
      changes.push_back(x);
      colour ^= 1;
    }
    ++x;
  }
  changes.push_back(width);
  changes.push_back(width);
}

// Runs alternate starting with white, so a row that starts black first gets a zero-length white
// run; stopping at width leaves the sentinels unused. E.g. changes {3, 5, 8, 8}, width 8: white 3,
// black 2, white 3.
void EncodeRow1D(BitWriter& w, const std::vector<int>& changes, int width) {
  int pos = 0;
  bool black = false;
  for (int c : changes) {
    int end = std::min(c, width);
    PutRun(w, end - pos, black);
    pos = end;
    black = !black;
    if (pos >= width) break;
  }
}

void EncodeRow2D(BitWriter& w, const std::vector<int>& ref, const std::vector<int>& cur,
                 int width) {
  // -1 is a position left of the row, so the first run is measured from 0 (see max(a0, 0) below).
  int a0 = -1;
  int colour = 0;  // colour of the run that starts at a0
  size_t ia = 0;   // index of a1 in cur
  size_t ib = 0;   // search start in ref
  while (a0 < width) {
    while (cur[ia] <= a0 && cur[ia] < width) ++ia;
    const int a1 = cur[ia];
    // b1: first change on the reference row right of a0 whose new colour
    // is the opposite of the current one (even indices change to black).
    while (ib > 0 && ref[ib - 1] > a0) --ib;
    while (ref[ib] <= a0 && ref[ib] < width) ++ib;
    // After a vertical step with a1 < b1, a0 can sit left of the last b1, hence the step back
    // above; this line then skips a change of the wrong colour unless it is the sentinel.
    if ((ib & 1) != static_cast<size_t>(colour) && ref[ib] < width) ++ib;
    const int b1 = ref[ib];
    // The second sentinel keeps ref[ib + 1] readable when b1 is the last real change.
    const int b2 = b1 < width ? ref[ib + 1] : width;
    // Pass keeps the colour: a0 moves to b2 and the same run goes on.
    if (b2 < a1) {
      w.Put(0x1, 4);  // pass: 0001
      a0 = b2;
      continue;
    }
    const int d = a1 - b1;
    // Indexed by d + 3, so d = -3 takes entry 0 and d = 0 entry 3; a1 becomes a0 and the colour
    // flips.
    if (d >= -3 && d <= 3) {
      static const uint8_t kCode[7] = {0x02, 0x02, 0x2, 0x1, 0x3, 0x03, 0x03};
      static const uint8_t kLen[7] = {7, 6, 3, 1, 3, 6, 7};
      w.Put(kCode[d + 3], kLen[d + 3]);
      a0 = a1;
      colour ^= 1;
      continue;
    }
    // Horizontal codes a0..a1 in the current colour and a1..a2 in the other, so the colour ends
    // unchanged. E.g. width 8, all-white ref, cur {2, 5, 8, 8}: b1 = 8 and d = -6, so white 2 and
    // black 3 with a0 = 5; then a1 = 8 = b1 gives d = 0, ending the row.
    const int a2 = a1 < width ? cur[ia + 1] : width;
    w.Put(0x1, 3);  // horizontal: 001
    PutRun(w, a1 - std::max(a0, 0), colour != 0);
    PutRun(w, a2 - a1, colour == 0);
    a0 = a2;
  }
}

}  // namespace

const RunCode* WhiteTerminatingCodes() { return T().whiteTerm.data(); }
const RunCode* BlackTerminatingCodes() { return T().blackTerm.data(); }
const RunCode* WhiteMakeupCodes() { return T().whiteMakeup.data(); }
const RunCode* BlackMakeupCodes() { return T().blackMakeup.data(); }
const RunCode* ExtendedMakeupCodes() { return T().extended.data(); }

void EncodeCcitt(CcittMode mode, const uint8_t* rows, size_t rowBytes, int width, int rowCount,
                 std::vector<uint8_t>& out) {
  BitWriter w(out);
  std::vector<int> ref, cur;
  // A row has at most width changes plus two sentinels, so FindChanges never reallocates.
  ref.reserve(static_cast<size_t>(width) + 2);
  cur.reserve(static_cast<size_t>(width) + 2);
  ref.assign(2, width);  // an all-white row above the first
  for (int y = 0; y < rowCount; ++y) {
    FindChanges(rows + static_cast<size_t>(y) * rowBytes, width, cur);
    switch (mode) {
      case CcittMode::ModifiedHuffman:
        EncodeRow1D(w, cur, width);
        w.Align();
        break;
      case CcittMode::Group3:
        // Unlike modified Huffman, rows here are not byte aligned; only the strip end is padded.
        w.Put(kEol, kEolBits);
        EncodeRow1D(w, cur, width);
        break;
      case CcittMode::Group4:
        EncodeRow2D(w, ref, cur, width);
        // The coded row becomes the next reference; swapping reuses both buffers.
        std::swap(ref, cur);
        break;
    }
  }
  if (mode == CcittMode::Group4) {
    w.Put(kEol, kEolBits);
    w.Put(kEol, kEolBits);
  }
  // Pads the last byte with zero bits; does nothing when already aligned.
  w.Align();
}

}  // namespace imagelib
