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
using TolkScanToDibProc = int32_t(__cdecl*)(int32_t BitmapKind, int32_t Reserved1, int32_t Reserved2,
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

// How a `_TolkScanToDib` call ended, its result. A host that takes the
// function as returning nothing loses nothing: the result only travels in
// the return register. The pages handed to the callback before the end stay
// good. A failure outranks a cancel or a stop, and the first failure of a
// call is the one told; between a cancel and a stop, the first.
enum ScanOutcome : int32_t {
  kScanEnded = 0,           // the source's batch ended: its pages delivered (or none)
  kScanNoSource = 1,        // no source manager, or the source could not be opened: nothing scanned
  kScanNotStarted = 2,      // the source refused to start scanning: nothing scanned
  kScanTransferFailed = 3,  // a page transfer failed: the pages before it were delivered, no later one is taken
  kScanStopped = 4,         // the host stopped it (kScanStopRequest or WM_QUIT): no later page is taken
  kScanCancelled = 5,       // the source's user cancelled (in its dialog, or a transfer the source cancelled)
  kScanBadPage = 6,         // a page arrived unusable: the callback got 0 for it, or nothing
};

// A host that may ask a scan to stop passes kStopRequestMarker as
// `Reserved4`; only then does the library read the int that `ReservedPtr`
// points to, once after each page callback, and never writes it. With any
// other `Reserved4` the library neither reads nor writes `ReservedPtr`,
// whatever it holds.
constexpr int32_t kStopRequestMarker = 0x54514552;  // "REQT"
// A page callback of such a host that wants no more pages stores this value
// in that int: once the callback returns, the library takes no further page
// from the source, drops the pages still pending and ends the scan. Any
// other value there is no request.
constexpr int32_t kScanStopRequest = 0x53544F50;  // "STOP"

// Size of the buffer `_TolkWhatScannerName` fills, terminator included.
constexpr size_t kScannerNameSize = 34;

}  // namespace tolk
