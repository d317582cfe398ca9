// TWAIN 1.x protocol declarations shared by the scanner library and the
// virtual scanner data source. Written from the public protocol values;
// structures are packed to 2 bytes as the protocol requires, and their
// sizes are checked below so that both sides of the protocol agree.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace twain {

using TW_INT8 = int8_t;
using TW_INT16 = int16_t;
using TW_INT32 = int32_t;
using TW_UINT8 = uint8_t;
using TW_UINT16 = uint16_t;
using TW_UINT32 = uint32_t;
using TW_BOOL = uint16_t;
using TW_MEMREF = void*;
#ifdef _WIN32
using TW_HANDLE = HANDLE;
#else
using TW_HANDLE = void*;
#endif
using TW_STR32 = char[34];

#pragma pack(push, 2)

struct TW_FIX32 {
  TW_INT16 Whole;
  TW_UINT16 Frac;
};

struct TW_VERSION {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_STR32 Info;
};

// Under 2-byte packing the members sit back to back: 4 + 42 + 2 + 2 + 4 + 3 × 34 = 156 bytes, the
// size checked below.
struct TW_IDENTITY {
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT32 SupportedGroups;
  TW_STR32 Manufacturer;
  TW_STR32 ProductFamily;
  TW_STR32 ProductName;
};

// hContainer holds one of the container structures below, the kind that ConType names with a TWON_
// value; on 32-bit Windows the whole structure is 8 bytes.
struct TW_CAPABILITY {
  TW_UINT16 Cap;
  TW_UINT16 ConType;
  TW_HANDLE hContainer;
};

// Packing to 2 puts Item right after ItemType at offset 2, so the structure is 6 bytes rather than
// the 8 that natural alignment would give.
struct TW_ONEVALUE {
  TW_UINT16 ItemType;
  TW_UINT32 Item;
};

// ItemType plus five 32-bit values: 2 + 5 × 4 = 22 bytes.
struct TW_RANGE {
  TW_UINT16 ItemType;
  TW_UINT32 MinValue;
  TW_UINT32 MaxValue;
  TW_UINT32 StepSize;
  TW_UINT32 DefaultValue;
  TW_UINT32 CurrentValue;
};

// ItemList is declared with one byte only; the NumItems items, each as wide as ItemType says,
// follow the 14-byte header in the same block, and CurrentIndex and DefaultIndex count into that
// list.
struct TW_ENUMERATION {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT32 CurrentIndex;
  TW_UINT32 DefaultIndex;
  TW_UINT8 ItemList[1];
};

// Like the enumeration without its two indexes, so the items start after a 6-byte header.
struct TW_ARRAY {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT8 ItemList[1];
};

struct TW_FRAME {
  TW_FIX32 Left;
  TW_FIX32 Top;
  TW_FIX32 Right;
  TW_FIX32 Bottom;
};

// The 16-byte frame followed by three 32-bit counters: 28 bytes.
struct TW_IMAGELAYOUT {
  TW_FRAME Frame;
  TW_UINT32 DocumentNumber;
  TW_UINT32 PageNumber;
  TW_UINT32 FrameNumber;
};

// Two FIX32 resolutions, two 32-bit sizes, then 16-bit fields that include eight BitsPerSample
// entries: 8 + 8 + 2 + 16 + 4 × 2 = 42 bytes.
struct TW_IMAGEINFO {
  TW_FIX32 XResolution;
  TW_FIX32 YResolution;
  TW_INT32 ImageWidth;
  TW_INT32 ImageLength;
  TW_INT16 SamplesPerPixel;
  TW_INT16 BitsPerSample[8];
  TW_INT16 BitsPerPixel;
  TW_BOOL Planar;
  TW_INT16 PixelType;
  TW_UINT16 Compression;
};

struct TW_USERINTERFACE {
  TW_BOOL ShowUI;
  TW_BOOL ModalUI;
  TW_HANDLE hParent;
};

