// The binding of the codec and annotation libraries, against stand-in
// libraries built for these tests: where a library is found, what a
// missing library or entry reports, and which library's texts an error
// shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/annotation.h"
#include "image/imagelib.h"
#include "image/unit.h"
#include "tests/image/image_test_support.h"

namespace image {
namespace {

using testing::BoxRecorder;
using testing::Fixture;

// Each case runs against the test libraries, and TearDown switches back to the real libraries for
// whatever runs next.
class Binding : public ::testing::Test {
 protected:
  void SetUp() override { testing::UseFakeLibraries(); }
  void TearDown() override { testing::UseRealLibraries(); }
};

// Returns the full path a module was loaded from; a null handle gives the running program's own
// path, and a failed call leaves the zero-filled buffer, so the result is empty.
std::string ModulePath(HMODULE h) {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(h, path, MAX_PATH);
  return path;
}

std::string ProgramFolder() {
  std::string p = ModulePath(nullptr);
  // Keeps the trailing backslash so a file name can be appended directly; with no backslash
  // find_last_of gives npos, npos + 1 wraps to 0 and the result is empty.
  return p.substr(0, p.find_last_of('\\') + 1);
}

TEST_F(Binding, FindsTheLibraryInTheProgramFolderAndBindsOnEveryCall) {
  HMODULE h = nullptr;
  FARPROC entry = nullptr;
  // BindImageDll takes the handle and the entry by reference: it loads into h while h is null and
  // writes the looked-up address into entry.
  ASSERT_TRUE(BindImageDll(h, "imgfake_codec.dll", "readbmpfile", entry));
  EXPECT_NE(entry, nullptr);
  EXPECT_EQ(ModulePath(h), ProgramFolder() + "imgfake_codec.dll");
  // A loaded library is not loaded again; a missing entry is looked up anew.
  HMODULE again = h;
  EXPECT_FALSE(BindImageDll(again, "imgfake_codec.dll", "readpngfile", entry));
  // The handle passed in comes back unchanged even though the lookup failed.
  EXPECT_EQ(again, h);
  EXPECT_EQ(entry, nullptr);
  ::FreeLibrary(h);
}

TEST_F(Binding, FindsALibraryThatOnlyTheWindowsFolderHolds) {
  char win[MAX_PATH] = {};
  ::GetWindowsDirectoryA(win, MAX_PATH);
  const std::string target = std::string(win) + "\\imgfake_windir.dll";
  // FALSE lets the copy overwrite a file of that name already in the Windows folder.
  ASSERT_TRUE(::CopyFileA("imgfake_codec.dll", target.c_str(), FALSE));
  HMODULE h = nullptr;
  FARPROC entry = nullptr;
  // The name exists only in the Windows folder, so a successful bind shows that folder is
  // searched; EXPECT rather than ASSERT lets FreeLibrary and DeleteFileA below still run when it
  // fails.
  EXPECT_TRUE(BindImageDll(h, "imgfake_windir.dll", "getinfo", entry));
  EXPECT_EQ(ModulePath(h), target);
  ::FreeLibrary(h);
  ::DeleteFileA(target.c_str());
}

TEST_F(Binding, AMissingLibraryRaisesWithItsNameAndTheOperationDoesNotRun) {
  // CantLoadText builds the message for any library name, and the text is compared character for
  // character.
  EXPECT_EQ(CantLoadText("ilanot32.dll"),
            "Can't load ilanot32.dll. Make sure its located in the application's searchpath.");
  HMODULE h = nullptr;
  FARPROC entry = nullptr;
  try {
    // A missing library is reported by throwing ErrorInvalid, not by a false return; FAIL marks
    // the case if no exception comes.
    BindImageDll(h, "nosuch_codec.dll", "readbmpfile", entry);
    FAIL() << "no exception";
  } catch (const ErrorInvalid& e) {
    EXPECT_STREQ(e.what(), "Can't load nosuch_codec.dll. Make sure its located in the application's searchpath.");
  }
  // After the failed load the handle is still null.
  EXPECT_EQ(h, nullptr);

  // A library renamed through SetLibraryName to a missing file raises the same way, so GetTiffInfo
  // never runs.
  SetLibraryName(Library::Tiff, "nosuch_tiff.dll");
  TiffInfo info;
  EXPECT_THROW(GetTiffInfo(Fixture("fake_pages.tif"), 0, info), ErrorInvalid);
}

TEST_F(Binding, AMissingEntryFailsWithATextNamingIt) {
  Bitmap bmp;
  // An older error is stored first so the check below shows the missing entry replaced it.
  StoreError(-5, "an older error");
  // The test codec library has no readpngfile, so the Png reader fails at binding and bmp stays
  // empty.
  EXPECT_FALSE(ReadImageFile(Reader::Png, Fixture("fake_red.bmp"), 24, 0, bmp, nullptr, nullptr));
  EXPECT_EQ(LastErrorText(), "Could not get a procaddress for readpngfile in imgfake_codec.dll.");
  EXPECT_TRUE(bmp.Empty());
}

TEST_F(Binding, ErrorTextsComeFromTheFailingLibrary) {
  // Each case pairs a failing call with the code and text its library reports; the prefix of the
  // text shows whether the codec or the TIFF library supplied it.
  struct Case { const char* what; bool (*run)(); int16_t code; const char* text; };
  const Case cases[] = {
      {"damaged file, codec", [] { Bitmap b; return ReadImageFile(Reader::Bmp, Fixture("fake_bad.bmp"), 24, 0, b, nullptr, nullptr); },
       -2, "codec: the file is damaged"},
      {"page past the end, TIFF", [] { Bitmap b; return ReadTifFile(Fixture("fake_pages.tif"), 24, 0, 3, b, nullptr, nullptr); },
       -9, "tiff: no such page"},
      {"tag refused, TIFF", [] { return WriteTiffTag(testing::OutputFolder("tag") + "\\t.txt", 1, 259, 1); },
       -11, "tiff: that tag cannot be written"},
      {"info of a page past the end", [] { TiffInfo i; return GetTiffInfo(Fixture("fake_pages.tif"), 7, i); },
       -9, "tiff: no such page"},
  };
  for (const Case& c : cases) {
    // Clearing the stored error between cases makes every code and text checked come from this
    // call.
    StoreError(0, "");
    EXPECT_FALSE(c.run()) << c.what;
    EXPECT_EQ(LastErrorCode(), c.code) << c.what;
    EXPECT_EQ(LastErrorText(), c.text) << c.what;
  }
}

TEST_F(Binding, AFaultInsideTheLibraryIsCaughtAndFailsTheCall) {
  BoxRecorder boxes;
  // A stored error that the fault must leave untouched.
  StoreError(-1, "before");
  for (int round = 0; round < 2; ++round) {  // the guard works again after a fault
    Bitmap b;
    // fake_crash.bmp makes the library fault; the call returns false and shows one message box per
    // round, two in all.
    EXPECT_FALSE(ReadImageFile(Reader::Bmp, Fixture("fake_crash.bmp"), 24, 0, b, nullptr, nullptr));
    EXPECT_TRUE(b.Empty());
  }
  EXPECT_EQ(boxes.texts, std::vector<std::string>(2,
      "An exception error occured in the pelvaro dll. We recommend to exit the application and to restart it "
      "by clicking its icon!"));
  EXPECT_EQ(LastErrorText(), "before");  // no error text is stored for it
  Bitmap ok;
  // A normal read after the faults still succeeds.
  EXPECT_TRUE(ReadImageFile(Reader::Bmp, Fixture("fake_red.bmp"), 24, 0, ok, nullptr, nullptr));
  // C++ exceptions of our own code still work after the fault.
  EXPECT_THROW(throw ErrorInvalid("x"), ErrorInvalid);
}

TEST_F(Binding, AFailedJpegReadUnloadsTheCodecLibraryAfterReadingItsText) {
  Bitmap b;
  // The first Jpg read succeeds and leaves the codec library loaded.
  ASSERT_TRUE(ReadImageFile(Reader::Jpg, Fixture("fake_red.bmp"), 24, 0, b, nullptr, nullptr));
  EXPECT_NE(LibraryHandle(Library::Codec), nullptr);
  // The error text has to be taken before the library is freed; GetModuleHandleA below confirms
  // the module left the process, not only that the stored handle was cleared.
  EXPECT_FALSE(ReadImageFile(Reader::Jpg, Fixture("fake_bad.bmp"), 24, 0, b, nullptr, nullptr));
  EXPECT_EQ(LastErrorText(), "codec: the file is damaged");
  EXPECT_EQ(LibraryHandle(Library::Codec), nullptr);
  EXPECT_EQ(::GetModuleHandleA("imgfake_codec.dll"), nullptr);
  // The next call loads it again.
  EXPECT_TRUE(ReadImageFile(Reader::Bmp, Fixture("fake_red.bmp"), 24, 0, b, nullptr, nullptr));
  EXPECT_NE(LibraryHandle(Library::Codec), nullptr);
}

TEST_F(Binding, TheUnitsEndFreesEveryLoadedLibrary) {
  Bitmap b;
  TiffInfo info;
  // Both the codec and the TIFF library are loaded first, so EndBinding can be seen freeing each
  // of them.
  ASSERT_TRUE(ReadImageFile(Reader::Bmp, Fixture("fake_red.bmp"), 24, 0, b, nullptr, nullptr));
  ASSERT_TRUE(GetTiffInfo(Fixture("fake_pages.tif"), 0, info));
  EndBinding();
  EXPECT_EQ(::GetModuleHandleA("imgfake_codec.dll"), nullptr);
  EXPECT_EQ(::GetModuleHandleA("imgfake_tiff.dll"), nullptr);
  EXPECT_EQ(LibraryHandle(Library::Tiff), nullptr);
  // StartBinding sets the unit up again, after which the TIFF library loads anew.
  StartBinding();
  EXPECT_TRUE(GetTiffInfo(Fixture("fake_pages.tif"), 0, info));
}

TEST_F(Binding, FilesShorterThanThirtyBytesNeverReachTheLibrary) {
  // Files under thirty bytes and missing files are rejected without calling the library; thirty
  // bytes is the first size accepted.
  EXPECT_FALSE(CheckImageFile(Fixture("fake_29.bmp")));
  EXPECT_TRUE(CheckImageFile(Fixture("fake_30.bmp")));
  EXPECT_FALSE(CheckImageFile(Fixture("no_such_file.bmp")));
  Bitmap b;
  EXPECT_FALSE(ReadImageFile(Reader::Bmp, Fixture("fake_29.bmp"), 24, 0, b, nullptr, nullptr));
  // The error text for a too-short file names the file.
  EXPECT_NE(LastErrorText().find("fake_29.bmp"), std::string::npos) << LastErrorText();
  EXPECT_TRUE(ReadImageFile(Reader::Bmp, Fixture("fake_30.bmp"), 24, 0, b, nullptr, nullptr));
  // The thirty-byte file decodes to a bitmap 2 pixels wide.
  EXPECT_EQ(b.Width(), 2);
}

TEST_F(Binding, TiffInformationIsClearedWhenTheLibraryFails) {
  TiffInfo info;
  // Page index 2 is the last of the file's three pages; index 3 below is past the end and fails.
  ASSERT_TRUE(GetTiffInfo(Fixture("fake_pages.tif"), 2, info));
  EXPECT_EQ(info.width, 5);
  EXPECT_EQ(info.height, 4);
  EXPECT_EQ(info.pageCount, 3);
  EXPECT_EQ(info.compressionName, "LZW");
  // The stand-in leaves rubbish in its outputs when it fails.
  EXPECT_FALSE(GetTiffInfo(Fixture("fake_pages.tif"), 3, info));
  // Every field, including bitsPerPixel and compressionName, is reset rather than left holding the
  // previous success's values.
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(info.height, 0);
  EXPECT_EQ(info.pageCount, 0);
  EXPECT_EQ(info.bitsPerPixel, 0);
  EXPECT_EQ(info.compressionName, "");
}

TEST_F(Binding, FileAndDrawingInformationIsClearedWhenTheLibraryFails) {
  FileInfo info;
  // LastErrorText is printed on failure to show the library's reason.
  ASSERT_TRUE(GetFileInfo(Fixture("fake_red.bmp"), info)) << LastErrorText();
  EXPECT_EQ(info.format, "FAKE");
  EXPECT_GT(info.width, 0);
  int16_t w = 0, h = 0, bits = 0;
  ASSERT_TRUE(GetDxfInfo(Fixture("fake_red.bmp"), w, h, bits));
  EXPECT_EQ(bits, 24);

  // The stand-ins leave rubbish in every output when they fail.
  StoreError(0, "");
  // info still holds the successful result above, so the zero checks that follow show the failed
  // call cleared it.
  EXPECT_FALSE(GetFileInfo(Fixture("fake_bad.bmp"), info));
  EXPECT_EQ(LastErrorCode(), -2);
  EXPECT_EQ(info.format, "");
  EXPECT_EQ(info.compression, "");
  // The sum checks the five numeric fields in one expectation.
  EXPECT_EQ(info.width + info.height + info.bits + info.pages + info.colors, 0);
  StoreError(0, "");
  EXPECT_FALSE(GetDxfInfo(Fixture("fake_bad.bmp"), w, h, bits));
  EXPECT_EQ(LastErrorCode(), -2);
  EXPECT_EQ(w + h + bits, 0);
}

TEST_F(Binding, ProgressTextNamesTheRunningOperation) {
  Bitmap b;
  // The result is not checked; only the progress text the read leaves behind matters.
  ReadImageFile(Reader::Bmp, Fixture("fake_red.bmp"), 24, 0, b, nullptr, nullptr);
  EXPECT_EQ(ProgressText(), "Reading " + Fixture("fake_red.bmp"));
  WriteTiffTag(testing::OutputFolder("tagtext") + "\\t.txt", 1, 282, 300);
  // The progress text is "TAG Write = " followed by the path as given; OutputFolder("tagtext")
  // yields image-out\tagtext, so the text ends image-out\tagtext\t.txt.
  EXPECT_EQ(ProgressText(), "TAG Write = image-out\\tagtext\\t.txt");
}

TEST_F(Binding, UnitStartupRecordsTheProgramName) {
  char value[64] = {};
  ::GetPrivateProfileStringA("Pelvaro Twain", "App Name", "", value, sizeof value, "iltwain.ini");
  EXPECT_STREQ(value, "image_tests");
  EXPECT_EQ(AppName(), "image_tests");
  EXPECT_DOUBLE_EQ(Version(), 4.6);
}

// Version is 4.6 whatever the user's decimal separator, also one that is
// neither "." nor ",".
TEST_F(Binding, TheVersionIsTheSameWhateverTheDecimalSeparator) {
  // Saves the user's separator when built and, when destroyed, even after an ASSERT leaves the
  // test early, writes it back and restarts the unit so Version is computed under the real setting
  // again.
  struct RestoreSeparator {
    char saved[8] = {};
    RestoreSeparator() { ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved, sizeof saved); }
    ~RestoreSeparator() {
      ::SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved);
      UnitShutdown();
      UnitStartup();
    }
  } restore;
  // An empty saved value would mean the read failed, and the destructor would then write an empty
  // separator.
  ASSERT_NE(restore.saved[0], '\0');
  for (const char* separator : {".", ",", "|", "'"}) {
    ASSERT_TRUE(::SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator)) << separator;
    char now[8] = {};
    ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, now, sizeof now);
    ASSERT_STREQ(now, separator);
    // Restarting the unit is what recomputes Version under the separator just set.
    UnitShutdown();
    UnitStartup();
    EXPECT_DOUBLE_EQ(Version(), 4.6) << separator;
  }
}

