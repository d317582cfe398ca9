// TPMultiImage: the windowed image control of the image suite. It holds
// one picture, loads it from a file chosen by the file's extension through
// the codec libraries, saves it as a page of a multi-page TIFF, and reports
// progress and codec errors through its events (or an error box).
//
// On a form file:
//   object PMultiImage1: TPMultiImage
//     Visible = False
//     TifSaveCompress = sFAXCCITT4
//     OnProgress = PMultiImage1Progress
//   end
// image::RegisterControls() must have run before such a form is created.
// OnProgress handlers have the signature
//   void(gui::Object* sender, int16_t progress, const std::string& message, bool& cancel)
// and OnIlibError handlers
//   void(gui::Object* sender, int16_t code, const std::string& text, const char* textZ).
//
// Display: zoom, centring, stretching and tiling are drawn (display.cpp),
// with scroll bars (scrollbars.cpp) and the text overlay; icons and
// metafiles are drawn as graphics. The clipboard (clipboard.cpp), keys and
// the mouse (input.cpp: shortcuts, rubber band, grab-hand panning,
// annotation editing) act on the same picture and view. Transitions and the
// scrolling message and credit animations live in animation.cpp.
//
// Printing: PrintImage(x, y, width, height) draws the picture onto
// gui::Printer()'s canvas in printer pixels. With P_Begin_End_Doc False the
// caller runs the print job (BeginDoc ... EndDoc) and the call only draws.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/control.h"
#include "gui/handles.h"
#include "gui/panel.h"
#include "gui/scrollbar.h"
#include "image/annotation.h"
#include "image/bitmap.h"
#include "image/types.h"

namespace image {

struct MessageAnimationState;  // image/animation.h
enum class Reader;             // image/imagelib.h

using ILMesProgress =
    std::function<void(gui::Object* sender, int16_t progress, const std::string& message, bool& cancel)>;
using LibError = std::function<void(gui::Object* sender, int16_t errorCode, const std::string& errorString,
                                    const char* errorPChar)>;
using PaintArea = std::function<void(gui::Object* sender, int x, int y, int xx, int yy)>;
using Rubberband = std::function<void(gui::Object* sender, gui::MouseButton button, gui::ShiftState shift,
                                      int x, int y, int xx, int yy)>;

// The message posted after a load (and after Center, StretchRatio or
// EditAnnotat is written): wParam 0, lParam the control.
constexpr UINT kImageNotifyMessage = WM_USER + 14;  // 1038

enum class TBorderStyle : uint8_t { bsNone, bsSingle };

// Painting could not get a memory device context.
class EOutOfResources : public gui::Exception {
 public:
  EOutOfResources() : gui::Exception("Out of resources. Close some windows and try again") {}
};

class TPMultiImage : public gui::Control {
 public:
  // Binds the annotation library; raises ErrorInvalid when it is missing
  // (the control is then not built and holds nothing).
  TPMultiImage();
  ~TPMultiImage() override;
  const char* ClassName() const override { return "TPMultiImage"; }

  // Completes streaming: marks the control loaded and starts the
  // annotation library with the control's window (made here if needed).
  void Loaded() override;

  // --- picture ------------------------------------------------------------
  // The picture's bitmap. Setting its handle hands the bitmap over to the
  // control (the previous one is freed) and runs PictureChanged.
  Bitmap& Picture() { return picture_; }
  const Bitmap& Picture() const { return picture_; }
  // Assigns a copy of another bitmap into the owned picture.
  void SetPicture(const Bitmap& other) { picture_.Assign(other); }

  // Loads the file by its extension; every write loads, even the same name.
  const std::string& ImageName() const { return imageName_; }
  void SetImageName(const std::string& value);
  int16_t TiffPage() const { return tiffPage_; }
  void SetTiffPage(int16_t page) { if (page != tiffPage_) tiffPage_ = page; }
  // Fills the image information for a file and the current picture.
  bool GetImageInfo(const std::string& fileName);

