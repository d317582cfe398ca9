// Result codes of the image libraries. Above 0 is success; each error code
// c has the text with string identifier 65536 + c in the string table of
// every library (errors.rc), so each library carries its own texts.
#pragma once

namespace imagelib {

enum Result : int {
  Ok = 1,
  ErrOpen = -1,               // file missing or cannot be opened
  ErrCorrupt = -2,            // not a valid file of its kind
  ErrUnsupportedFormat = -3,  // EPS, PCD, DXF
  ErrUnsupportedVariant = -4, // a kind of file we do not read or write
  ErrNoMemory = -5,
  ErrCancelled = -6,
  ErrWrite = -7,              // write failed (disk full, read-only)
  ErrArgument = -8,           // bad bits, compression, bitmap or name
  ErrNoPage = -9,
  ErrTooLarge = -10,
  ErrTag = -11,               // tag cannot be written
  ErrDecoder = -12,           // the platform decoder is not available
  ErrTruncated = -13,
};

}  // namespace imagelib