TEST_F(Binding, AnnotationLibraryReportsEachMissingEntryByItsName) {
  // boxes is the count of message boxes BindAnnotationDll shows; first is the entry named in the
  // first box.
  struct Case { const char* dll; size_t boxes; const char* first; };
  // A complete library shows no box, one lacking FLoadAnnotation shows one, and one with no
  // entries shows 33, starting with MouseMon.
  const Case cases[] = {
      {"imgfake_anno.dll", 0, ""},
      {"imgfake_anno_noload.dll", 1, "FLoadAnnotation"},
      {"imgfake_anno_empty.dll", 33, "MouseMon"},
  };
  for (const Case& c : cases) {
    SetLibraryName(Library::Annotation, c.dll);
    BoxRecorder boxes;
    HMODULE h = nullptr;
    AnnotationEntries e;
    // Binding returns true even with entries missing; each missing entry is reported by its own
    // box instead.
    EXPECT_TRUE(BindAnnotationDll(h, e)) << c.dll;
    ASSERT_EQ(boxes.texts.size(), c.boxes) << c.dll;
    if (c.boxes) {
      EXPECT_EQ(boxes.texts[0], ProcAddressErrorText(c.first));
    }
    ::FreeLibrary(h);
  }
  // The exact text, compared character for character, ends with the annotation library's name
  // ilanot32.dll.
  EXPECT_EQ(ProcAddressErrorText("FLoadAnnotation"),
            "Error. Could not get a procaddress for FLoadAnnotation. This could berelated to a dll name or "
            "version missmatch of ilanot32.dll");
}

}  // namespace
}  // namespace image
