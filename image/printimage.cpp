// TPMultiImage's printing: the picture onto gui::Printer()'s canvas.
#include <windows.h>

#include "gui/exception.h"
#include "gui/printer.h"
#include "image/dib.h"
#include "image/dibrules.h"
#include "image/imagelib.h"
#include "image/multiimage.h"

namespace image {

namespace {

// Runs draw inside a job of its own when the control runs the job,
// else inside the caller's. A failed draw aborts a job begun here.
template <class Draw>
void InJob(bool ownJob, Draw draw) {
  gui::PrinterObject& printer = gui::Printer();
  if (!ownJob) {
    if (!printer.Printing()) throw gui::EPrinter("Printer is not currently printing");
    draw(printer.GetCanvas());
    return;
  }
  printer.BeginDoc();
  try {
    draw(printer.GetCanvas());
  } catch (...) {
    printer.Abort();
    throw;
  }
  printer.EndDoc();
}

}  // namespace

int TPMultiImage::HasAnnotations() { return anno_.IsAnnotation ? int(anno_.IsAnnotation(this)) : 0; }

void TPMultiImage::PrintImage(int x, int y, int width, int height) {
  if (infoFormat_ == "ICO" || infoFormat_ == "WMF")
    PrintGraphic(x, y, width, height);
  else
    PrintDib(x, y, width, height);
}

void TPMultiImage::PrintDib(int x, int y, int width, int height) {
  if (picture_.Empty()) throw ErrorInvalid("There is no picture to print.");
  if (width < 1 || height < 1) {
    width = picture_.Width();
    height = picture_.Height();
  }
  ILTDib dib;
  const int depth = PrintDepthFor(picture_.BitsPerPixel());
  bool packed = false;
  // A true-colour picture of few colours (a page read back from a black
  // and white or grey file, say) goes to the printer at 1 or 8 bits: the
  // same pixels in a fraction of the bytes.
  auto pack = [&](const Bitmap& bitmap) {
    return (depth == 24 && dib.FromFewColours(bitmap)) || dib.FromBitmap(bitmap, depth);
  };
  if (HasAnnotations() > 0) {
    Bitmap copy;
    copy.Assign(picture_);
    if (anno_.HardDrawAnnotation && !copy.Empty()) anno_.HardDrawAnnotation(this, copy.Handle());
    packed = pack(copy);
  } else {
    packed = pack(picture_);
  }
  if (!packed) throw ErrorInvalid("The picture cannot be prepared for printing (not enough memory?).");
  InJob(P_Begin_End_Doc, [&](gui::Canvas& canvas) {
    const int lines = ::StretchDIBits(canvas.Handle(), x, y, width, height, 0, 0, dib.DibWidth(),
                                      dib.DibHeight(), dib.DibBits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    if (lines == 0 || lines == int(GDI_ERROR))
      throw ErrorInvalid("The printer did not accept the picture.");
  });
}

void TPMultiImage::PrintGraphic(int x, int y, int width, int height) {
  if (picture_.Empty()) throw ErrorInvalid("There is no picture to print.");
  if (width < 1 || height < 1) {
    width = picture_.Width();
    height = picture_.Height();
  }
  InJob(P_Begin_End_Doc, [&](gui::Canvas& canvas) {
    canvas.StretchDraw(RECT{x, y, x + width, y + height}, picture_.Handle());
  });
}

}  // namespace image