// pEvent points at one message of the host's event loop; with 2-byte packing the whole structure
// is 6 bytes on 32-bit Windows.
struct TW_EVENT {
  TW_MEMREF pEvent;
  TW_UINT16 TWMessage;
};

// Reserved follows Count at offset 2, so the structure is 6 bytes rather than 8.
struct TW_PENDINGXFERS {
  TW_UINT16 Count;
  TW_UINT32 Reserved;
};

struct TW_STATUS {
  TW_UINT16 ConditionCode;
  TW_UINT16 Reserved;
};

#pragma pack(pop)

// Container headers end where their item lists begin.
constexpr size_t kEnumerationHeader = 14;
// ItemType (2) and NumItems (4) make the array's 6 bytes; the enumeration's 14 adds CurrentIndex
// and DefaultIndex. A reader of a container block finds item i at header + i × item size.
constexpr size_t kArrayHeader = 6;

#if defined(_WIN32) && !defined(_WIN64)
// Checked only on 32-bit Windows, where handles and pointers are 4 bytes; in 64-bit builds the
// members that hold them grow, and the sizes differ.
static_assert(sizeof(TW_FIX32) == 4, "TW_FIX32");
static_assert(sizeof(TW_VERSION) == 42, "TW_VERSION");
static_assert(sizeof(TW_IDENTITY) == 156, "TW_IDENTITY");
static_assert(sizeof(TW_CAPABILITY) == 8, "TW_CAPABILITY");
static_assert(sizeof(TW_ONEVALUE) == 6, "TW_ONEVALUE");
static_assert(sizeof(TW_RANGE) == 22, "TW_RANGE");
// The offset of ItemList is checked rather than the size, because the declared one-byte list and
// any trailing padding would make sizeof misleading.
static_assert(offsetof(TW_ENUMERATION, ItemList) == kEnumerationHeader, "TW_ENUMERATION");
static_assert(offsetof(TW_ARRAY, ItemList) == kArrayHeader, "TW_ARRAY");
static_assert(sizeof(TW_FRAME) == 16, "TW_FRAME");
static_assert(sizeof(TW_IMAGELAYOUT) == 28, "TW_IMAGELAYOUT");
static_assert(sizeof(TW_IMAGEINFO) == 42, "TW_IMAGEINFO");
static_assert(sizeof(TW_USERINTERFACE) == 8, "TW_USERINTERFACE");
static_assert(sizeof(TW_EVENT) == 6, "TW_EVENT");
static_assert(sizeof(TW_PENDINGXFERS) == 6, "TW_PENDINGXFERS");
static_assert(sizeof(TW_STATUS) == 4, "TW_STATUS");
#endif

// Data groups.
constexpr TW_UINT32 DG_CONTROL = 0x0001;
constexpr TW_UINT32 DG_IMAGE = 0x0002;

// Data argument types.
constexpr TW_UINT16 DAT_NULL = 0x0000;
constexpr TW_UINT16 DAT_CAPABILITY = 0x0001;
constexpr TW_UINT16 DAT_EVENT = 0x0002;
constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
constexpr TW_UINT16 DAT_PARENT = 0x0004;
constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
constexpr TW_UINT16 DAT_STATUS = 0x0008;
constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
constexpr TW_UINT16 DAT_IMAGELAYOUT = 0x0102;
constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;

// Messages.
constexpr TW_UINT16 MSG_NULL = 0x0000;
constexpr TW_UINT16 MSG_GET = 0x0001;
constexpr TW_UINT16 MSG_GETCURRENT = 0x0002;
constexpr TW_UINT16 MSG_GETDEFAULT = 0x0003;
constexpr TW_UINT16 MSG_GETFIRST = 0x0004;
constexpr TW_UINT16 MSG_GETNEXT = 0x0005;
constexpr TW_UINT16 MSG_SET = 0x0006;
constexpr TW_UINT16 MSG_RESET = 0x0007;
constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
constexpr TW_UINT16 MSG_CLOSEDSOK = 0x0103;
constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
constexpr TW_UINT16 MSG_OPENDS = 0x0401;
constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
constexpr TW_UINT16 MSG_PROCESSEVENT = 0x0601;
constexpr TW_UINT16 MSG_ENDXFER = 0x0701;

