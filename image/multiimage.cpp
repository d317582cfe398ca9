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

namespace image {
namespace {

bool FileExists(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// A bitmap resource of the program, by number when the name reads wholly
// as one, with a palette from its colour table.
bool LoadResourceBitmap(const std::string& resName, Bitmap& bitmap) {
  HINSTANCE module = ::GetModuleHandleA(nullptr);
  char* end = nullptr;
  long number = std::strtol(resName.c_str(), &end, 10);
  const bool numeric = !resName.empty() && end && *end == '\0' && number > 0 && number < 65536;
  LPCSTR id = numeric ? MAKEINTRESOURCEA(number) : resName.c_str();
  if (!::FindResourceA(module, id, MAKEINTRESOURCEA(2))) return false;
  auto bmp = static_cast<HBITMAP>(::LoadImageA(module, id, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!bmp) return false;
  HPALETTE palette = nullptr;
  DIBSECTION ds{};
  if (::GetObjectA(bmp, sizeof ds, &ds) == sizeof ds && ds.dsBmih.biBitCount <= 8) {
    RGBQUAD table[256];
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    UINT n = ::GetDIBColorTable(dc, 0, 256, table);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    if (n > 0) {
      std::vector<BYTE> mem(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
      auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
      lp->palVersion = 0x300;
      lp->palNumEntries = WORD(n);
      for (UINT i = 0; i < n; ++i)
        lp->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
      palette = ::CreatePalette(lp);
    }
  }
  bitmap.SetPalette(palette);
  bitmap.SetHandle(bmp);
  return true;
}

// An icon file drawn into a 24-bit bitmap on the control's colour.
void LoadIconFile(const std::string& file, COLORREF back, Bitmap& bitmap) {
  auto icon = static_cast<HICON>(::LoadImageA(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  if (!icon) throw gui::EInvalidGraphic("The icon " + file + " cannot be read.");
  gui::IconHandle owner(icon);
  ICONINFO ii{};
  ::GetIconInfo(icon, &ii);
  BITMAP bm{};
  ::GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
  const int w = bm.bmWidth, h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
  if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
  if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP out = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!out) throw gui::EInvalidGraphic("Not enough memory for the icon " + file + ".");
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, out);
  RECT r{0, 0, w, h};
  HBRUSH brush = ::CreateSolidBrush(back);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  ::DrawIconEx(dc, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  bitmap.SetPalette(nullptr);
  bitmap.SetIcon(out, owner.Release());  // drawn as an icon on screen
}

// A Windows metafile (placeable or plain) played into a 24-bit bitmap.
void LoadMetafile(const std::string& file, COLORREF back, Bitmap& bitmap) {
  gui::FileHandle f(::CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!f || !::GetFileSizeEx(f.Get(), &size) || size.QuadPart < 40 || size.QuadPart > (64 << 20))
    throw gui::EInvalidGraphic("The metafile " + file + " cannot be read.");
  std::vector<BYTE> data(size_t(size.QuadPart));
  DWORD got = 0;
  if (!::ReadFile(f.Get(), data.data(), DWORD(data.size()), &got, nullptr) || got != data.size())
    throw gui::EInvalidGraphic("The metafile " + file + " cannot be read.");
  size_t offset = 0;
  int w = 256, h = 256;
  uint32_t key = 0;
  std::memcpy(&key, data.data(), 4);
  if (key == 0x9AC6CDD7u) {  // placeable header: bounds and units per inch
    int16_t box[4];
    uint16_t inch = 0;
    std::memcpy(box, data.data() + 6, sizeof box);
    std::memcpy(&inch, data.data() + 14, 2);
    if (inch > 0) {
      w = (box[2] - box[0]) * 96 / inch;
      h = (box[3] - box[1]) * 96 / inch;
    }
    offset = 22;
  }
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) throw gui::EInvalidGraphic("The metafile " + file + " is damaged.");
  METAFILEPICT mfp{MM_ANISOTROPIC, w * 2540 / 96, h * 2540 / 96, nullptr};
  HENHMETAFILE emf = ::SetWinMetaFileBits(UINT(data.size() - offset), data.data() + offset, nullptr, &mfp);
  if (!emf) throw gui::EInvalidGraphic("The metafile " + file + " is damaged.");
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP out = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!out) {
    ::DeleteEnhMetaFile(emf);
    throw gui::EInvalidGraphic("Not enough memory for the metafile " + file + ".");
  }
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, out);
  RECT r{0, 0, w, h};
  HBRUSH brush = ::CreateSolidBrush(back);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  ::PlayEnhMetaFile(dc, emf, &r);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  bitmap.SetPalette(nullptr);
  bitmap.SetMetafile(out, emf);  // drawn as a metafile on screen
}

// Size of the picture's bitmap as a packed DIB: header, colours, rows.
int DibSizeOf(const Bitmap& b) {
  if (b.Empty()) return 0;
  const int bits = b.BitsPerPixel();
  const int colours = bits <= 8 ? (1 << bits) : 0;
  const int stride = ((b.Width() * bits + 31) / 32) * 4;
  return 40 + colours * 4 + stride * b.Height();
}

template <class E>
bool EnumFromIdent(const gui::formfile::Value& v, std::initializer_list<const char*> names, E& out) {
  const std::string& id = v.AsIdent();
  int i = 0;
  for (const char* n : names) {
    if (id == n) {
      out = E(i);
      return true;
    }
    ++i;
  }
  throw gui::EFormError("unknown value '" + id + "'", v.line);
}

}  // namespace

TPMultiImage::TPMultiImage() {
  picture_.onChange = [this] { PictureChanged(); };
  version_ = image::Version();
  BaseColor = gui::clBtnFace;
  SetBounds(0, 0, 105, 105);
  SetTabStop(true);
  grabCursor_ = ::LoadCursorA(::GetModuleHandleA(nullptr), "GRABHAND");
  SetGrabHandCursor(5);
  CreateScrollParts();
  // Bound last, and all or nothing: when binding fails the library is
  // not left loaded and nothing else needs undoing.
  BindAnnotationDll(annoLib_, anno_);
}

TPMultiImage::~TPMultiImage() {
  try {
    const std::string name = AnnotationFileName();
    if (AutoSaveAnno) SaveAnnotations(tiffPage_, name);
    if (anno_.DestroyAnnotation) anno_.DestroyAnnotation(this);
  } catch (...) {
  }
  anno_ = AnnotationEntries{};
  if (annoLib_) ::FreeLibrary(annoLib_);
  annoLib_ = nullptr;
  picture_.onChange = nullptr;
}

void TPMultiImage::Loaded() {
  componentLoaded_ = true;
  if (!HandleAllocated() && Parent()) CreateHandle(Parent());
  if (HandleAllocated()) {
    for (gui::ScrollBar* bar : {vertBar_.get(), horzBar_.get()}) {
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
    anno_.InitAnnotation(this, Handle(), this, &TPMultiImage::AnnoDoneCallback, ini.c_str());
  }
}

void TPMultiImage::GetCreateParams(gui::CreateParams& params) {
  gui::Control::GetCreateParams(params);
  params.style |= WS_TABSTOP;
  if (borderStyle_ == TBorderStyle::bsSingle) params.style |= WS_BORDER;
}

bool TPMultiImage::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (OnAnimationMessage(msg)) {
    result = 0;
    return true;
  }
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
    if (!v && anno_.RubberBandOFF) anno_.RubberBandOFF(this);
    Invalidate();
  }
  PostNotify();  // on every write
}

void TPMultiImage::SetJPegSaveQuality(int v) { jpegSaveQuality_ = ClampPercentSetting(v, 25); }
void TPMultiImage::SetJPegSaveSmooth(int v) { jpegSaveSmooth_ = ClampPercentSetting(v, 5); }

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
  if (!onProgress) return true;
  std::string text = ProgressText();
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  onProgress(this, progress, text, cancel);
  return !cancel;
}

