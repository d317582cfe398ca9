// TPMultiImage against the stand-in libraries: creation from a form file,
// initial values and clamps, loading by extension with its events and
// notification, the error path (missing, damaged, cancelled, page past the
// end), saving pages, and the annotation library's calls.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <sstream>
#include <string>

#include "gui/screen.h"
#include "image/imagelib.h"
#include "image/imagerules.h"
#include "image/multiimage.h"
#include "image/undo.h"
#include "tests/image/image_test_support.h"

namespace image {
namespace {

using testing::AnnoLog;
using testing::BoxRecorder;
using testing::Fixture;
using testing::PixelAt;
using testing::TakeNotifications;
using testing::TImageHostForm;

// Signature of the "FakeAnnoLog" export fetched at 661; the text it returns is read after the
// control has let go of the library, so it must stay mapped.
typedef const char*(WINAPI* LogProc)();
// Signature of the "FakeAnnoFireDone" export called at 435; the test expects it to return 1 once
// the done callback has run.
typedef int32_t(WINAPI* FireProc)();

// Every test builds its host through Make or directly through the form text; form_ then collects
// errors, progress values and texts, finished counts and the cancel point that the assertions
// read.
class Control : public testing::HostFormTest {
 protected:
  // Builds the host form; the error handler is bound when asked.
  TPMultiImage* Make(bool errorHandler = true) {
    TPMultiImage* image = MakeHost(errorHandler);
    // Draining the notification count and the annotation log right after creation means later
    // counts and logs hold only what the test itself caused; each call returns what piled up since
    // the previous one.
    TakeNotifications(image);
    AnnoLog(image);
    return image;
  }
  // Binary mode keeps the saved "PAGE ..." lines byte for byte, so the comparison at 602 sees
  // exactly the "\n" endings written; a file that cannot be opened yields an empty string.
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// The values asserted before the form-file comment are the control's own starting values;
// JPegSaveSmooth, P_Begin_End_Doc, Visible and Width come from the host form text.
TEST_F(Control, StartsWithThePublishedInitialValuesAndClampsItsPercentages) {
  TPMultiImage* image = Make();
  EXPECT_EQ(image->ZoomBy, 10);
  EXPECT_EQ(image->TiffPage(), 0);
  EXPECT_FALSE(image->TiffAppend);
  EXPECT_TRUE(image->ILUndo);
  EXPECT_EQ(image->TifSaveCompress, TTiffCompression::sNONE);
  EXPECT_EQ(image->ImageReadRes, TLoadResolution::lAutoMatic);
  EXPECT_EQ(image->ImageWriteRes, TSaveResolution::sAutoMatic);
  EXPECT_EQ(image->PCDMode, TPCDMode::pcd_BASE4);
  EXPECT_EQ(image->FXDelay, 25);
  EXPECT_EQ(image->FXColRowThick, 4);
  EXPECT_EQ(image->ScrollbarWidth(), 12);
  EXPECT_EQ(image->GrabHandCursor(), 5);
  EXPECT_TRUE(image->TabStop());
  EXPECT_TRUE(image->TextTransParent());
  EXPECT_EQ(image->B_W_CopyFlags, FlagBit(TBWImageFlags::C_DEL));
  EXPECT_EQ(image->JPegSaveQuality(), 25);
  EXPECT_DOUBLE_EQ(image->Version(), 4.6);
  // From the form file.
  EXPECT_EQ(image->JPegSaveSmooth(), 5);
  EXPECT_FALSE(image->P_Begin_End_Doc);
  EXPECT_FALSE(image->Visible());
  EXPECT_EQ(image->Width(), 17);
  EXPECT_TRUE(image->ComponentLoaded());

  struct Case { int written; int quality; int smooth; };
  // Quality and smooth are written the same number each time. 0 and 101 are refused and leave the
  // earlier 25 and 5; 1 and 100 are accepted as the ends of the range; 60 lies inside it. The
  // order matters: the refused values run first, while the defaults are still in place.
  for (Case c : {Case{0, 25, 5}, Case{101, 25, 5}, Case{1, 1, 1}, Case{100, 100, 100}, Case{60, 60, 60}}) {
    image->SetJPegSaveQuality(c.written);
    image->SetJPegSaveSmooth(c.written);
    EXPECT_EQ(image->JPegSaveQuality(), c.quality) << c.written;
    EXPECT_EQ(image->JPegSaveSmooth(), c.smooth) << c.written;
  }
}

TEST_F(Control, LoadedStartsTheAnnotationLibraryWithTheWindowAndTheSettingsFile) {
  // The form is created directly rather than through Make, because Make drains the annotation log
  // and would discard the "Init window" and settings-file calls made while the control loads.
  form_ = gui::App().CreateFormFromText<TImageHostForm>(testing::HostFormText(true));
  auto* image = form_->Find<TPMultiImage>("PMultiImage1");
  const std::string log = AnnoLog(image);
  EXPECT_NE(log.find("Init window "), std::string::npos) << log;
  EXPECT_NE(log.find("\\il_anno.ini;"), std::string::npos) << log;
  // The done callback reaches OnAnnoDone.
  int done = 0;
  image->onAnnoDone = [&](gui::Object* sender) { done += sender == image; };
  // The export calls the done callback the control registered with the library; done counts only
  // calls whose sender is this image.
  auto fire = reinterpret_cast<FireProc>(::GetProcAddress(image->AnnoLib(), "FakeAnnoFireDone"));
  EXPECT_EQ(fire(), 1);
  EXPECT_EQ(done, 1);
  // With no control to answer for, the callback returns 0.
  EXPECT_EQ(TPMultiImage::AnnoDoneCallback(nullptr), 0);
}

TEST_F(Control, LoadsByExtensionWithProgressNotificationAndInformation) {
  TPMultiImage* image = Make();
  int changed = 0;
  image->onPictureChanged = [&](gui::Object*) { ++changed; };
  image->SetImageName(Fixture("fake_red.bmp"));
  EXPECT_EQ(image->Picture().Width(), 4);
  EXPECT_EQ(image->Picture().Height(), 3);
  EXPECT_EQ(PixelAt(image->Picture().Handle(), 3, 2), 0xFF0000u);
  EXPECT_EQ(image->InfoFormat(), "FAKE");
  EXPECT_EQ(image->InfoWidth(), 4);
  EXPECT_EQ(image->InfoFileSize(), 45);
  // DoProgress(0) before the read, then the library's 0, 50, 100, with
  // the operation's text in lower case.
  EXPECT_EQ(form_->progress, (std::vector<int>{0, 0, 50, 100}));
  // The text is the operation in lower case followed by the name as passed, here the fixture
  // folder joined with the file name.
  EXPECT_EQ(form_->progressTexts.back(), "reading image-fixtures\\fake_red.bmp");
  EXPECT_EQ(form_->finished, 1);
  EXPECT_GE(changed, 1);
  EXPECT_EQ(TakeNotifications(image), 1);
  EXPECT_TRUE(form_->errors.empty());
  // A load with AutoLoadAnno off only clears the annotations.
  EXPECT_EQ(AnnoLog(image), "Clear;");
  // The picture that was replaced went onto the undo ring.
  image->SetImageName(Fixture("fake_30.bmp"));
  // Slot 0 of the undo ring holds the 4 x 3 red picture that the 2-wide fake_30 picture replaced,
  // with its pixels, not only its size.
  ASSERT_NE(UndoBitmap(0), nullptr);
  EXPECT_EQ(UndoBitmap(0)->Width(), 4);
  EXPECT_EQ(PixelAt(UndoBitmap(0)->Handle(), 3, 2), 0xFF0000u) << "with its pixels";
  EXPECT_EQ(image->Picture().Width(), 2);

  // An extension the control does not know is asked of the codec's file
  // information, whose format then chooses the reader (none for FAKE).
  image->SetImageName(Fixture("fake_red.xyz"));
  EXPECT_EQ(image->InfoFormat(), "FAKE");
  EXPECT_EQ(image->Picture().Width(), 2);  // nothing loaded, old picture kept
  // Three finish events, one for each load: fake_red, fake_30 and the .xyz name that found no
  // reader and kept the 2-wide picture.
  EXPECT_EQ(form_->finished, 3);
}

TEST_F(Control, TiffPagesAreChosenByTiffPageAndAPagePastTheEndFails) {
  TPMultiImage* image = Make();
  const unsigned colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int16_t page = 0; page < 3; ++page) {
    image->SetTiffPage(page);
    image->SetImageName(Fixture("fake_pages.tif"));
    EXPECT_EQ(PixelAt(image->Picture().Handle(), 0, 0), colours[page]) << page;
    EXPECT_EQ(image->InfoPageCount(), 3);
    EXPECT_EQ(image->InfoFormat(), "TIF");
    EXPECT_EQ(image->InfoCompression(), "LZW");
  }
  EXPECT_TRUE(form_->errors.empty());
  // Drained so that the failing load at 491 is counted on its own at 497.
  TakeNotifications(image);

