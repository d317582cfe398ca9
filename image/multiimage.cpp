/*
 * Implements the multi-image control: window setup, messages, annotation hooks, picture loading,
 * TIFF page saving and form-file binding. SetImageName picks a loader by extension through
 * LoadByKind. Each loader fills a temporary Bitmap and hands it to Install, which pushes undo,
 * runs a transition or takes the handles into picture_. What the loader returns decides whether an
 * error report or FinishLoad (annotations, notification, handler) follows. Errors are recorded
 * with StoreError and shown by DoIlibError, which calls the OnIlibError handler when one is bound
 * and otherwise shows an error box.
 */
#include "image/multiimage.h"

#include <cctype>
#include <cstring>
#include <exception>
#include <map>
#include <vector>

#include "gui/exception.h"
#include "gui/screen.h"
#include "image/animation.h"
#include "image/errorbox.h"
#include "image/imagelib.h"
#include "image/imagerules.h"
#include "image/undo.h"
#include "win/files.h"

namespace image {
namespace {

using win::FileExists;

// A bitmap resource of the program, by number when the name reads wholly
// as one, with a palette from its colour table.
bool LoadResourceBitmap(const std::string& resName, Bitmap& bitmap) {
  HINSTANCE module = ::GetModuleHandleA(nullptr);
  char* end = nullptr;
  long number = std::strtol(resName.c_str(), &end, 10);
  // Only a name that parses wholly as a number from 1 to 65535 becomes an integer id; "12a" or "0"
  // is looked up by name.
  const bool numeric = !resName.empty() && end && *end == '\0' && number > 0 && number < 65536;
  LPCSTR id = numeric ? MAKEINTRESOURCEA(number) : resName.c_str();
  // Checks for a resource of the standard bitmap type first, so a missing one returns false before
  // LoadImageA is tried.
  if (!::FindResourceA(module, id, MAKEINTRESOURCEA(2))) return false;
  // A DIB section lets GetObjectA below return a full DIBSECTION, including the bit depth used to
  // decide on a palette.
  auto bmp = static_cast<HBITMAP>(::LoadImageA(module, id, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!bmp) return false;
  HPALETTE palette = nullptr;
  DIBSECTION ds{};
  // Only depths of 8 bits or fewer carry a colour table; deeper bitmaps get a null palette.
  if (::GetObjectA(bmp, sizeof ds, &ds) == sizeof ds && ds.dsBmih.biBitCount <= 8) {
    RGBQUAD table[256];
    HDC dc = ::CreateCompatibleDC(nullptr);
    // GetDIBColorTable reads from the bitmap selected into a DC, so it is selected in and out
    // around the call.
    HGDIOBJ old = ::SelectObject(dc, bmp);
    UINT n = ::GetDIBColorTable(dc, 0, 256, table);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    if (n > 0) {
      // Header and n entries are laid out in one block, as CreatePalette expects.
      std::vector<BYTE> mem(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
      auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
      lp->palVersion = 0x300;
      lp->palNumEntries = WORD(n);
      for (UINT i = 0; i < n; ++i)
        lp->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
      palette = ::CreatePalette(lp);
    }
  }
  // The palette is set before the handle, and it is null when there was no colour table.
  bitmap.SetPalette(palette);
  bitmap.SetHandle(bmp);
  return true;
}

// An icon file drawn into a 24-bit bitmap on the control's colour.
void LoadIconFile(const std::string& file, COLORREF back, Bitmap& bitmap) {
  gui::IconHandle icon(static_cast<HICON>(::LoadImageA(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE)));
  if (!icon) throw gui::EInvalidGraphic("The icon " + file + " cannot be read.");
  int w = 0, h = 0;
  {
    ICONINFO ii{};
    ::GetIconInfo(icon.Get(), &ii);
    // GetIconInfo creates colour and mask bitmaps that the caller owns; the handles delete them
    // when the block closes.
    const gui::BitmapHandle color(ii.hbmColor), mask(ii.hbmMask);
    BITMAP bm{};
    ::GetObjectA(color ? color.Get() : mask.Get(), sizeof bm, &bm);
    w = bm.bmWidth;
    h = color ? bm.bmHeight : bm.bmHeight / 2;  // a mask alone holds the AND and XOR halves
  }
  // Drawn onto the control's colour at the icon's own size; for example, a 32-by-64 mask-only icon
  // is rendered 32 by 32.
  Rendering rendering = RenderGraphic(icon.Get(), w, h, back);
  if (!rendering.bitmap) throw gui::EInvalidGraphic("Not enough memory for the icon " + file + ".");
  bitmap.SetPalette(nullptr);
  // Releasing both handles passes their ownership to the bitmap.
  bitmap.SetIcon(rendering.bitmap.Release(), icon.Release());  // drawn as an icon on screen
}

// A Windows metafile (placeable or plain) played into a 24-bit bitmap.
void LoadMetafile(const std::string& file, COLORREF back, Bitmap& bitmap) {
  gui::FileHandle f(::CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  // Files outside 40 bytes to 64 MB are refused before any allocation.
  if (!f || !::GetFileSizeEx(f.Get(), &size) || size.QuadPart < 40 || size.QuadPart > (64 << 20))
    throw gui::EInvalidGraphic("The metafile " + file + " cannot be read.");
  std::vector<BYTE> data(size_t(size.QuadPart));
  DWORD got = 0;
  // A short read is treated the same as a failed one.
  if (!::ReadFile(f.Get(), data.data(), DWORD(data.size()), &got, nullptr) || got != data.size())
    throw gui::EInvalidGraphic("The metafile " + file + " cannot be read.");
  size_t offset = 0;
  int w = 256, h = 256;
  uint32_t key = 0;
  std::memcpy(&key, data.data(), 4);
  if (key == 0x9AC6CDD7u) {  // placeable header: bounds and units per inch
    int16_t box[4];
    uint16_t inch = 0;
    // The bounding box is read from offset 6 and the units per inch from offset 14 of the header.
    std::memcpy(box, data.data() + 6, sizeof box);
    std::memcpy(&inch, data.data() + 14, 2);
    if (inch > 0) {
      // Converted to pixels at 96 per inch. For example, a box of 0,0,1440,720 at 1440 units per
      // inch gives 96 by 48. With zero units the size stays 256 by 256.
      w = (box[2] - box[0]) * 96 / inch;
      h = (box[3] - box[1]) * 96 / inch;
    }
    // The converted bits start after the 22-byte header.
    offset = 22;
  }
  // Also catches a box whose right or bottom lies before its left or top.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) throw gui::EInvalidGraphic("The metafile " + file + " is damaged.");
  // Pixels at 96 per inch are expressed in hundredths of a millimetre, so 96 pixels become 2540.
  METAFILEPICT mfp{MM_ANISOTROPIC, w * 2540 / 96, h * 2540 / 96, nullptr};
  // Converts the Windows metafile bits into an enhanced metafile sized by mfp.
  gui::EnhMetafileHandle emf(::SetWinMetaFileBits(UINT(data.size() - offset), data.data() + offset, nullptr, &mfp));
  if (!emf) throw gui::EInvalidGraphic("The metafile " + file + " is damaged.");
  Rendering rendering = RenderGraphic(emf.Get(), w, h, back);
  if (!rendering.bitmap) throw gui::EInvalidGraphic("Not enough memory for the metafile " + file + ".");
  bitmap.SetPalette(nullptr);
  bitmap.SetMetafile(rendering.bitmap.Release(), emf.Release());  // drawn as a metafile on screen
}

// Size of the picture's bitmap as a packed DIB: header, colours, rows.
int DibSizeOf(const Bitmap& b) {
  if (b.Empty()) return 0;
  const int bits = b.BitsPerPixel();
  const int colours = bits <= 8 ? (1 << bits) : 0;
  // Rows are padded to 32 bits; for example width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32
  // bytes.
  const int stride = ((b.Width() * bits + 31) / 32) * 4;
  // A 40-byte header, 4 bytes per colour entry, then the rows. For example, an 8-bit 100-by-100
  // picture gives 40 + 1024 + 10000 = 11064.
  return 40 + colours * 4 + stride * b.Height();
}

// The names form files give the control's enumerated properties.
template <class T>
using Named = gui::formfile::Named<T>;
constexpr Named<TBorderStyle> kBorderStyleNames[] = {{"bsNone", TBorderStyle::bsNone},
                                                     {"bsSingle", TBorderStyle::bsSingle}};
constexpr Named<TBWImageFlags> kCopyFlagNames[] = {
    {"C_DEL", TBWImageFlags::C_DEL}, {"C_AND", TBWImageFlags::C_AND}, {"C_OR", TBWImageFlags::C_OR},
    {"C_ANTIALIAS", TBWImageFlags::C_ANTIALIAS}, {"C_ANTIALIAS256", TBWImageFlags::C_ANTIALIAS256}};
constexpr Named<TSortDither> kDitherNames[] = {
    {"IL_BAYER", TSortDither::IL_BAYER}, {"IL_BURKES", TSortDither::IL_BURKES},
    {"IL_FLOYD", TSortDither::IL_FLOYD}, {"IL_GRAYSCALE", TSortDither::IL_GRAYSCALE}};
constexpr Named<TFXMethod> kTransitionNames[] = {
    {"FXNone", TFXMethod::FXNone},         {"FXHorizontal", TFXMethod::FXHorizontal},
    {"FXVertical", TFXMethod::FXVertical}, {"FXDiagonal", TFXMethod::FXDiagonal},
    {"FXDiagonalSquares", TFXMethod::FXDiagonalSquares}, {"FXRectangles", TFXMethod::FXRectangles}};
constexpr Named<TPCDMode> kPcdModeNames[] = {
    {"pcd_BASE16", TPCDMode::pcd_BASE16}, {"pcd_BASE4", TPCDMode::pcd_BASE4}, {"pcd_BASE", TPCDMode::pcd_BASE}};
constexpr Named<TLoadResolution> kReadResolutionNames[] = {
    {"lColorVga", TLoadResolution::lColorVga}, {"lMonoChrome", TLoadResolution::lMonoChrome},
    {"lColor16", TLoadResolution::lColor16},   {"lColor256", TLoadResolution::lColor256},
    {"lColorTrue", TLoadResolution::lColorTrue}, {"lAutoMatic", TLoadResolution::lAutoMatic}};
constexpr Named<TBlitMode> kBlitModeNames[] = {
    {"sLight", TBlitMode::sLight}, {"sDark", TBlitMode::sDark}, {"sLightest", TBlitMode::sLightest}};
constexpr Named<TSaveResolution> kWriteResolutionNames[] = {
    {"sColorVga", TSaveResolution::sColorVga}, {"sMonoChrome", TSaveResolution::sMonoChrome},
    {"sColor16", TSaveResolution::sColor16},   {"sColor256", TSaveResolution::sColor256},
    {"sColorTrue", TSaveResolution::sColorTrue}, {"sJpegGray", TSaveResolution::sJpegGray},
    {"sAutoMatic", TSaveResolution::sAutoMatic}};
constexpr Named<TTiffCompression> kTiffCompressionNames[] = {
    {"sNONE", TTiffCompression::sNONE},         {"sCCITT", TTiffCompression::sCCITT},
    {"sFAXCCITT3", TTiffCompression::sFAXCCITT3}, {"sFAXCCITT4", TTiffCompression::sFAXCCITT4},
    {"sLZW", TTiffCompression::sLZW},           {"sPACKBITS", TTiffCompression::sPACKBITS}};
constexpr Named<gui::MouseButton> kMouseButtonNames[] = {
    {"mbLeft", gui::MouseButton::Left}, {"mbRight", gui::MouseButton::Right}, {"mbMiddle", gui::MouseButton::Middle}};

}  // namespace

TPMultiImage::TPMultiImage() {
  // Every picture change reaches PictureChanged; the hook is cleared in the destructor before
  // picture_ goes.
  picture_.onChange = [this] { PictureChanged(); };
  version_ = image::Version();
  BaseColor = gui::clBtnFace;
  SetBounds(0, 0, 105, 105);
  SetTabStop(true);
  grabCursor_ = ::LoadCursorA(::GetModuleHandleA(nullptr), "GRABHAND");
  SetGrabHandCursor(5);
  // The scroll bars and corner panel exist from here on, but they get their windows only in
  // Loaded.
  CreateScrollParts();
  // Bound last, and all or nothing: when binding fails the library is
  // not left loaded and nothing else needs undoing.
  BindAnnotationDll(annoLib_, anno_);
}

TPMultiImage::~TPMultiImage() {
  // Nothing may leave the destructor, so failures in saving or destroying annotations are
  // swallowed.
  try {
    const std::string name = AnnotationFileName();
    if (AutoSaveAnno) SaveAnnotations(tiffPage_, name);
    if (anno_.DestroyAnnotation) anno_.DestroyAnnotation(this);
  } catch (...) {
  }
  // The entries are cleared before FreeLibrary so that no pointer into the unloaded library
  // remains.
  anno_ = AnnotationEntries{};
  if (annoLib_) ::FreeLibrary(annoLib_);
  annoLib_ = nullptr;
  picture_.onChange = nullptr;
}

void TPMultiImage::Loaded() {
  componentLoaded_ = true;
  // A window is created as soon as there is a parent; without one, only the layout below runs.
  if (!HandleAllocated() && Parent()) CreateHandle(Parent());
  if (HandleAllocated()) {
    for (gui::ScrollBar* bar : {vertBar_.get(), horzBar_.get()}) {
      // The parts need the control's window as their parent, so they are created only after it;
      // each gets range 0 to 100 with steps of 5 and 25.
      bar->CreateHandle(this);
      bar->SetParams(0, 0, 100);
      bar->SetSmallChange(5);
      bar->SetLargeChange(25);
    }
    cornerPanel_->SetBevelOuter(gui::Bevel::None);
    cornerPanel_->SetBevelInner(gui::Bevel::None);
    cornerPanel_->CreateHandle(this);
  }
  LayoutScrollBars();
  if (anno_.InitAnnotation) {
    const std::string ini = AnnotationIniPath();
    // this is passed as the data pointer so that AnnoDoneCallback can find the control again.
    anno_.InitAnnotation(this, Handle(), this, &TPMultiImage::AnnoDoneCallback, ini.c_str());
  }
}

void TPMultiImage::GetCreateParams(gui::CreateParams& params) {
  gui::Control::GetCreateParams(params);
  params.style |= WS_TABSTOP;
  if (borderStyle_ == TBorderStyle::bsSingle) params.style |= WS_BORDER;
}

bool TPMultiImage::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  // Animation messages are consumed first and never reach the cases below.
  if (OnAnimationMessage(msg)) {
    result = 0;
    return true;
  }
  // A click takes the focus but is not consumed, so normal handling of the click continues.
  if (msg == WM_LBUTTONDOWN && TabStop() && CanFocus() && !Focused()) SetFocus();
  switch (msg) {
    case WM_GETDLGCODE:  // the shortcut characters come here, not to the form
      result = DLGC_WANTCHARS | DLGC_WANTARROWS;
      return true;
    case WM_COPY:
      CopyToClipboard();
      return true;
    case WM_CUT:
      CutToClipboard();
      return true;
    case WM_PASTE:
      PasteFromClipboard();
      return true;
    default:
      break;
  }
  // While annotations are edited, default handling runs first and then the library receives the
  // command id from the low word.
  if (msg == WM_COMMAND && editAnnotat_ && anno_.MenuMsg) {
    result = DefaultProc(msg, wp, lp);
    anno_.MenuMsg(this, LOWORD(wp));
    return true;
  }
  return false;
}

void TPMultiImage::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  if (HandleAllocated()) {
    LONG style = ::GetWindowLongA(Handle(), GWL_STYLE);
    // SWP_FRAMECHANGED makes the window recompute its frame, so the border shows or goes without
    // recreating the window.
    style = v == TBorderStyle::bsSingle ? (style | WS_BORDER) : (style & ~WS_BORDER);
    ::SetWindowLongA(Handle(), GWL_STYLE, style);
    ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  }
}

void TPMultiImage::SetCenter(bool v) {
  if (v != center_) {
    center_ = v;
    Invalidate();
  }
  PostNotify();  // on every write
}

void TPMultiImage::SetEditAnnotat(bool v) {
  if (v != editAnnotat_) {
    editAnnotat_ = v;
    // Turning editing off also ends any rubber band the library is drawing.
    if (!v && anno_.RubberBandOFF) anno_.RubberBandOFF(this);
    Invalidate();
  }
  PostNotify();  // on every write
}

void TPMultiImage::SetJPegSaveQuality(int v) { jpegSaveQuality_ = ClampPercentSetting(v, 25); }
void TPMultiImage::SetJPegSaveSmooth(int v) { jpegSaveSmooth_ = ClampPercentSetting(v, 5); }

// Posted, not sent, so the notification arrives later through the message loop, with the control's
// pointer in lParam.
void TPMultiImage::PostNotify() {
  ::PostMessageA(NotifyWnd, kImageNotifyMessage, 0, reinterpret_cast<LPARAM>(this));
}

int TPMultiImage::ScreenBits() const {
  if (!HandleAllocated()) return ScreenBitsOfDc(nullptr);
  gui::WindowDc dc(Handle());
  return ScreenBitsOfDc(dc.Get());
}

// --- progress, errors, annotations -------------------------------------------

bool TPMultiImage::DoProgress(int16_t progress) {
  bool cancel = false;
  // Without a handler the operation always continues; the handler gets the progress text in lower
  // case and may set cancel.
  if (!onProgress) return true;
  std::string text = ProgressText();
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  onProgress(this, progress, text, cancel);
  return !cancel;
}

void TPMultiImage::DoIlibError() {
  if (onIlibError) {
    char copy[256] = {};
    // The copy is a zero-filled buffer and at most 255 bytes are copied, so it stays terminated
    // for the handler.
    std::strncpy(copy, LastErrorText().c_str(), 255);
    onIlibError(this, LastErrorCode(), LastErrorText(), copy);
  } else {
    ShowErrorBox(LastErrorText());
  }
}

int16_t __cdecl TPMultiImage::ImageDllProgress(int16_t progress, void* data) {
  // With no control pointer the library is told to go on; 1 continues and 0 stops.
  if (!data) return 1;
  try {
    return static_cast<TPMultiImage*>(data)->DoProgress(progress) ? 1 : 0;
  } catch (...) {
    return 0;  // nothing may unwind through the library
  }
}

int16_t __cdecl TPMultiImage::AnnoDoneCallback(void* data) {
  // Returns 0 only when no control pointer is given, whether or not a handler is bound.
  if (!data) return 0;
  auto* self = static_cast<TPMultiImage*>(data);
  if (self->onAnnoDone) self->onAnnoDone(self);
  return 1;
}

std::string TPMultiImage::AnnotationFileName() const {
  return image::AnnotationFileName(AnnoFileName, imageName_);
}

void TPMultiImage::LoadAnnotations(int16_t page, const std::string& fileName) {
  // Loading needs both the library entry and an existing file; otherwise nothing happens.
  if (!anno_.LoadAnnotation || !FileExists(fileName)) return;
  // The name passed to the library is at most 512 bytes.
  const std::string name = fileName.substr(0, 512);
  anno_.LoadAnnotation(this, page, name.c_str());
}

void TPMultiImage::SaveAnnotations(int16_t page, const std::string& fileName) {
  if (!anno_.SaveAnnotation) return;
  const std::string name = fileName.substr(0, 512);
  anno_.SaveAnnotation(this, page, name.c_str());
}

void TPMultiImage::ClearAnnotations() {
  if (anno_.ClearAnnotation) anno_.ClearAnnotation(this);
}

void TPMultiImage::ReportException(const std::exception& e) {
  StoreError(0, e.what());
  DoIlibError();
}

// --- loading ---------------------------------------------------------------------

namespace {

// Raised for one load: a picture change while it is up starts the new
// picture at zoom 1 from the top left (and fitted again under
// StretchRatio). It falls however the load ends, before what follows the
// load (the missing-file report, annotations, notifications) runs.
class ViewResetScope {
 public:
  explicit ViewResetScope(bool& pending) : pending_(pending) { pending_ = true; }
  ~ViewResetScope() { pending_ = false; }
  ViewResetScope(const ViewResetScope&) = delete;
  ViewResetScope& operator=(const ViewResetScope&) = delete;

