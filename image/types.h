// Enumerations of the image control's published properties. Portable: no
// Windows header. Ordinal values count from 0 in the order given.
#pragma once
#include <cstdint>

namespace image {

enum class TLoadResolution : uint8_t { lColorVga, lMonoChrome, lColor16, lColor256, lColorTrue, lAutoMatic };
enum class TSaveResolution : uint8_t {
  sColorVga, sMonoChrome, sColor16, sColor256, sColorTrue, sJpegGray, sAutoMatic
};
enum class TTiffCompression : uint8_t { sNONE, sCCITT, sFAXCCITT3, sFAXCCITT4, sLZW, sPACKBITS };
enum class TBlitMode : uint8_t { sLight, sDark, sLightest };
enum class TPCDMode : uint8_t { pcd_BASE16, pcd_BASE4, pcd_BASE };
enum class TSortDither : uint8_t { IL_BAYER, IL_BURKES, IL_FLOYD, IL_GRAYSCALE };
enum class TFXMethod : uint8_t { FXNone, FXHorizontal, FXVertical, FXDiagonal, FXDiagonalSquares, FXRectangles };
enum class TBWImageFlags : uint8_t { C_DEL, C_AND, C_OR, C_ANTIALIAS, C_ANTIALIAS256 };
// A set of TBWImageFlags, one bit per ordinal.
using BWCopyFlags = uint8_t;
constexpr BWCopyFlags FlagBit(TBWImageFlags f) { return BWCopyFlags(1u << unsigned(f)); }

}  // namespace image