  // Page indexes start at 0 while the message counts from 1: index 5 is reported as "page 6", and
  // TiffPage is lowered to the page count, 3.
  image->SetTiffPage(5);
  image->SetImageName(Fixture("fake_pages.tif"));
  EXPECT_TRUE(image->Picture().Empty());
  EXPECT_EQ(image->TiffPage(), 3);  // lowered to the page count
  ASSERT_EQ(form_->errors.size(), 1u);
  EXPECT_NE(form_->errors[0].find("has 3 page(s); page 6 does not exist"), std::string::npos) << form_->errors[0];
  // Four finish events: the three good page loads plus the failing one.
  EXPECT_EQ(form_->finished, 4);
  EXPECT_EQ(TakeNotifications(image), 1);

  // A page exactly at the page count is past the end too.
  form_->errors.clear();
  // With 3 pages the valid indexes are 0 to 2, so index 3 fails as "page 4".
  image->SetTiffPage(3);
  image->SetImageName(Fixture("fake_pages.tif"));
  ASSERT_EQ(form_->errors.size(), 1u);
  EXPECT_NE(form_->errors[0].find("page 4 does not exist"), std::string::npos) << form_->errors[0];
}

TEST_F(Control, FailuresGoThroughTheErrorPathAndLeaveAnEmptyPicture) {
  struct Case {
    const char* name;
    const char* file;
    int cancelAt;
    const char* error;   // code ":" text
    int finished;        // OnFinishedLoadSave
    int notifications;   // message 1038
  };
  // A missing file is reported with code 0 before any reading starts, so it raises no finish event
  // and no notification. The other cases reach the codec and end with one of each. The last case's
  // empty error means only that the text must name the file.
  const Case cases[] = {
      {"missing file", "no_such_file.bmp", -1, "0:The file image-fixtures\\no_such_file.bmp does not exist.", 0, 0},
      {"damaged file", "fake_bad.bmp", -1, "-2:codec: the file is damaged", 1, 1},
      {"cancel while reading", "fake_red.bmp", 50, "-6:codec: cancelled", 1, 1},
      {"too short to be an image", "fake_29.bmp", -1, "", 1, 1},
  };
  for (const Case& c : cases) {
    // Each case builds a fresh host and resets the application at 539, so the error list starts
    // empty. Loading fake_30 first shows that the failure empties a picture that was not empty.
    TPMultiImage* image = Make();
    image->SetImageName(Fixture("fake_30.bmp"));
    ASSERT_FALSE(image->Picture().Empty()) << c.name;
    form_->finished = 0;
    TakeNotifications(image);
    // The host's progress handler refuses at the given percentage; -1 never refuses.
    form_->cancelAt = c.cancelAt;
    image->SetImageName(Fixture(c.file));
    EXPECT_TRUE(image->Picture().Empty()) << c.name;
    ASSERT_EQ(form_->errors.size(), 1u) << c.name;
    if (*c.error) {
      EXPECT_EQ(form_->errors[0], c.error) << c.name;
    } else {
      EXPECT_NE(form_->errors[0].find(c.file), std::string::npos) << c.name << ": " << form_->errors[0];
    }
    EXPECT_EQ(form_->finished, c.finished) << c.name;
    EXPECT_EQ(TakeNotifications(image), c.notifications) << c.name;
    gui::App().Reset();
  }
}

TEST_F(Control, WithoutAnErrorHandlerOneErrorBoxShowsTheText) {
  // Without an error handler bound, the text is shown in a box without the "code:" prefix that
  // handler messages carry.
  TPMultiImage* image = Make(false);
  BoxRecorder boxes;
  image->SetImageName(Fixture("fake_bad.bmp"));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "codec: the file is damaged");
  EXPECT_EQ(form_->finished, 1);
}

// No name empties the control without a word; a name that is missing is
// still reported.
TEST_F(Control, AnEmptyNameEmptiesThePictureSilently) {
  TPMultiImage* image = Make(false);
  image->SetImageName(Fixture("fake_red.bmp"));
  ASSERT_FALSE(image->Picture().Empty());
  form_->finished = 0;
  TakeNotifications(image);
  BoxRecorder boxes;
  // An empty name raises no box, no finish event and no notification, unlike the missing name at
  // 567.
  image->SetImageName("");
  EXPECT_TRUE(image->Picture().Empty());
  EXPECT_EQ(image->ImageName(), "");
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  EXPECT_EQ(form_->finished, 0);
  EXPECT_EQ(TakeNotifications(image), 0);
  image->SetImageName(Fixture("no_such_file.bmp"));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"The file image-fixtures\\no_such_file.bmp does not exist."});
}