  // Writes the picture as a TIFF page (new file, or appended while
  // TiffAppend); an empty name writes to the name of the previous save.
  // False when the page was not written; the error went through the error
  // path (OnIlibError or the error box) before. OnFinishedLoadSave fires
  // in every case.
  bool SaveToTiff(const std::string& fileName);

  // --- printing (printimage.cpp) -------------------------------------------------
  // Draws the picture at (x, y) on the printer canvas, width x height
  // printer pixels; a width or height below 1 prints it at its own pixel
  // size. Icons and metafiles (InfoFormat "ICO", "WMF") are stretched as
  // graphics; everything else goes as a DIB with the annotations burned
  // into a copy (the picture itself never changes). With P_Begin_End_Doc
  // each call is one print job of its own. Raises gui::EPrinter from the
  // printer object, and ErrorInvalid when there is no picture, it cannot
  // be packed or the printer refuses it; nothing is printed then, and a
  // job the call began is aborted.
  void PrintImage(int x, int y, int width, int height);
  void PrintDib(int x, int y, int width, int height);
  void PrintGraphic(int x, int y, int width, int height);
  // The annotation library's IsAnnotation for this control (0 unbound);
  // above 0: the control has annotations.
  int HasAnnotations();

  // --- image information of the last file looked at --------------------------
  const std::string& InfoFormat() const { return infoFormat_; }
  int InfoWidth() const { return infoWidth_; }
  int InfoHeight() const { return infoHeight_; }
  int16_t InfoBits() const { return infoBits_; }
  int InfoFileSize() const { return infoFileSize_; }
  const std::string& InfoCompression() const { return infoCompression_; }
  int16_t InfoPageCount() const { return infoPageCount_; }

  // --- progress, errors, annotations -------------------------------------------
  // Fires OnProgress with the running operation's text in lower case;
  // false when the handler asked to cancel.
  bool DoProgress(int16_t progress);
  // Reports the last codec error through OnIlibError, else an error box.
  void DoIlibError();
  // The progress callback handed to every codec entry (1 go on, 0 stop).
  static int16_t __cdecl ImageDllProgress(int16_t progress, void* data);
  static int16_t __cdecl AnnoDoneCallback(void* data);
  std::string AnnotationFileName() const;
  void LoadAnnotations(int16_t page, const std::string& fileName);
  void SaveAnnotations(int16_t page, const std::string& fileName);
  void ClearAnnotations();
  const AnnotationEntries& Annotations() const { return anno_; }
  HMODULE AnnoLib() const { return annoLib_; }