// Return codes.
constexpr TW_UINT16 TWRC_SUCCESS = 0;
constexpr TW_UINT16 TWRC_FAILURE = 1;
constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
constexpr TW_UINT16 TWRC_CANCEL = 3;
// The two answers to MSG_PROCESSEVENT: the message belonged to the source, or it is the host's to
// dispatch.
constexpr TW_UINT16 TWRC_DSEVENT = 4;
constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
constexpr TW_UINT16 TWRC_XFERDONE = 6;
constexpr TW_UINT16 TWRC_ENDOFLIST = 7;

// Condition codes.
constexpr TW_UINT16 TWCC_SUCCESS = 0;
constexpr TW_UINT16 TWCC_BUMMER = 1;
constexpr TW_UINT16 TWCC_LOWMEMORY = 2;
constexpr TW_UINT16 TWCC_NODS = 3;
constexpr TW_UINT16 TWCC_OPERATIONERROR = 5;
constexpr TW_UINT16 TWCC_BADCAP = 6;
constexpr TW_UINT16 TWCC_BADPROTOCOL = 9;
constexpr TW_UINT16 TWCC_BADVALUE = 10;
constexpr TW_UINT16 TWCC_SEQERROR = 11;
constexpr TW_UINT16 TWCC_BADDEST = 12;
constexpr TW_UINT16 TWCC_CAPUNSUPPORTED = 13;
constexpr TW_UINT16 TWCC_CAPBADOPERATION = 14;
constexpr TW_UINT16 TWCC_CAPSEQERROR = 15;

// Container types.
constexpr TW_UINT16 TWON_ARRAY = 3;
constexpr TW_UINT16 TWON_ENUMERATION = 4;
constexpr TW_UINT16 TWON_ONEVALUE = 5;
constexpr TW_UINT16 TWON_RANGE = 6;
constexpr TW_UINT16 TWON_DONTCARE16 = 0xFFFF;

// Item types.
constexpr TW_UINT16 TWTY_INT8 = 0;
constexpr TW_UINT16 TWTY_INT16 = 1;
constexpr TW_UINT16 TWTY_INT32 = 2;
constexpr TW_UINT16 TWTY_UINT8 = 3;
constexpr TW_UINT16 TWTY_UINT16 = 4;
constexpr TW_UINT16 TWTY_UINT32 = 5;
constexpr TW_UINT16 TWTY_BOOL = 6;
constexpr TW_UINT16 TWTY_FIX32 = 7;
constexpr TW_UINT16 TWTY_FRAME = 8;
constexpr TW_UINT16 TWTY_STR32 = 9;

// Capabilities.
constexpr TW_UINT16 CAP_XFERCOUNT = 0x0001;
constexpr TW_UINT16 ICAP_COMPRESSION = 0x0100;
constexpr TW_UINT16 ICAP_PIXELTYPE = 0x0101;
constexpr TW_UINT16 ICAP_UNITS = 0x0102;
constexpr TW_UINT16 ICAP_XFERMECH = 0x0103;
constexpr TW_UINT16 CAP_FEEDERENABLED = 0x1002;
constexpr TW_UINT16 CAP_FEEDERLOADED = 0x1003;
constexpr TW_UINT16 CAP_SUPPORTEDCAPS = 0x1005;
constexpr TW_UINT16 CAP_AUTOFEED = 0x1007;
constexpr TW_UINT16 ICAP_AUTOBRIGHT = 0x1100;
constexpr TW_UINT16 ICAP_BRIGHTNESS = 0x1101;
constexpr TW_UINT16 ICAP_CONTRAST = 0x1103;
constexpr TW_UINT16 ICAP_PHYSICALWIDTH = 0x1111;
constexpr TW_UINT16 ICAP_PHYSICALHEIGHT = 0x1112;
constexpr TW_UINT16 ICAP_XRESOLUTION = 0x1118;
constexpr TW_UINT16 ICAP_YRESOLUTION = 0x1119;
constexpr TW_UINT16 ICAP_PIXELFLAVOR = 0x111F;
constexpr TW_UINT16 ICAP_PIXELFLAVORCODES = 0x1127;
constexpr TW_UINT16 ICAP_BITDEPTH = 0x112B;