TEST_F(Control, AMissingCodecLibraryIsReportedNotSilent) {
  TPMultiImage* image = Make();
  // The codec library name is pointed at a file that does not exist. The load reports code 0 with
  // the cannot-load text, and the finish event still fires once.
  SetLibraryName(Library::Codec, "nosuch_codec.dll");
  image->SetImageName(Fixture("fake_red.bmp"));
  EXPECT_TRUE(image->Picture().Empty());
  ASSERT_EQ(form_->errors.size(), 1u);
  EXPECT_EQ(form_->errors[0], "0:" + CantLoadText("nosuch_codec.dll"));
  EXPECT_EQ(form_->finished, 1);
}

TEST_F(Control, SavesPagesWithTheCompressionAndDepthOfItsSettings) {
  TPMultiImage* image = Make();
  image->SetImageName(Fixture("fake_red.bmp"));
  const std::string file = testing::OutputFolder("fakesave") + "\\pages.txt";
  struct Case { TTiffCompression compression; TSaveResolution depth; bool append; const char* line; };
  // Each save adds one line. The third number follows TiffAppend, 0 for the first save and 1 for
  // the appends, and the last two, 4 3, match fake_red's size.
  const Case cases[] = {
      {TTiffCompression::sFAXCCITT4, TSaveResolution::sMonoChrome, false, "PAGE 4 1 0 4 3"},
      {TTiffCompression::sLZW, TSaveResolution::sColor256, true, "PAGE 5 8 1 4 3"},
      {TTiffCompression::sPACKBITS, TSaveResolution::sColorTrue, true, "PAGE -32763 24 1 4 3"},
      {TTiffCompression::sCCITT, TSaveResolution::sColor16, true, "PAGE 2 4 1 4 3"},
      {TTiffCompression::sFAXCCITT3, TSaveResolution::sJpegGray, true, "PAGE 3 8 1 4 3"},
      {TTiffCompression::sNONE, TSaveResolution::sColorVga, true, "PAGE 1 0 1 4 3"},
  };
  std::string expected;
  for (const Case& c : cases) {
    image->TifSaveCompress = c.compression;
    image->ImageWriteRes = c.depth;
    image->TiffAppend = c.append;
    EXPECT_TRUE(image->SaveToTiff(file)) << c.line;
    expected += std::string(c.line) + "\n";
  }
  EXPECT_EQ(ReadAll(file), expected);
  EXPECT_EQ(form_->progressTexts.back(), "writing " + file);
  // An empty name writes to the previous name; a new file replaces it.
  image->TiffAppend = false;
  image->TifSaveCompress = TTiffCompression::sNONE;
  image->ImageWriteRes = TSaveResolution::sAutoMatic;
  // An empty name saves to the previous file. Since TiffAppend is off, the file is replaced and
  // keeps one line; sAutoMatic takes the display depth, 24 here.
  EXPECT_TRUE(image->SaveToTiff(""));
  EXPECT_EQ(ReadAll(file), "PAGE 1 24 0 4 3\n");  // the 24-bit screen of the test display
  EXPECT_EQ(image->DefSaveFilename(), file);
  EXPECT_EQ(image->TiffPage(), 0);
  EXPECT_TRUE(form_->errors.empty());
}

