// Writes a PNM picture (P4 bilevel, P5 grey, P6 colour) as a TIFF with our
// encoder, several times, and prints the best time in milliseconds and the
// file size. Usage: tiff_bench in.pnm out.tif compression repeats
#include "outside/imagecodecs/tiff_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace imagelib;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: tiff_bench in.pnm out.tif compression repeats\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string magic;
  uint32_t w = 0, h = 0, maxval = 1;
  in >> magic >> w >> h;
  if (magic != "P4") in >> maxval;
  in.get();
  TiffPageImage page;
  page.width = w;
  page.height = h;
  if (magic == "P4") {
    page.bitsPerSample = 1;
    page.photometric = Photometric::MinIsWhite;  // PBM: 1 is black, as in min-is-white
    page.rowBytes = (w + 7) / 8;
  } else if (magic == "P5") {
    page.rowBytes = w;
  } else if (magic == "P6") {
    page.samples = 3;
    page.photometric = Photometric::Rgb;
    page.rowBytes = size_t(w) * 3;
  } else {
    std::cerr << "not a binary PNM\n";
    return 2;
  }
  std::vector<uint8_t> pixels(page.rowBytes * h);
  in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
  page.rows = pixels.data();
  const int compression = std::atoi(argv[3]);
  const int repeats = std::atoi(argv[4]);
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (WriteTiffPage(argv[2], page, compression, false, nullptr) != Ok) {
      std::cerr << "write failed\n";
      return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms < best) best = ms;
  }
  std::ifstream out(argv[2], std::ios::binary | std::ios::ate);
  std::cout << best << " " << out.tellg() << "\n";
  return 0;
}