// Values.
constexpr TW_UINT16 TWPT_BW = 0;
constexpr TW_UINT16 TWPT_GRAY = 1;
constexpr TW_UINT16 TWPT_RGB = 2;
constexpr TW_UINT16 TWPT_PALETTE = 3;
constexpr TW_UINT16 TWUN_INCHES = 0;
constexpr TW_UINT16 TWUN_CENTIMETERS = 1;
constexpr TW_UINT16 TWPF_CHOCOLATE = 0;
constexpr TW_UINT16 TWPF_VANILLA = 1;
constexpr TW_UINT16 TWSX_NATIVE = 0;
constexpr TW_UINT16 TWLG_ENGLISH = 2;
constexpr TW_UINT16 TWCY_BRITAIN = 44;

// Protocol states, numbered as the protocol numbers them.
enum class State : int {
  // Numbered from 1 as in the protocol, so no value is zero.
  Nothing = 1,
  ManagerLoaded = 2,
  ManagerOpen = 3,
  SourceOpen = 4,
  SourceEnabled = 5,
  TransferReady = 6,
  Transferring = 7,
};

// FIX32 conversions: x * 65536 rounded half away from zero (so -1.0 is
// whole -1, fraction 0), and back.
inline TW_FIX32 ToFix32(double x) {
  // For 1.25, scaled is 81920, giving Whole 1 and Frac 16384. For -0.5, v is -32768; the shift
  // gives Whole -1 and the low half gives Frac 32768.
  const double scaled = x * 65536.0;
  // The cast truncates toward zero, so adding 0.5 with the sign of scaled rounds half away from
  // zero.
  const TW_INT32 v = static_cast<TW_INT32>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  TW_FIX32 f;
  // Only the low 16 bits of v >> 16 are kept, so a whole part outside the TW_INT16 range does not
  // survive.
  f.Whole = static_cast<TW_INT16>(v >> 16);
  f.Frac = static_cast<TW_UINT16>(v & 0xFFFF);
  return f;
}
inline double FromFix32(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }
// A FIX32 inside a one value's 32-bit Item: whole low, fraction high.
inline TW_UINT32 Fix32ToItem(TW_FIX32 f) {
  // Whole goes through TW_UINT16 first so that a negative value does not sign-extend over the
  // fraction: Whole -1 and Frac 32768 give 0x8000FFFF.
  return static_cast<TW_UINT16>(f.Whole) | (static_cast<TW_UINT32>(f.Frac) << 16);
}
inline TW_FIX32 ItemToFix32(TW_UINT32 item) {
  TW_FIX32 f;
  // The reverse split: 0x8000FFFF gives Whole -1, since the low half is read as signed, and Frac
  // 32768.
  f.Whole = static_cast<TW_INT16>(item & 0xFFFF);
  f.Frac = static_cast<TW_UINT16>(item >> 16);
  return f;
}

}  // namespace twain

#ifdef _WIN32
extern "C" {
using DSMENTRYPROC = twain::TW_UINT16(WINAPI*)(twain::TW_IDENTITY* origin, twain::TW_IDENTITY* dest,
                                              twain::TW_UINT32 dg, twain::TW_UINT16 dat,
                                              twain::TW_UINT16 msg, twain::TW_MEMREF data);
using DSENTRYPROC = twain::TW_UINT16(WINAPI*)(twain::TW_IDENTITY* origin, twain::TW_UINT32 dg,
                                             twain::TW_UINT16 dat, twain::TW_UINT16 msg,
                                             twain::TW_MEMREF data);
}
#endif