TEST_F(Control, AFailedSaveIsReportedAndReturnsFalse) {
  TPMultiImage* image = Make();
  const std::string folder = testing::OutputFolder("fakefail");
  // Counts the finish events expected so far: one for the save without a picture, one for the
  // load, then one for each of the two failed saves, checked at 637.
  int finishedBefore = 0;

  // No picture yet.
  EXPECT_FALSE(image->SaveToTiff(folder + "\\empty.txt"));
  ASSERT_EQ(form_->errors.size(), 1u);
  EXPECT_EQ(form_->finished, ++finishedBefore);

  image->SetImageName(Fixture("fake_red.bmp"));
  ++finishedBefore;
  form_->errors.clear();
  // Cancelled while the library writes.
  form_->cancelAt = 50;
  EXPECT_FALSE(image->SaveToTiff(folder + "\\cancel.txt"));
  EXPECT_EQ(form_->errors, (std::vector<std::string>{"-6:tiff: cancelled"}));
  form_->cancelAt = -1;
  // A folder that does not exist.
  form_->errors.clear();
  EXPECT_FALSE(image->SaveToTiff(folder + "\\no\\such\\folder.txt"));
  EXPECT_EQ(form_->errors, (std::vector<std::string>{"-7:tiff: the file cannot be written"}));
  EXPECT_EQ(form_->finished, finishedBefore + 2);
}