void TPMultiImage::DoIlibError() {
  if (onIlibError) {
    char copy[256] = {};
    std::strncpy(copy, LastErrorText().c_str(), 255);
    onIlibError(this, LastErrorCode(), LastErrorText(), copy);
  } else {
    ShowErrorBox(LastErrorText());
  }
}

int16_t __cdecl TPMultiImage::ImageDllProgress(int16_t progress, void* data) {
  if (!data) return 1;
  try {
    return static_cast<TPMultiImage*>(data)->DoProgress(progress) ? 1 : 0;
  } catch (...) {
    return 0;  // nothing may unwind through the library
  }
}

int16_t __cdecl TPMultiImage::AnnoDoneCallback(void* data) {
  if (!data) return 0;
  auto* self = static_cast<TPMultiImage*>(data);
  if (self->onAnnoDone) self->onAnnoDone(self);
  return 1;
}

std::string TPMultiImage::AnnotationFileName() const {
  return image::AnnotationFileName(AnnoFileName, imageName_);
}

void TPMultiImage::LoadAnnotations(int16_t page, const std::string& fileName) {
  if (!anno_.LoadAnnotation || !FileExists(fileName)) return;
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

void TPMultiImage::SetImageName(const std::string& value) {
  if (transitionRunning_) {
    StoreError(0, "The picture " + value + " was not loaded: the previous one is still being brought on "
                  "screen. Load it again when it shows.");
    DoIlibError();
    return;
  }
  const std::string oldAnno = AnnotationFileName();
  imageName_ = value;
  resetViewPending_ = true;
  const std::string ext = UpperExtension(imageName_);

  if (ext != ".RES" && !FileExists(imageName_)) {
    picture_.Clear();
    resetViewPending_ = false;
    if (imageName_.empty()) return;  // no name: an empty control, nothing to report
    StoreError(0, "The file " + imageName_ + " does not exist.");
    DoIlibError();
    return;
  }
  if (AutoSaveAnno) SaveAnnotations(tiffPage_, oldAnno);
  ClearAnnotations();
  DoProgress(0);
  const auto bits = int16_t(ReadBitsFor(ImageReadRes, ScreenBits()));
  const int16_t dither = ImageDither ? 1 : 0;

  if (ext == ".WMF" || ext == ".ICO") {
    StopMessageAnimation(false);
    if (ILUndo) PushUndo(picture_);
    Bitmap temp;
    try {
      if (ext == ".ICO") LoadIconFile(imageName_, gui::ColorToRGB(GetColor()), temp);
      else LoadMetafile(imageName_, gui::ColorToRGB(GetColor()), temp);
    } catch (...) {
      resetViewPending_ = false;
      throw;
    }
    picture_.TakeFrom(temp);
    GetImageInfo(imageName_);
    resetViewPending_ = false;
    return;
  }
  if (ext == ".SCM" || ext == ".CMS") {
    try {
      if (ILUndo) PushUndo(picture_);
      StopMessageAnimation(true);
      if (ext == ".SCM") StartScrollingMessage(imageName_);
      else StartCreditList(imageName_);
    } catch (const std::exception& e) {
      picture_.Clear();
      ReportException(e);
      CommonEnd();
      return;
    }
    GetImageInfo(imageName_);
    resetViewPending_ = false;
    return;
  }

  auto read = [&](Reader r) {
    return [=](Bitmap& temp) { return ReadImageFile(r, imageName_, bits, dither, temp, this, &ImageDllProgress); };
  };
  if (ext == ".THB" || ext == ".THJ" || ext == ".RES") {
    ReadFn reader;
    if (ext == ".THB") reader = read(Reader::Bmp);
    else if (ext == ".THJ") reader = read(Reader::Jpg);
    else reader = [this](Bitmap& temp) {
      if (LoadResourceBitmap(FileNameStem(imageName_), temp)) return true;
      StoreError(0, "The program has no bitmap resource " + FileNameStem(imageName_) + ".");
      return false;
    };
    Bitmap temp;
    if (!ReadStep(reader, temp)) {
      CommonEnd();
      return;
    }
    Install(temp, !temp.Empty());
    resetViewPending_ = false;
    return;
  }

  std::string type;
  static const std::map<std::string, std::string> kTypes = {
      {".BMP", "BMP"}, {".PNG", "PNG"}, {".GIF", "GIF"}, {".TIF", "TIF"},  {".TIFF", "TIF"},
      {".TGA", "TGA"}, {".PCX", "PCX"}, {".EPS", "EPS"}, {".PCD", "PCD"},  {".DXF", "DXF"},
      {".JPEG", "JPEG"}, {".JPG", "JPEG"}};
  auto it = kTypes.find(ext);
  if (it != kTypes.end()) {
    type = it->second;
  } else {
    try {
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
    reader = read(r->second);
  } else if (type == "PCD") {
    reader = [=](Bitmap& temp) {
      return ReadPcdFile(imageName_, bits, dither, int16_t(PCDMode), temp, this, &ImageDllProgress);
    };
  } else if (type == "TIF" || type == "TIFF") {
    TiffPageStep(bits, dither);
    CommonEnd();
    return;
  }
  if (reader) {
    Bitmap temp;
    if (ReadStep(reader, temp)) Install(temp, !temp.Empty());
  }
  CommonEnd();
}

bool TPMultiImage::ReadStep(const ReadFn& reader, Bitmap& temp) {
  try {
    StopMessageAnimation(false);
    if (!reader(temp)) DoIlibError();
    return true;
  } catch (const std::exception& e) {
    picture_.Clear();
    ReportException(e);
    return false;
  }
}

void TPMultiImage::Install(Bitmap& temp, bool readOk, bool describe) {
  // A plain bitmap that the new one replaces at once goes to the undo
  // ring as it is: a copy of a whole page costs as much as reading one.
  const bool replaced = !temp.Empty() && FXMethod == TFXMethod::FXNone && picture_.Kind() == GraphicKind::Bitmap;
  if (ILUndo && replaced) PushUndoTaking(picture_);
  else if (ILUndo) PushUndo(picture_);
  if (temp.Empty()) {
    if (picture_.Empty()) PictureChanged();
    else picture_.Clear();
  } else if (FXMethod != TFXMethod::FXNone) {
    RunTransition(temp);
  } else {
    picture_.SetPalette(temp.ReleasePalette());
    picture_.SetHandle(temp.ReleaseHandle());
  }
  if (describe) GetImageInfo(imageName_, readOk);
}

void TPMultiImage::TiffPageStep(int16_t bits, int16_t dither) {
  Bitmap temp;
  const int16_t requested = tiffPage_;
  auto pastTheEnd = [&](int16_t count) {
    infoPageCount_ = count;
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
  DescribeTiff(imageName_);
  Install(temp, true, false);
}

void TPMultiImage::CommonEnd() {
  resetViewPending_ = false;
  if (AutoLoadAnno) LoadAnnotations(tiffPage_, AnnotationFileName());
  PostNotify();
  if (onFinishedLoadSave) onFinishedLoadSave(this);
}

bool TPMultiImage::GetImageInfo(const std::string& fileName) { return GetImageInfo(fileName, true); }

bool TPMultiImage::GetImageInfo(const std::string& fileName, bool reportErrors) {
  const std::string key = UpperExtension(fileName).substr(0, 4);
  tiffInfoOk_ = false;
  if (key == ".RES") {
    infoFormat_ = "RES";
    infoWidth_ = picture_.Width();
    infoHeight_ = picture_.Height();
    infoBits_ = 0;
    infoCompression_ = "BMP";
    infoFileSize_ = DibSizeOf(picture_);
    return true;
  }
  if (key == ".WMF" || key == ".ICO" || key == ".SCM" || key == ".CMS") {
    const int64_t size = FileSizeOf(fileName);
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
  if (!ok && reportErrors) DoIlibError();
  return ok;
}

// A TIFF's page `TiffPage`, whatever the file's extension (the page step
// also reads TIFFs that the codec's file information recognised by content).
bool TPMultiImage::DescribeTiff(const std::string& fileName) {
  TiffInfo info;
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
      ok = WriteTifFile(defSaveFilename_, code, TiffAppend, bits, picture_, this, &ImageDllProgress);
    }
    if (!ok) DoIlibError();
  } catch (const std::exception& e) {
    ReportException(e);
  }
  if (onFinishedLoadSave) onFinishedLoadSave(this);
  return ok;
}

// --- form file ------------------------------------------------------------------------

bool TPMultiImage::SetProperty(const std::string& name, const gui::formfile::Value& v) {
  using Setter = void (*)(TPMultiImage&, const gui::formfile::Value&);
  static const std::map<std::string, Setter> kSetters = {
      {"GrabHandCursor", [](TPMultiImage& c, const auto& v) { c.SetGrabHandCursor(v.AsInt()); }},
      {"AutoSize", [](TPMultiImage& c, const auto& v) { c.SetAutoSize(v.AsBool()); }},
      {"Center", [](TPMultiImage& c, const auto& v) { c.SetCenter(v.AsBool()); }},
      {"BorderStyle", [](TPMultiImage& c, const auto& v) {
         TBorderStyle b{};
         EnumFromIdent(v, {"bsNone", "bsSingle"}, b);
         c.SetBorderStyle(b);
       }},
      {"AutoLoadAnno", [](TPMultiImage& c, const auto& v) { c.AutoLoadAnno = v.AsBool(); }},
      {"AutoSaveAnno", [](TPMultiImage& c, const auto& v) { c.AutoSaveAnno = v.AsBool(); }},
      {"AnnoFileName", [](TPMultiImage& c, const auto& v) { c.AnnoFileName = v.AsString(); }},
      {"EditAnnotat", [](TPMultiImage& c, const auto& v) { c.SetEditAnnotat(v.AsBool()); }},
      {"Scrolling", [](TPMultiImage& c, const auto& v) { c.SetScrolling(v.AsBool()); }},
      {"ShowScrollbars", [](TPMultiImage& c, const auto& v) { c.SetShowScrollbars(v.AsBool()); }},
      {"B_W_CopyFlags", [](TPMultiImage& c, const auto& v) {
         BWCopyFlags flags = 0;
         static const char* kNames[] = {"C_DEL", "C_AND", "C_OR", "C_ANTIALIAS", "C_ANTIALIAS256"};
         for (const std::string& item : v.AsSet()) {
           bool known = false;
           for (int i = 0; i < 5; ++i)
             if (item == kNames[i]) flags |= BWCopyFlags(1u << i), known = true;
           if (!known) throw gui::EFormError("unknown value '" + item + "'", v.line);
         }
         c.B_W_CopyFlags = flags;
       }},
      {"ILUndo", [](TPMultiImage& c, const auto& v) { c.ILUndo = v.AsBool(); }},
      {"ReduceDither", [](TPMultiImage& c, const auto& v) {
         EnumFromIdent(v, {"IL_BAYER", "IL_BURKES", "IL_FLOYD", "IL_GRAYSCALE"}, c.ReduceDither);
       }},
      {"RotateBackColor", [](TPMultiImage& c, const auto& v) { c.RotateBackColor = v.AsColor(); }},
      {"FXMethod", [](TPMultiImage& c, const auto& v) {
         EnumFromIdent(v, {"FXNone", "FXHorizontal", "FXVertical", "FXDiagonal", "FXDiagonalSquares",
                           "FXRectangles"}, c.FXMethod);
       }},
      {"FXDelay", [](TPMultiImage& c, const auto& v) { c.FXDelay = v.AsInt(); }},
      {"FXColRowThick", [](TPMultiImage& c, const auto& v) { c.FXColRowThick = v.AsInt(); }},
      {"DefSaveFilename", [](TPMultiImage& c, const auto& v) { c.SetDefSaveFilename(v.AsString()); }},
      {"PCDMode", [](TPMultiImage& c, const auto& v) {
         EnumFromIdent(v, {"pcd_BASE16", "pcd_BASE4", "pcd_BASE"}, c.PCDMode);
       }},
      {"ImageName", [](TPMultiImage& c, const auto& v) { c.SetImageName(v.AsString()); }},
      {"ImageDither", [](TPMultiImage& c, const auto& v) { c.ImageDither = v.AsBool(); }},
      {"ImageReadRes", [](TPMultiImage& c, const auto& v) {
         EnumFromIdent(v, {"lColorVga", "lMonoChrome", "lColor16", "lColor256", "lColorTrue", "lAutoMatic"},
                       c.ImageReadRes);
       }},
      {"BlitMode", [](TPMultiImage& c, const auto& v) {
         TBlitMode m{};
         EnumFromIdent(v, {"sLight", "sDark", "sLightest"}, m);
         c.SetBlitMode(m);
       }},
      {"ImageWriteRes", [](TPMultiImage& c, const auto& v) {
         EnumFromIdent(v, {"sColorVga", "sMonoChrome", "sColor16", "sColor256", "sColorTrue", "sJpegGray",
                           "sAutoMatic"}, c.ImageWriteRes);
       }},
      {"TifSaveCompress", [](TPMultiImage& c, const auto& v) {
         EnumFromIdent(v, {"sNONE", "sCCITT", "sFAXCCITT3", "sFAXCCITT4", "sLZW", "sPACKBITS"}, c.TifSaveCompress);
       }},
      {"TiffPage", [](TPMultiImage& c, const auto& v) { c.SetTiffPage(int16_t(v.AsInt())); }},
      {"TiffAppend", [](TPMultiImage& c, const auto& v) { c.TiffAppend = v.AsBool(); }},
      {"JPegSaveQuality", [](TPMultiImage& c, const auto& v) { c.SetJPegSaveQuality(v.AsInt()); }},
      {"JPegSaveSmooth", [](TPMultiImage& c, const auto& v) { c.SetJPegSaveSmooth(v.AsInt()); }},
      {"RubberBandBtn", [](TPMultiImage& c, const auto& v) {
         EnumFromIdent(v, {"mbLeft", "mbRight", "mbMiddle"}, c.RubberBandBtn);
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
  if (it == kSetters.end()) return gui::Control::SetProperty(name, v);
  it->second(*this, v);
  return true;
}

bool TPMultiImage::BindEvent(const std::string& event, const std::string& handler,
                             const gui::HandlerTable& table, int line) {
  using Progress = void(gui::Object*, int16_t, const std::string&, bool&);
  using Error = void(gui::Object*, int16_t, const std::string&, const char*);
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

void RegisterControls() { gui::RegisterComponentClass<TPMultiImage>("TPMultiImage"); }

}  // namespace image
