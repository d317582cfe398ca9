// The page callback of the scan benchmarks: counts the pages the scanner
// library hands over (and the empty ones) and frees each bitmap.
#pragma once
#include <windows.h>

#include <cstdint>

namespace bench {

inline int g_pages = 0, g_empty = 0;

inline void __stdcall TakePage(uint32_t bitmap) {
  if (!bitmap) {
    ++g_empty;
    return;
  }
  ++g_pages;
  DeleteObject(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(bitmap)));
}

}  // namespace bench