TEST_F(Control, AnnotationsFollowTheImageAndTheDestructorSavesThemWhenAsked) {
  TPMultiImage* image = Make();
  image->AutoSaveAnno = true;
  image->AutoLoadAnno = true;
  const std::string ant = Fixture("fake_red.ant");
  image->SetImageName(Fixture("fake_red.bmp"));
  // Nothing to save for the empty name before; no annotation file to load.
  EXPECT_EQ(AnnoLog(image), "Save 0 default.ant;Clear;");
  // Creating the .ant file makes the second load save and then load the annotations named after
  // the image.
  std::ofstream(ant) << "x";
  image->SetImageName(Fixture("fake_red.bmp"));
  EXPECT_EQ(AnnoLog(image), "Save 0 image-fixtures\\fake_red.ant;Clear;Load 0 image-fixtures\\fake_red.ant;");
  ::DeleteFileA(ant.c_str());

  image->SetEditAnnotat(true);
  ::SendMessageA(image->Handle(), WM_COMMAND, MAKEWPARAM(0x7101, 0), 0);
  image->SetEditAnnotat(false);
  EXPECT_EQ(AnnoLog(image), "Menu 28929;RubberBandOFF;");
  // Each load and each edit switch raises one notification.
  EXPECT_EQ(TakeNotifications(image), 2 + 2);  // two loads, two edit switches

  // Destroying the form destroys the control: save, destroy, free.
  HMODULE lib = image->AnnoLib();
  auto log = reinterpret_cast<LogProc>(::GetProcAddress(lib, "FakeAnnoLog"));
  ::LoadLibraryA("imgfake_anno.dll");  // keep it readable after the control frees it
  gui::App().Reset();
  // The control's destruction saves the annotations under the current image's name, then destroys
  // the library's state.
  EXPECT_EQ(std::string(log()), "Save 0 image-fixtures\\fake_red.ant;Destroy;");
  ::FreeLibrary(lib);
}