  // --- published properties ---------------------------------------------------
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; PictureChanged(); }
  bool Center() const { return center_; }
  void SetCenter(bool v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool AutoLoadAnno = false;
  bool AutoSaveAnno = false;
  std::string AnnoFileName;
  bool EditAnnotat() const { return editAnnotat_; }
  void SetEditAnnotat(bool v);
  // Writing either always runs PictureChanged. Hiding the bars while
  // scrolled to the far edge moves the view back so no strip stays empty.
  bool Scrolling() const { return scrolling_; }
  void SetScrolling(bool v);
  bool ShowScrollbars() const { return showScrollbars_; }
  void SetShowScrollbars(bool v);
  BWCopyFlags B_W_CopyFlags = FlagBit(TBWImageFlags::C_DEL);
  bool ILUndo = true;
  TSortDither ReduceDither = TSortDither::IL_BAYER;
  gui::Color RotateBackColor = gui::clBtnFace;
  TFXMethod FXMethod = TFXMethod::FXNone;
  int FXDelay = 25;
  int FXColRowThick = 4;
  const std::string& DefSaveFilename() const { return defSaveFilename_; }
  void SetDefSaveFilename(const std::string& v) { defSaveFilename_ = v; }
  TPCDMode PCDMode = TPCDMode::pcd_BASE4;
  bool ImageDither = false;
  TLoadResolution ImageReadRes = TLoadResolution::lAutoMatic;
  TBlitMode BlitMode() const { return blitMode_; }
  void SetBlitMode(TBlitMode v) { blitMode_ = v; Repaint(); }
  TSaveResolution ImageWriteRes = TSaveResolution::sAutoMatic;
  TTiffCompression TifSaveCompress = TTiffCompression::sNONE;
  bool TiffAppend = false;
  uint8_t JPegSaveQuality() const { return jpegSaveQuality_; }
  void SetJPegSaveQuality(int v);
  uint8_t JPegSaveSmooth() const { return jpegSaveSmooth_; }
  void SetJPegSaveSmooth(int v);
  gui::MouseButton RubberBandBtn = gui::MouseButton::Left;
  bool PNGInterLaced = false;
  bool P_Begin_End_Doc = true;
  // Stretch and StretchRatio exclude each other: turning one on turns the
  // other off. StretchRatio keeps the zoom and scroll position it replaced
  // and gives them back when it is turned off.
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool StretchRatio() const { return stretchRatio_; }
  void SetStretchRatio(bool v);
  const std::string& OverlayText() const { return text_; }
  void SetOverlayText(const std::string& v) { if (v != text_) { text_ = v; Invalidate(); } }
  bool TileWindow() const { return tileWindow_; }
  void SetTileWindow(bool v) { if (v != tileWindow_) { tileWindow_ = v; Invalidate(); } }
  bool AllowRubberBand = false;
  double Version() const { return version_; }
  int ZoomBy = 10;

  // --- events -----------------------------------------------------------------
  gui::NotifyEvent onPictureChanged, onPaint, onAnnoDone, onFinishedLoadSave;
  ILMesProgress onProgress;
  LibError onIlibError;
  PaintArea onPaintArea;
  Rubberband onRubberband;

  // The window that receives message 1038; 0 posts it to the thread.
  HWND NotifyWnd = nullptr;

  // --- display (display.cpp) ------------------------------------------------------
  // Draws the control on a canvas: tiled, stretched over the control, at
  // its own size (centred with Center), or scaled by ZoomFactor from
  // (ScrollX, ScrollY) while Scrolling or StretchRatio; the rest is filled
  // with Color. Raises gui's out-of-resources error when no memory device
  // context can be made.
  void Paint(gui::Canvas& canvas);
  // ZoomFactor := the zoom at which the whole bitmap fits the control.
  void FitZoom();

  // --- view state ----------------------------------------------------------------
  double ZoomFactor = 1.0;
  int ScrollX = 0, ScrollY = 0;
  int SavedScrollX = 0, SavedScrollY = 0;
  double SavedZoomFactor = 1.0;
  int16_t CenterOffsetX = 0, CenterOffsetY = 0;
  bool ComponentLoaded() const { return componentLoaded_; }
  gui::Color BaseColor = gui::clBtnFace;
  int AnnoDrawParam = 0;

  // --- message animations and transitions (animation.cpp) --------------------
  // A ".SCM" file scrolls one line of text from right to left, a ".CMS"
  // file rolls its lines upward; both move one step per message the host
  // sends or posts to the control's window (kScrollStepMessage for the
  // first, kCreditStepMessage for the second), made on every (speed + 1)-th
  // message. Loading through ImageName starts them; a file that cannot be
  // shown raises ErrorInvalid (the loader reports it).
  static constexpr UINT kScrollStepMessage = WM_USER + 1;  // 1025
  static constexpr UINT kCreditStepMessage = WM_USER + 2;  // 1026
  void StartScrollingMessage(const std::string& fileName);
  void StartCreditList(const std::string& fileName);
  // Ends a running scrolling message or credit roll, giving the control its
  // colour back; clearPicture empties the picture as well.
  void StopMessageAnimation(bool clearPicture);
  bool MessageAnimationRunning() const { return scrollingMessage_ || creditMessage_; }
  // Where the animation stands (for tests and hosts; never null).
  const MessageAnimationState& MessageAnimation();
  // Makes `incoming` the picture and brings it on screen with the effect of
  // FXMethod: the effect reveals what Paint then shows, so nothing jumps
  // after it. While it runs, step messages do nothing and a load through
  // ImageName is refused (reported through the error path).
  void RunTransition(Bitmap& incoming);
  bool TransitionRunning() const { return transitionRunning_; }

 private:
  bool OnAnimationMessage(UINT msg);
  void ScrollStep();
  void CreditStep();
  void PrepareCreditLine(bool first);
  MessageAnimationState& Animation();
  std::unique_ptr<MessageAnimationState> animation_;
  bool transitionRunning_ = false;

 public:

  // --- scroll bars, text overlay, clipboard, keyboard and mouse ---------------
  // (scrollbars.cpp, display.cpp, clipboard.cpp, input.cpp)
  // The scroll bars and the square between them: windows of their own
  // from Loaded on, out of sight (bounds -1) while the picture fits.
  gui::ScrollBar& VertBar() { return *vertBar_; }
  gui::ScrollBar& HorzBar() { return *horzBar_; }
  gui::Panel& CornerPanel() { return *cornerPanel_; }
  // Shows, places and ranges the bars for the picture, zoom and scroll
  // position (hidden when the picture fits, is stretched, or Scrolling or
  // ShowScrollbars is off).
  void LayoutScrollBars();
  // Repaints each bar and the corner square that is in sight.
  void InvalidateScrollParts();
  int ScrollbarWidth() const { return scrollbarWidth_; }
  void SetScrollbarWidth(int v);  // repaints at once

  // The text overlay: Text (OverlayText) at (TextLeft, TextTop) in Font,
  // turned by TextRotate degrees; each writer repaints on a change.
  bool TextShadow() const { return textShadow_; }
  void SetTextShadow(bool v);
  gui::Color TextShadowColor = gui::clBlack;  // used at the next paint
  int TextLeft() const { return textLeft_; }
  void SetTextLeft(int v);
  int TextTop() const { return textTop_; }
  void SetTextTop(int v);
  int TextRotate() const { return textRotate_; }
  void SetTextRotate(int v);
  bool TextTransParent() const { return textTransParent_; }
  void SetTextTransParent(bool v);

  // The picture on the clipboard (a DIB with its palette; a metafile as
  // a metafile too). Nothing without a picture. Raises gui::Exception
  // "Cannot open clipboard" when another window holds it.
  void CopyToClipboard();
  // Copies, then (only when the copy worked) keeps the picture in the
  // undo ring when ILUndo and empties it.
  void CutToClipboard();
  // Takes a DIB (or bitmap) from the clipboard, or a metafile played into
  // a bitmap. False, with nothing changed, when the clipboard holds no
  // usable picture; a damaged DIB is not usable. Stops a running message
  // animation, keeps the old picture in the undo ring when ILUndo, and
  // fits the zoom again under StretchRatio.
  bool PasteFromClipboard();

  // The screen cursor number the grab hand is registered under while
  // panning (5 after construction); each new number registers it again.
  gui::CursorId GrabHandCursor() const { return grabHandCursor_; }
  void SetGrabHandCursor(gui::CursorId v);
  // A grab-hand pan is in progress (left button down on a picture larger
  // than the control).
  bool Panning() const { return input_.panning; }

  bool SetProperty(const std::string& name, const gui::formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler, const gui::HandlerTable& table,
                 int line) override;

 protected:
  // Keys: Shift+Insert pastes, Ctrl+Insert copies, Shift+Delete cuts;
  // characters Ctrl+C, Ctrl+V and Ctrl+X the same.
  bool OnKeyDown(WPARAM vk, LPARAM lp) override;
  bool OnKeyPress(wchar_t key) override;
  // The mouse edits annotations (EditAnnotat), draws a rubber band
  // (AllowRubberBand) or pans a picture larger than the control.
  void OnMouseDown(gui::MouseButton button, WPARAM keys, int x, int y) override;
  void OnMouseUp(gui::MouseButton button, WPARAM keys, int x, int y) override;
  void OnMouseMove(WPARAM keys, int x, int y) override;

 private:
  struct InputState {
    bool rightBand = false, leftBand = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // band anchor and corner
    bool panning = false;
    int panX = 0, panY = 0;
    gui::CursorId savedCursor = gui::crDefault;
    HCURSOR savedSystemCursor = nullptr;
  };
  void VertScroll(gui::Object* sender, gui::ScrollCode code, int& position);
  void HorzScroll(gui::Object* sender, gui::ScrollCode code, int& position);
  void CreateScrollParts();
  void PaintGraphic(gui::Canvas& canvas);
  void TilePicture(gui::Canvas& canvas);
  HDC SourceDc();  // the memory DC the picture is copied from
  void DrawOverlayText(gui::Canvas& canvas, gui::Color background);
  void FillAroundPicture(gui::Canvas& canvas, const RECT& dest, int width, int height);
  void DrawRubberBand();
  void EndPan();
  bool PictureLargerThanControl() const;

  std::unique_ptr<gui::ScrollBar> vertBar_, horzBar_;
  std::unique_ptr<gui::Panel> cornerPanel_;
  win::DcHandle sourceDc_;
  int scrollbarWidth_ = 12;
  bool textShadow_ = false, textTransParent_ = true;
  int textLeft_ = 0, textTop_ = 0, textRotate_ = 0;
  gui::CursorId grabHandCursor_ = 0;
  InputState input_;

 protected:
  void GetCreateParams(gui::CreateParams& params) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  void OnPaint(gui::Canvas& canvas, const RECT& dirty) override;
 public:
  // Fits the zoom again after a size change while StretchRatio is on.
  void SetBounds(int left, int top, int width, int height) override;

 protected:

 private:
  // The loader: one per kind of file (multiimage.cpp). Each says what
  // follows once the view reset is over.
  enum class AfterLoad { Nothing, ReportMissing, Finish };
  AfterLoad LoadByKind(const std::string& oldAnno);
  AfterLoad LoadDrawing(const std::string& ext);
  AfterLoad LoadMessage(const std::string& ext);
  AfterLoad LoadThumbnail(const std::string& ext);
  AfterLoad LoadResource(const std::string& ext);
  AfterLoad LoadByCodec(const std::string& ext);
  // Runs one reader into temp; false when it raised (picture then empty,
  // the failure reported).
  using ReadFn = std::function<bool(Bitmap& temp)>;
  bool ReadStep(const ReadFn& reader, Bitmap& temp);
  AfterLoad ReadAndInstall(const ReadFn& reader);
  ReadFn CodecReader(Reader reader, int16_t bits, int16_t dither);
  int16_t ReadBits() const;  // the depth ImageReadRes asks of the readers
  // Puts a read bitmap into the picture (history first) and describes
  // the file; after a failed read the description reports nothing more.
  void Install(Bitmap& temp, bool readOk, bool describe = true);
  void TiffPageStep(int16_t bits, int16_t dither);
  // The end of a load: annotations, the notify message, OnFinishedLoadSave.
  void FinishLoad();
  void PictureChanged();
  void PostNotify();
  void ReportException(const std::exception& e);
  bool GetImageInfo(const std::string& fileName, bool reportErrors);
  bool DescribeTiff(const std::string& fileName);
  int ScreenBits() const;

  Bitmap picture_;
  std::string imageName_;
  int16_t tiffPage_ = 0;
  bool autoSize_ = false, center_ = false, editAnnotat_ = false, stretchRatio_ = false;
  bool stretch_ = false, tileWindow_ = false, scrolling_ = true, showScrollbars_ = true;
  TBorderStyle borderStyle_ = TBorderStyle::bsNone;
  std::string defSaveFilename_;
  TBlitMode blitMode_ = TBlitMode::sLight;
  uint8_t jpegSaveQuality_ = 25, jpegSaveSmooth_ = 0;
  std::string text_;
  double version_ = 4.6;
  bool componentLoaded_ = false;
  bool resetViewPending_ = false;
  bool tiffInfoOk_ = false;
  bool scrollingMessage_ = false, creditMessage_ = false;

  std::string infoFormat_, infoCompression_;
  int infoWidth_ = 0, infoHeight_ = 0, infoFileSize_ = 0;
  int16_t infoBits_ = 0, infoPageCount_ = 0;

  HCURSOR grabCursor_ = nullptr;
  HMODULE annoLib_ = nullptr;
  AnnotationEntries anno_;
};

// Registers TPMultiImage with gui's form loader.
void RegisterControls();

}  // namespace image
