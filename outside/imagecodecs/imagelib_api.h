// Entry points of our image codec and annotation libraries: CRDE96V3.DLL
// (bitmap readers, file information, DDB to DIB), I3TIF32.DLL (TIFF read,
// write, information, tag write), I3DXF32.DLL (DXF; answers "unsupported")
// and ilanot32.dll (annotations). The binding in image/ uses these types for
// its function pointers. Every entry is stdcall and exported undecorated.
// Results are 16-bit: above 0 success, 0 or below an error code whose text
// is string (65536 + code) in the library's own string table.
#pragma once
#include <windows.h>
#include <cstdint>

namespace imagelib {

// Progress: called with 0..100 and the caller's data; caller cleans the
// stack (cdecl). Returning 0 asks the library to stop: the call then frees
// what it made and fails with ErrCancelled.
typedef int16_t(__cdecl* ProgressProc)(int16_t percent, void* data);

// --- CRDE96V3.DLL ---------------------------------------------------------
// format: at least 6 bytes ("BMP", "PNG", "GIF", "JPEG", "TIF", "PCX", "TGA");
// compression: at least 26 bytes. pages: frames or pages in the file;
// colors: colour-table entries (0 for true colour).
typedef int16_t(WINAPI* FileInfoProc)(const char* file, char* format, int16_t* width,
                                       int16_t* height, int16_t* bits, int16_t* pages,
                                       int16_t* colors, char* compression, int32_t reserved);
// readbmpfile, readpcxfile, readpngfile, readtgafile, readepsfile.
// bits: 0 (the file's own), 1, 4, 8 or 24; dither: 1 or 0. On success
// *bitmap is a DIB section and *palette a palette (0 for 24 bits); both
// belong to the caller.
typedef int16_t(WINAPI* ReadProc)(const char* file, int16_t bits, int16_t dither,
                                   HBITMAP* bitmap, HPALETTE* palette, void* data,
                                   ProgressProc progress, int32_t reserved);
// readgiffile: frameCount receives the number of frames of the file.
typedef int16_t(WINAPI* ReadGifProc)(const char* file, int16_t bits, int16_t dither,
                                      HBITMAP* bitmap, HPALETTE* palette, void* data,
                                      ProgressProc progress, int32_t reserved,
                                      int16_t* frameCount);
// readjpgfile: scale must be 1 (full size).
typedef int16_t(WINAPI* ReadJpgProc)(const char* file, int16_t bits, int16_t scale,
                                      int16_t dither, HBITMAP* bitmap, HPALETTE* palette,
                                      void* data, ProgressProc progress, int32_t reserved);
// readpcdfile: always ErrUnsupportedFormat.
typedef int16_t(WINAPI* ReadPcdProc)(const char* file, int16_t bits, int16_t dither,
                                      int16_t pcdMode, HBITMAP* bitmap, HPALETTE* palette,
                                      void* data, ProgressProc progress, int32_t reserved);
// DdbtoDib: packs the bitmap as a DIB (40-byte header, colour table, bits)
// into movable global memory at *dib (the caller frees it). bits 1, 4, 8,
// 24 (0: the bitmap's own). palette 0: the bitmap's own colours. *size
// receives the DIB's size in bytes when size is not null.
typedef int16_t(WINAPI* DdbToDibProc)(HBITMAP bitmap, HPALETTE palette, int16_t bits,
                                       int32_t flags, HGLOBAL* dib, ProgressProc progress,
                                       int32_t* size, int32_t dither, void* data,
                                       int32_t reserved);

// --- I3TIF32.DLL ----------------------------------------------------------
// readtiffile: page counted from 0; percent must be 100.
typedef int16_t(WINAPI* ReadTifProc)(const char* file, int16_t bits, int16_t dither,
                                      int16_t page, int16_t percent, HBITMAP* bitmap,
                                      HPALETTE* palette, void* data, ProgressProc progress,
                                      int32_t reserved);
// writetiffile: compression 1, 2, 3, 4, 5 or 32773 (passed as -32763);
// bits 0 (the bitmap's own), 1, 4, 8, 24; CCITT codes always write 1 bit.
// append 1 adds the page at the end of an existing file, 0 replaces it.
typedef int16_t(WINAPI* WriteTifProc)(const char* file, int16_t compression, int16_t bits,
                                       int16_t append, HBITMAP bitmap, HPALETTE palette,
                                       void* data, ProgressProc progress, int32_t reserved);
// getinfo: page counted from 0. xdpi receives the X resolution in dots per
// inch (0 when absent). On failure every output is 0.
typedef int16_t(WINAPI* GetInfoProc)(const char* file, int16_t page, int32_t* width,
                                      int32_t* height, int16_t* compression, int32_t* xdpi,
                                      int16_t* pageCount, int16_t* bitsPerPixel);
// writetag: page counted from 1 (1 = the first page).
typedef int16_t(WINAPI* WriteTagProc)(const char* file, int32_t page, int32_t tag,
                                       int32_t value);

// --- I3DXF32.DLL ----------------------------------------------------------
typedef ReadProc ReadDxfProc;  // readdxftoddb: always ErrUnsupportedFormat
typedef int16_t(WINAPI* GetDxfInfoProc)(const char* file, int16_t* width, int16_t* height,
                                         int16_t* bits);  // ErrUnsupportedFormat, outputs 0

// --- ilanot32.dll ---------------------------------------------------------
typedef int16_t(__cdecl* AnnoDoneProc)(void* data);  // after each finished edit
typedef int32_t(WINAPI* AnnoCtlProc)(void* control);  // IsAnnotation, DestroyAnnotation,
                                                      // ClearAnnotation, RubberBandOFF
typedef int32_t(WINAPI* MouseMonProc)(void* control, uint32_t message, uint32_t wparam,
                                      uint32_t point);
typedef int32_t(WINAPI* InitAnnotationProc)(void* control, HWND window, void* data,
                                            AnnoDoneProc done, const char* iniPath);
typedef int32_t(WINAPI* DrawAnnotationProc)(void* control, double zoom, int32_t scrollX,
                                            int32_t scrollY, int16_t centerX, int16_t centerY,
                                            int32_t scrollbarWidth, int32_t param);
typedef int32_t(WINAPI* HardDrawAnnotationProc)(void* control, HBITMAP bitmap);
typedef int32_t(WINAPI* MenuMsgProc)(void* control, uint32_t command);
typedef int32_t(WINAPI* AnnoFileProc)(void* control, int32_t page, const char* file);
// The rest (never called by the image control):
typedef int32_t(WINAPI* StreamSaveProc)(void* control, HGLOBAL* out);
typedef int32_t(WINAPI* StreamLoadProc)(void* control, HGLOBAL in);
typedef int32_t(WINAPI* CreateBoxProc)(void* control, int32_t left, int32_t top,
                                       int32_t right, int32_t bottom, COLORREF colour);
typedef int32_t(WINAPI* CreatePointsProc)(void* control, const POINT* points, int32_t count,
                                          COLORREF colour);
typedef int32_t(WINAPI* CreateTextProc)(void* control, int32_t x, int32_t y, const char* text,
                                        COLORREF colour);
typedef int32_t(WINAPI* CreateImageProc)(void* control, int32_t left, int32_t top,
                                         int32_t right, int32_t bottom, HBITMAP bitmap);
typedef int32_t(WINAPI* RemoveAnnotationProc)(void* control, int32_t index);
typedef int32_t(WINAPI* StreamRemoveProc)(void* control, int32_t index, HGLOBAL* out);
typedef int32_t(WINAPI* InsertAnnotationProc)(void* control, int32_t index, void* source,
                                              int32_t sourceIndex);
typedef int32_t(WINAPI* StreamInsertProc)(void* control, int32_t index, HGLOBAL in);
typedef int32_t(WINAPI* ExchangeAnnotationProc)(void* control, int32_t a, int32_t b);
typedef int32_t(WINAPI* StreamExchangeProc)(void* control, int32_t index, HGLOBAL in);
typedef int32_t(WINAPI* CopyAnnotationProc)(void* control, int32_t index, void* target);
typedef int32_t(WINAPI* StreamCopyProc)(void* control, int32_t index, HGLOBAL* out);

// --- I3SPEC32.DLL ---------------------------------------------------------
// Transitions: FXSkipHorizontal, FXSkipVertical, FXSkipDiagonals and
// FXSkipDiagonalSquares draw the bitmap onto the DC at (0, 0) step by step
// (bands, stripes or squares colRowThick pixels wide; below 1 counts as 1),
// pausing delay milliseconds between steps; FXSkipRectangles the same in
// rings. Synchronous; they return 1 when all of the bitmap was drawn, 0 for
// a DC or bitmap that is none (nothing drawn then).
typedef int32_t(WINAPI* FXSkipProc)(HDC dc, HBITMAP bitmap, int32_t colRowThick, int32_t delay);
typedef int32_t(WINAPI* FXRectanglesProc)(HDC dc, HBITMAP bitmap, int32_t delay);

// MenuMsg commands: choose the tool for the next mouse drag, or act.
enum AnnoCommand : uint32_t {
  AnnoToolNone = 0x7100,
  AnnoToolRectangle = 0x7101,
  AnnoToolLine = 0x7102,
  AnnoToolText = 0x7103,
  AnnoToolEllipse = 0x7104,
  AnnoToolHilite = 0x7105,
  AnnoDeleteLast = 0x7110,
  AnnoClearAll = 0x7111,
};

}  // namespace imagelib