TEST_F(Control, AMissingAnnotationLibraryStopsTheFormAndAMissingEntryOnlyWarns) {
  // A library that cannot be loaded aborts the form's creation with an exception carrying the
  // cannot-load text.
  testing::UseFakeLibraries("nosuch_anno.dll");
  try {
    gui::App().CreateFormFromText<TImageHostForm>(testing::HostFormText(true));
    ADD_FAILURE() << "the form was built";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(CantLoadText("nosuch_anno.dll")), std::string::npos) << e.what();
  }

  // A library that lacks the FLoadAnnotation entry only shows one box naming it; the control is
  // built and images still load.
  testing::UseFakeLibraries("imgfake_anno_noload.dll");
  BoxRecorder boxes;
  TPMultiImage* image = Make();
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{ProcAddressErrorText("FLoadAnnotation")}));
  image->AutoLoadAnno = true;
  std::ofstream(Fixture("fake_red.ant")) << "x";
  image->SetImageName(Fixture("fake_red.bmp"));  // loading annotations is skipped
  ::DeleteFileA(Fixture("fake_red.ant").c_str());
  EXPECT_FALSE(image->Picture().Empty());
}

TEST_F(Control, IconsResourcesAndMessageFilesLoadWithoutTheCommonEnd) {
  struct Case {
    const char* name;
    int width, height;
    unsigned probe;  // pixel (1, 1); 0xFFFFFFFF: no picture
    const char* format;
    int fileSize;
  };
  const Case cases[] = {
      {"probe.ico", 16, 16, 0x00FF00, "ICO", -2},
      {"LOGO.RES", 16, 8, 0xFF0000, "RES", 40 + 16 * 3 * 8},
      {"101.res", 16, 8, 0xFFFFFF, "RES", 40 + 2 * 4 + 4 * 8},  // two colours, one bit
      {"hello.scm", 0, 0, 0xFFFFFFFF, "SCM", -2},
  };
  TPMultiImage* image = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image->SetImageName(Fixture("fake_red.bmp"));
    form_->finished = 0;
    TakeNotifications(image);
    // ".RES" names a resource of the program, not a file.
    const bool resource = UpperExtension(c.name) == ".RES";
    // Resource names are passed bare, since they name a resource of the program and not a file in
    // the fixture folder.
    const std::string name = resource ? c.name : Fixture(c.name);
    image->SetImageName(name);
    EXPECT_TRUE(form_->errors.empty()) << form_->errors.front();
    EXPECT_EQ(image->Picture().Width(), c.width);
    EXPECT_EQ(image->Picture().Height(), c.height);
    if (c.probe != 0xFFFFFFFF) {
      EXPECT_EQ(PixelAt(image->Picture().Handle(), 1, 1), c.probe);
    }
    EXPECT_EQ(image->InfoFormat(), c.format);
    if (c.fileSize == -2) {
      EXPECT_EQ(image->InfoFileSize(), int(FileSizeOf(name)));
    } else {
      EXPECT_EQ(image->InfoFileSize(), c.fileSize);
    }
    // These formats end without the finish event and without a notification.
    EXPECT_EQ(form_->finished, 0);
    EXPECT_EQ(TakeNotifications(image), 0);
  }
  // A resource the program lacks reports so.
  image->SetImageName("NOSUCH.RES");
  ASSERT_EQ(form_->errors.size(), 1u);
  EXPECT_NE(form_->errors[0].find("NOSUCH"), std::string::npos);
  EXPECT_TRUE(image->Picture().Empty());
  // The grab-hand cursor of the program is the screen's cursor 5.
  EXPECT_EQ(gui::Screen().CursorHandle(5), ::LoadCursorA(::GetModuleHandleA(nullptr), "GRABHAND"));
  EXPECT_NE(gui::Screen().CursorHandle(5), nullptr);
}

