// What a host of TolkTW32.dll binds: the ordinals of the six exports, their
// types (cdecl) and the page callback (stdcall). The library itself
// defines the functions in tolk_exports.cpp.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolk {

// Receives each scanned page; the callee owns the bitmap. 0 means the
// page's bitmap could not be built.
using TScanPageCallback = void(__stdcall*)(uint32_t bitmap);

using TolkGetCapsProc = void(__cdecl*)();
using TolkGetScannersListProc = void(__cdecl*)();
using TolkScanToDibProc = void(__cdecl*)(int32_t BitmapKind, int32_t Reserved1, int32_t Reserved2,
                                         int32_t Contrast, int32_t AutoBright, int32_t Brightness,
                                         int32_t BitDepth, int32_t PixelType, int32_t FlavorMode,
                                         int32_t Resolution, int32_t Units, int32_t UseFeeder,
                                         int32_t Reserved3, float FrameLeft, float FrameTop,
                                         float FrameRight, float FrameBottom, int32_t Reserved4,
                                         int32_t* ReservedPtr, TScanPageCallback PageCallback);
using TolkSetSourceProc = int32_t(__cdecl*)(int32_t ScannerNumber);
using TolkSetSourceTWAINProc = int32_t(__cdecl*)();
using TolkWhatScannerNameProc = void(__cdecl*)(char* NameBuffer);

enum TolkOrdinal : WORD {
  kOrdGetCaps = 1,
  kOrdGetScannersList = 2,
  kOrdScanToDib = 3,
  kOrdSetSource = 4,
  kOrdSetSourceTWAIN = 5,
  kOrdWhatScannerName = 6,
};

// Results of the source exports.
constexpr int32_t kNoTwain = 0;
constexpr int32_t kSourceFound = 13;
constexpr int32_t kSourceNotFound = 14;

// How a `_TolkScanToDib` call ended, left as the calling thread's last
// error code: read it with GetLastError right after the call, before any
// other call. The pages handed to the callback before a failure stay good.
// A failure outranks a cancel, and the first failure of a call is the one
// reported.
constexpr DWORD kScanCompleted = ERROR_SUCCESS;         // the source's batch ended (pages or none)
constexpr DWORD kScanCancelled = ERROR_CANCELLED;       // cancelled in or by the source, or WM_QUIT
constexpr DWORD kScanNoSource = ERROR_DEV_NOT_EXIST;    // no TWAIN, or the source did not open
constexpr DWORD kScanNotEnabled = ERROR_NOT_READY;      // the source refused to start
constexpr DWORD kScanTransferFailed = ERROR_READ_FAULT; // a page's transfer failed
constexpr DWORD kScanBadPage = ERROR_INVALID_DATA;      // a page arrived unusable (callback got 0, or none)

// Size of the buffer `_TolkWhatScannerName` fills, terminator included.
constexpr size_t kScannerNameSize = 34;

}  // namespace tolk