 private:
  bool& pending_;
};

}  // namespace

void TPMultiImage::SetImageName(const std::string& value) {
  // During a transition the load is refused and imageName_ keeps the picture being shown.
  if (transitionRunning_) {
    StoreError(0, "The picture " + value + " was not loaded: the previous one is still being brought on "
                  "screen. Load it again when it shows.");
    DoIlibError();
    return;
  }
  // Taken before the name changes, so an automatic save writes to the previous picture's
  // annotation file.
  const std::string oldAnno = AnnotationFileName();
  imageName_ = value;
  AfterLoad after;
  {
    ViewResetScope viewReset(resetViewPending_);
    // The scope closes before the reports below, so their handlers run with the view reset off.
    after = LoadByKind(oldAnno);
  }
  if (after == AfterLoad::ReportMissing) {
    StoreError(0, "The file " + imageName_ + " does not exist.");
    DoIlibError();
  } else if (after == AfterLoad::Finish) {
    FinishLoad();
  }
}

TPMultiImage::AfterLoad TPMultiImage::LoadByKind(const std::string& oldAnno) {
  const std::string ext = UpperExtension(imageName_);
  // A .RES name names a resource, not a file, so it skips the existence check.
  if (ext != ".RES" && !FileExists(imageName_)) {
    picture_.Clear();
    // No name: an empty control, nothing to report.
    return imageName_.empty() ? AfterLoad::Nothing : AfterLoad::ReportMissing;
  }
  // The old picture's annotations are saved and cleared before anything of the new file is read.
  if (AutoSaveAnno) SaveAnnotations(tiffPage_, oldAnno);
  ClearAnnotations();
  DoProgress(0);
  using Loader = AfterLoad (TPMultiImage::*)(const std::string& ext);
  // Built once; the keys are upper case, matching UpperExtension.
  static const std::map<std::string, Loader> kLoaders = {
      {".ICO", &TPMultiImage::LoadDrawing},   {".WMF", &TPMultiImage::LoadDrawing},
      {".SCM", &TPMultiImage::LoadMessage},   {".CMS", &TPMultiImage::LoadMessage},
      {".THB", &TPMultiImage::LoadThumbnail}, {".THJ", &TPMultiImage::LoadThumbnail},
      {".RES", &TPMultiImage::LoadResource}};
  auto it = kLoaders.find(ext);
  // Any extension that is not in the table goes to LoadByCodec.
  return (this->*(it != kLoaders.end() ? it->second : &TPMultiImage::LoadByCodec))(ext);
}

// An icon or a metafile: rendered on the control's colour, and kept to be
// drawn as a graphic. A file that cannot be read raises.
TPMultiImage::AfterLoad TPMultiImage::LoadDrawing(const std::string& ext) {
  StopMessageAnimation(false);
  // Undo keeps the old picture before it is replaced; the loaders below raise on failure, and that
  // leaves SetImageName unhandled.
  if (ILUndo) PushUndo(picture_);
  Bitmap temp;
  if (ext == ".ICO") LoadIconFile(imageName_, gui::ColorToRGB(GetColor()), temp);
  else LoadMetafile(imageName_, gui::ColorToRGB(GetColor()), temp);
  picture_.TakeFrom(temp);
  GetImageInfo(imageName_);
  // Nothing means that no FinishLoad follows, so a drawing loads no annotations and posts no
  // notification.
  return AfterLoad::Nothing;
}

// A scrolling message (.SCM) or a credit list (.CMS) started as the picture.
TPMultiImage::AfterLoad TPMultiImage::LoadMessage(const std::string& ext) {
  try {
    if (ILUndo) PushUndo(picture_);
    StopMessageAnimation(true);
    if (ext == ".SCM") StartScrollingMessage(imageName_);
    else StartCreditList(imageName_);
  } catch (const std::exception& e) {
    picture_.Clear();
    ReportException(e);
    return AfterLoad::Finish;
  }
  GetImageInfo(imageName_);
  return AfterLoad::Nothing;
}

// A thumbnail: a bitmap (.THB) or a JPEG (.THJ) under another extension.
TPMultiImage::AfterLoad TPMultiImage::LoadThumbnail(const std::string& ext) {
  return ReadAndInstall(CodecReader(ext == ".THB" ? Reader::Bmp : Reader::Jpg, ReadBits(), ImageDither ? 1 : 0));
}

// A bitmap resource of the program named by the file name's stem.
TPMultiImage::AfterLoad TPMultiImage::LoadResource(const std::string&) {
  return ReadAndInstall([this](Bitmap& temp) {
    // The resource is named by the stem; a false return leaves its reason stored for the
    // DoIlibError in ReadStep.
    if (LoadResourceBitmap(FileNameStem(imageName_), temp)) return true;
    StoreError(0, "The program has no bitmap resource " + FileNameStem(imageName_) + ".");
    return false;
  });
}

// One read into the picture. A read that raised (the picture then empty)
// asks for the end of a load; thumbnails and resources skip it otherwise.
TPMultiImage::AfterLoad TPMultiImage::ReadAndInstall(const ReadFn& reader) {
  Bitmap temp;
  if (!ReadStep(reader, temp)) return AfterLoad::Finish;
  // readOk follows whether anything was read, so an empty result asks GetImageInfo to stay quiet
  // about errors.
  Install(temp, !temp.Empty());
  return AfterLoad::Nothing;
}

// Every other file through the codec libraries: the format by the
// extension, else by what the file information says of its content.
TPMultiImage::AfterLoad TPMultiImage::LoadByCodec(const std::string& ext) {
  // Settled before the file information, whose error report may run a handler.
  const int16_t bits = ReadBits();
  const int16_t dither = ImageDither ? 1 : 0;
  std::string type;
  static const std::map<std::string, std::string> kTypes = {
      {".BMP", "BMP"}, {".PNG", "PNG"}, {".GIF", "GIF"}, {".TIF", "TIF"},  {".TIFF", "TIF"},
      {".TGA", "TGA"}, {".PCX", "PCX"}, {".EPS", "EPS"}, {".PCD", "PCD"},  {".DXF", "DXF"},
      {".JPEG", "JPEG"}, {".JPG", "JPEG"}};
  // A known extension fixes the format without reading the file information.
  auto it = kTypes.find(ext);
  if (it != kTypes.end()) {
    type = it->second;
  } else {
    try {
      // For other extensions the file information decides, and a failure there is reported and the
      // load still goes on with infoFormat_.
      GetImageInfo(imageName_);
    } catch (const std::exception& e) {
      ReportException(e);
    }
    type = infoFormat_;
  }

  static const std::map<std::string, Reader> kReaders = {
      {"BMP", Reader::Bmp}, {"PNG", Reader::Png}, {"GIF", Reader::Gif}, {"TGA", Reader::Tga},
      {"PCX", Reader::Pcx}, {"EPS", Reader::Eps}, {"DXF", Reader::Dxf}, {"JPEG", Reader::Jpg}};
  ReadFn reader;
  if (auto r = kReaders.find(type); r != kReaders.end()) {
    reader = CodecReader(r->second, bits, dither);
  } else if (type == "PCD") {
    // Copies bits, dither and this; imageName_ is read through this when the reader runs.
    reader = [=](Bitmap& temp) {
      return ReadPcdFile(imageName_, bits, dither, int16_t(PCDMode), temp, this, &ImageDllProgress);
    };
  } else if (type == "TIF" || type == "TIFF") {
    TiffPageStep(bits, dither);
    return AfterLoad::Finish;
  }
  // A format with no reader reads nothing, yet still finishes the load.
  if (reader) ReadAndInstall(reader);
  return AfterLoad::Finish;
}

int16_t TPMultiImage::ReadBits() const { return int16_t(ReadBitsFor(ImageReadRes, ScreenBits())); }

TPMultiImage::ReadFn TPMultiImage::CodecReader(Reader reader, int16_t bits, int16_t dither) {
  // imageName_ is read through the captured this when the reader is called, not when it is made.
  return [=](Bitmap& temp) {
    return ReadImageFile(reader, imageName_, bits, dither, temp, this, &ImageDllProgress);
  };
}

bool TPMultiImage::ReadStep(const ReadFn& reader, Bitmap& temp) {
  try {
    StopMessageAnimation(false);
    // A reader's false is reported but still counts as a completed step, so Install runs with
    // whatever temp holds.
    if (!reader(temp)) DoIlibError();
    return true;
  } catch (const std::exception& e) {
    // Only a raised failure clears the picture and tells the caller to skip Install.
    picture_.Clear();
    ReportException(e);
    return false;
  }
}

void TPMultiImage::Install(Bitmap& temp, bool readOk, bool describe) {
  // A plain bitmap that the new one replaces at once goes to the undo
  // ring as it is: a copy of a whole page costs as much as reading one.
  const bool replaced = !temp.Empty() && FXMethod == TFXMethod::FXNone && picture_.Kind() == GraphicKind::Bitmap;
  // PushUndoTaking takes the old bitmap itself, whereas PushUndo keeps a copy.
  if (ILUndo && replaced) PushUndoTaking(picture_);
  else if (ILUndo) PushUndo(picture_);
  if (temp.Empty()) {
    // An empty result still reports a picture change, even when there is nothing to clear.
    if (picture_.Empty()) PictureChanged();
    else picture_.Clear();
  } else if (FXMethod != TFXMethod::FXNone) {
    // With a transition, temp goes to RunTransition instead of straight into picture_.
    RunTransition(temp);
  } else {
    // The palette is moved before the handle.
    picture_.SetPalette(temp.ReleasePalette());
    picture_.SetHandle(temp.ReleaseHandle());
  }
  // TiffPageStep passes false because it has already described the page.
  if (describe) GetImageInfo(imageName_, readOk);
}

void TPMultiImage::TiffPageStep(int16_t bits, int16_t dither) {
  Bitmap temp;
  // Kept, because pastTheEnd may lower tiffPage_ before the message is built.
  const int16_t requested = tiffPage_;
  auto pastTheEnd = [&](int16_t count) {
    infoPageCount_ = count;
    // For example, with 3 pages and index 5 requested, tiffPage_ becomes 3 and the message says
    // "has 3 page(s); page 6 does not exist".
    if (infoPageCount_ < tiffPage_) tiffPage_ = infoPageCount_;
    StoreError(0, "The file " + imageName_ + " has " + std::to_string(count) + " page(s); page " +
                      std::to_string(requested + 1) + " does not exist.");
    picture_.Clear();
    DoIlibError();
  };
  try {
    DescribeTiff(imageName_);
    StopMessageAnimation(false);
    if (!tiffInfoOk_) {
      // The page could not be described; learn the page count from the
      // first page so that a page past the end is told as such.
      const std::string pageError = LastErrorText();
      const int16_t pageCode = LastErrorCode();
      TiffInfo first;
      // Only a page after the first can lie past the end; a failure on page 0 is reported as it
      // came.
      if (requested > 0 && GetTiffInfo(imageName_, 0, first) && requested >= first.pageCount) {
        pastTheEnd(first.pageCount);
      } else {
        StoreError(pageCode, pageError);
        picture_.Clear();
        DoIlibError();
      }
      return;
    }
    if (requested >= infoPageCount_) {
      pastTheEnd(infoPageCount_);
      return;
    }
    // The page index was checked against the count just above, so a failed read here is a codec
    // error.
    if (!ReadTifFile(imageName_, bits, dither, tiffPage_, temp, this, &ImageDllProgress)) {
      DoIlibError();
      // The picture becomes the empty bitmap the reader left.
      if (ILUndo) PushUndo(picture_);
      picture_.Clear();
      return;
    }
  } catch (const std::exception& e) {
    picture_.Clear();
    ReportException(e);
    return;
  }
  // Described again after the read, so the info fields show the page as read.
  DescribeTiff(imageName_);
  Install(temp, true, false);
}

void TPMultiImage::FinishLoad() {
  if (AutoLoadAnno) LoadAnnotations(tiffPage_, AnnotationFileName());
  PostNotify();
  if (onFinishedLoadSave) onFinishedLoadSave(this);
}

bool TPMultiImage::GetImageInfo(const std::string& fileName) { return GetImageInfo(fileName, true); }

bool TPMultiImage::GetImageInfo(const std::string& fileName, bool reportErrors) {
  // Only the first four characters count, so ".TIFF" is taken as ".TIF" and ".JPEG" as ".JPE".
  const std::string key = UpperExtension(fileName).substr(0, 4);
  // Cleared for every kind; only DescribeTiff sets it again.
  tiffInfoOk_ = false;
  if (key == ".RES") {
    infoFormat_ = "RES";
    infoWidth_ = picture_.Width();
    infoHeight_ = picture_.Height();
    infoBits_ = 0;
    infoCompression_ = "BMP";
    // A resource has no file, so its size is what the bitmap would take as a packed DIB.
    infoFileSize_ = DibSizeOf(picture_);
    return true;
  }
  if (key == ".WMF" || key == ".ICO" || key == ".SCM" || key == ".CMS") {
    const int64_t size = FileSizeOf(fileName);
    // A negative size marks every info field as an error, and false is returned.
    if (size < 0) {
      infoFormat_ = infoCompression_ = "ERR";
      infoWidth_ = infoHeight_ = infoFileSize_ = -1;
      infoBits_ = -1;
      return false;
    }
    infoFormat_ = infoCompression_ = key.substr(1);
    infoWidth_ = picture_.Width();
    infoHeight_ = picture_.Height();
    infoBits_ = 0;
    infoFileSize_ = int(size);
    return true;
  }
  if (key == ".TIF") return DescribeTiff(fileName);
  const int fileSize = int(FileSizeOf(fileName));
  if (key == ".DXF") {
    int16_t w = 0, h = 0, b = 0;
    // The result of GetDxfInfo is not checked; the fields take whatever w, h and b hold
    // afterwards.
    GetDxfInfo(fileName, w, h, b);
    infoFormat_ = "DXF";
    infoWidth_ = w;
    infoHeight_ = h;
    infoBits_ = b;
    infoCompression_ = "DXF";
    infoFileSize_ = fileSize;
    infoPageCount_ = 0;
    return true;
  }
  FileInfo info;
  const bool ok = GetFileInfo(fileName, info);
  infoFormat_ = info.format;
  infoWidth_ = info.width;
  infoHeight_ = info.height;
  infoBits_ = info.bits;
  infoCompression_ = info.compression;
  infoFileSize_ = fileSize;
  infoPageCount_ = 0;
  // Failure is reported only when asked, but the fields are filled from info either way.
  if (!ok && reportErrors) DoIlibError();
  return ok;
}

// A TIFF's page `TiffPage`, whatever the file's extension (the page step
// also reads TIFFs that the codec's file information recognised by content).
bool TPMultiImage::DescribeTiff(const std::string& fileName) {
  TiffInfo info;
  // Success is kept in tiffInfoOk_, while the return value is always true; the fields are filled
  // from info even on failure.
  tiffInfoOk_ = GetTiffInfo(fileName, tiffPage_, info);
  infoFormat_ = "TIF";
  infoWidth_ = info.width;
  infoHeight_ = info.height;
  infoBits_ = info.bitsPerPixel;
  infoCompression_ = info.compressionName;
  infoFileSize_ = int(FileSizeOf(fileName));
  infoPageCount_ = info.pageCount;
  return true;
}

// --- saving ------------------------------------------------------------------------

bool TPMultiImage::SaveToTiff(const std::string& fileName) {
  // A non-empty name also becomes the default for later saves; an empty one uses the current
  // default.
  if (!fileName.empty()) defSaveFilename_ = fileName;
  DoProgress(0);
  bool ok = false;
  try {
    const auto bits = int16_t(SaveBitsForExtension("tif", ImageWriteRes, ScreenBits()));
    const int16_t code = TiffCompressionCode(TifSaveCompress);
    if (defSaveFilename_.empty()) {
      StoreError(0, "No file name was given for the TIFF page.");
    } else if (picture_.Empty()) {
      StoreError(0, "There is no picture to write into " + defSaveFilename_ + ".");
    } else {
      // Writing is tried only with a name and a picture; otherwise the stored reason is shown
      // through DoIlibError.
      ok = WriteTifFile(defSaveFilename_, code, TiffAppend, bits, picture_, this, &ImageDllProgress);
    }
    if (!ok) DoIlibError();
  } catch (const std::exception& e) {
    ReportException(e);
  }
  // The handler runs after every save, whether it succeeded or failed.
  if (onFinishedLoadSave) onFinishedLoadSave(this);
  return ok;
}

// --- form file ------------------------------------------------------------------------

bool TPMultiImage::SetProperty(const std::string& name, const gui::formfile::Value& v) {
  using Setter = void (*)(TPMultiImage&, const gui::formfile::Value&);
  // Built once; each entry converts the form value and goes through the same setter a program
  // would call, so the setters' side effects apply.
  static const std::map<std::string, Setter> kSetters = {
      {"GrabHandCursor", [](TPMultiImage& c, const auto& v) { c.SetGrabHandCursor(v.AsInt()); }},
      {"AutoSize", [](TPMultiImage& c, const auto& v) { c.SetAutoSize(v.AsBool()); }},
      {"Center", [](TPMultiImage& c, const auto& v) { c.SetCenter(v.AsBool()); }},
      {"BorderStyle", [](TPMultiImage& c, const auto& v) {
         c.SetBorderStyle(v.AsEnum(kBorderStyleNames, "border style"));
       }},
      {"AutoLoadAnno", [](TPMultiImage& c, const auto& v) { c.AutoLoadAnno = v.AsBool(); }},
      {"AutoSaveAnno", [](TPMultiImage& c, const auto& v) { c.AutoSaveAnno = v.AsBool(); }},
      {"AnnoFileName", [](TPMultiImage& c, const auto& v) { c.AnnoFileName = v.AsString(); }},
      {"EditAnnotat", [](TPMultiImage& c, const auto& v) { c.SetEditAnnotat(v.AsBool()); }},
      {"Scrolling", [](TPMultiImage& c, const auto& v) { c.SetScrolling(v.AsBool()); }},
      {"ShowScrollbars", [](TPMultiImage& c, const auto& v) { c.SetShowScrollbars(v.AsBool()); }},
      {"B_W_CopyFlags", [](TPMultiImage& c, const auto& v) {
         BWCopyFlags flags = 0;
         // Each named flag in the set is ORed in, so flags not listed end up cleared.
         for (const std::string& item : v.AsSet())
           flags |= FlagBit(gui::formfile::Lookup(item, kCopyFlagNames, "copy flag", v.line));
         c.B_W_CopyFlags = flags;
       }},
      {"ILUndo", [](TPMultiImage& c, const auto& v) { c.ILUndo = v.AsBool(); }},
      {"ReduceDither", [](TPMultiImage& c, const auto& v) { c.ReduceDither = v.AsEnum(kDitherNames, "dither"); }},
      {"RotateBackColor", [](TPMultiImage& c, const auto& v) { c.RotateBackColor = v.AsColor(); }},
      {"FXMethod", [](TPMultiImage& c, const auto& v) { c.FXMethod = v.AsEnum(kTransitionNames, "transition"); }},
      {"FXDelay", [](TPMultiImage& c, const auto& v) { c.FXDelay = v.AsInt(); }},
      {"FXColRowThick", [](TPMultiImage& c, const auto& v) { c.FXColRowThick = v.AsInt(); }},
      {"DefSaveFilename", [](TPMultiImage& c, const auto& v) { c.SetDefSaveFilename(v.AsString()); }},
      {"PCDMode", [](TPMultiImage& c, const auto& v) { c.PCDMode = v.AsEnum(kPcdModeNames, "PCD mode"); }},
      {"ImageName", [](TPMultiImage& c, const auto& v) { c.SetImageName(v.AsString()); }},
      {"ImageDither", [](TPMultiImage& c, const auto& v) { c.ImageDither = v.AsBool(); }},
      {"ImageReadRes", [](TPMultiImage& c, const auto& v) {
         c.ImageReadRes = v.AsEnum(kReadResolutionNames, "read resolution");
       }},
      {"BlitMode", [](TPMultiImage& c, const auto& v) { c.SetBlitMode(v.AsEnum(kBlitModeNames, "blit mode")); }},
      {"ImageWriteRes", [](TPMultiImage& c, const auto& v) {
         c.ImageWriteRes = v.AsEnum(kWriteResolutionNames, "write resolution");
       }},
      {"TifSaveCompress", [](TPMultiImage& c, const auto& v) {
         c.TifSaveCompress = v.AsEnum(kTiffCompressionNames, "TIFF compression");
       }},
      {"TiffPage", [](TPMultiImage& c, const auto& v) { c.SetTiffPage(int16_t(v.AsInt())); }},
      {"TiffAppend", [](TPMultiImage& c, const auto& v) { c.TiffAppend = v.AsBool(); }},
      {"JPegSaveQuality", [](TPMultiImage& c, const auto& v) { c.SetJPegSaveQuality(v.AsInt()); }},
      {"JPegSaveSmooth", [](TPMultiImage& c, const auto& v) { c.SetJPegSaveSmooth(v.AsInt()); }},
      {"RubberBandBtn", [](TPMultiImage& c, const auto& v) {
         c.RubberBandBtn = v.AsEnum(kMouseButtonNames, "mouse button");
       }},
      {"ScrollbarWidth", [](TPMultiImage& c, const auto& v) { c.SetScrollbarWidth(v.AsInt()); }},
      {"PNGInterLaced", [](TPMultiImage& c, const auto& v) { c.PNGInterLaced = v.AsBool(); }},
      {"P_Begin_End_Doc", [](TPMultiImage& c, const auto& v) { c.P_Begin_End_Doc = v.AsBool(); }},
      {"Stretch", [](TPMultiImage& c, const auto& v) { c.SetStretch(v.AsBool()); }},
      {"StretchRatio", [](TPMultiImage& c, const auto& v) { c.SetStretchRatio(v.AsBool()); }},
      {"Text", [](TPMultiImage& c, const auto& v) { c.SetOverlayText(v.AsString()); }},
      {"TextShadow", [](TPMultiImage& c, const auto& v) { c.SetTextShadow(v.AsBool()); }},
      {"TextShadowColor", [](TPMultiImage& c, const auto& v) { c.TextShadowColor = v.AsColor(); }},
      {"TextLeft", [](TPMultiImage& c, const auto& v) { c.SetTextLeft(v.AsInt()); }},
      {"TextTop", [](TPMultiImage& c, const auto& v) { c.SetTextTop(v.AsInt()); }},
      {"TextRotate", [](TPMultiImage& c, const auto& v) { c.SetTextRotate(v.AsInt()); }},
      {"TextTransParent", [](TPMultiImage& c, const auto& v) { c.SetTextTransParent(v.AsBool()); }},
      {"TileWindow", [](TPMultiImage& c, const auto& v) { c.SetTileWindow(v.AsBool()); }},
      {"AllowRubberBand", [](TPMultiImage& c, const auto& v) { c.AllowRubberBand = v.AsBool(); }},
      {"ZoomBy", [](TPMultiImage& c, const auto& v) { c.ZoomBy = v.AsInt(); }},
  };
  auto it = kSetters.find(name);
  // Names not in the table go to the base control, whose answer is returned.
  if (it == kSetters.end()) return gui::Control::SetProperty(name, v);
  it->second(*this, v);
  return true;
}

bool TPMultiImage::BindEvent(const std::string& event, const std::string& handler,
                             const gui::HandlerTable& table, int line) {
  using Progress = void(gui::Object*, int16_t, const std::string&, bool&);
  using Error = void(gui::Object*, int16_t, const std::string&, const char*);
  // Each handler is fetched with the exact signature of its event.
  if (event == "OnProgress") onProgress = table.Get<Progress>(handler, event, line);
  else if (event == "OnIlibError") onIlibError = table.Get<Error>(handler, event, line);
  else if (event == "OnPictureChanged") onPictureChanged = table.Get<void(gui::Object*)>(handler, event, line);
  else if (event == "OnPaint") onPaint = table.Get<void(gui::Object*)>(handler, event, line);
  else if (event == "OnAnnoDone") onAnnoDone = table.Get<void(gui::Object*)>(handler, event, line);
  else if (event == "OnFinishedLoadSave") onFinishedLoadSave = table.Get<void(gui::Object*)>(handler, event, line);
  else if (event == "OnPaintArea") onPaintArea = table.Get<void(gui::Object*, int, int, int, int)>(handler, event, line);
  else if (event == "OnRubberband")
    onRubberband = table.Get<void(gui::Object*, gui::MouseButton, gui::ShiftState, int, int, int, int)>(handler, event,
                                                                                                         line);
  else return gui::Control::BindEvent(event, handler, table, line);
  return true;
}

// Registers the class under the name that form files use for it.
void RegisterControls() { gui::RegisterComponentClass<TPMultiImage>("TPMultiImage"); }

}  // namespace image