TEST_F(Control, AMetafileIsPlayedIntoThePictureAndADamagedOneRaises) {
  const std::string folder = testing::OutputFolder("metafile");
  const std::string file = folder + "\\red.wmf";
  HDC mf = ::CreateMetaFileA(file.c_str());
  ::SetMapMode(mf, MM_ANISOTROPIC);
  ::SetWindowOrgEx(mf, 0, 0, nullptr);
  ::SetWindowExtEx(mf, 100, 100, nullptr);
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 100, 100};
  ::FillRect(mf, &all, red);
  ::DeleteMetaFile(::CloseMetaFile(mf));
  ::DeleteObject(red);

  TPMultiImage* image = Make();
  image->SetImageName(file);
  ASSERT_FALSE(image->Picture().Empty());
  EXPECT_EQ(PixelAt(image->Picture().Handle(), image->Picture().Width() / 2, image->Picture().Height() / 2),
            0xFF0000u);
  EXPECT_EQ(image->InfoFormat(), "WMF");
  // A metafile also loads without the finish event.
  EXPECT_EQ(form_->finished, 0);
  // A damaged metafile is the class library's error: it leaves the load.
  const std::string bad = folder + "\\bad.wmf";
  std::ofstream(bad) << std::string(64, 'x');
  // 64 bytes of 'x' are not a metafile; the class library's exception propagates out of
  // SetImageName.
  EXPECT_THROW(image->SetImageName(bad), gui::EInvalidGraphic);
}

TEST_F(Control, AConstructorThatFailsHalfWayLeavesNothingLoaded) {
  testing::UseFakeLibraries("imgfake_anno_noload.dll");
  // Makes sure the library is not already loaded, so the check at 769 shows that the constructor
  // released the library it had loaded before the box raised.
  ASSERT_EQ(::GetModuleHandleA("imgfake_anno_noload.dll"), nullptr);
  // The box about the missing entry raises, half way through binding.
  gui::ScopedModalHook hook([](gui::ModalDialog&) { throw std::runtime_error("refused"); });
  EXPECT_ANY_THROW(TPMultiImage image);
  EXPECT_EQ(::GetModuleHandleA("imgfake_anno_noload.dll"), nullptr);
}

TEST_F(Control, ProgressCallbackAnswersForItsControl) {
  TPMultiImage* image = Make();
  // The callback returns 1 to go on: with a null control, and with a control whose handler does
  // not refuse.
  EXPECT_EQ(TPMultiImage::ImageDllProgress(10, nullptr), 1);
  EXPECT_EQ(TPMultiImage::ImageDllProgress(10, image), 1);
  form_->cancelAt = 20;
  // At the host's cancel point the callback returns 0, asking the library to stop.
  EXPECT_EQ(TPMultiImage::ImageDllProgress(20, image), 0);
  image->onProgress = nullptr;
  // With no progress handler, DoProgress answers go on.
  EXPECT_TRUE(image->DoProgress(20));
}

TEST_F(Control, TheCopierHandsItsPageBitmapOver) {
  TPMultiImage* image = Make();
  BITMAPINFO bi{};
  // A 6 x 5, 1-bit DIB section standing for a scanned page.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 6, 5, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP page = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  int changed = 0;
  image->onPictureChanged = [&](gui::Object*) { ++changed; };
  // Taking a new handle raises onPictureChanged once.
  image->Picture().SetHandle(page);
  EXPECT_EQ(image->Picture().Width(), 6);
  EXPECT_EQ(changed, 1);
  HBITMAP next = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  image->Picture().SetHandle(next);  // the previous page's bitmap is freed
  BITMAP bm{};
  // GetObjectA returns 0 because taking the next handle released the previous bitmap.
  EXPECT_EQ(::GetObjectA(page, sizeof bm, &bm), 0);
}

}  // namespace
}  // namespace image
