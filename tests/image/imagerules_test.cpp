// The image suite's rules that need no Windows: compression codes and
// names, depths by resolution and extension, file name pieces, and the
// order in which a library is searched for.
#include "image/imagerules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace image {
namespace {

using ::testing::ElementsAre;

// Each setting must give its code and each code its name back; sCCITT gives code 2, which is named
// "CCITT3". Codes outside the six listed, including 32771 near PACKBITS's 32773, are all named
// "UNKNOWN".
TEST(TiffCompression, CodesAndNamesRoundTripAndUnknownCodesAreNamedSo) {
  struct Case { TTiffCompression setting; int16_t code; const char* name; };
  const Case cases[] = {
      {TTiffCompression::sNONE, 1, "NONE"},           {TTiffCompression::sCCITT, 2, "CCITT3"},
      {TTiffCompression::sFAXCCITT3, 3, "FAXCCITT3"}, {TTiffCompression::sFAXCCITT4, 4, "FAXCCITT4"},
      {TTiffCompression::sLZW, 5, "LZW"},             {TTiffCompression::sPACKBITS, int16_t(32773), "PACKBITS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TiffCompressionCode(c.setting), c.code) << c.name;
    EXPECT_EQ(TiffCompressionName(c.code), c.name);
  }
  for (int16_t other : {0, 6, 7, 32771, -1}) EXPECT_EQ(TiffCompressionName(other), "UNKNOWN") << other;
}

TEST(Depths, ScreenDepthAndReadDepthFollowTheDevice) {
  // Device bits map to screen bits: up to 4 give 4, 5 to 15 give 8, and 16 and up give 24.
  const std::pair<int, int> screen[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {15, 8}, {16, 24}, {24, 24}, {32, 24}};
  for (auto [device, bits] : screen) EXPECT_EQ(ScreenBitsPerPixel(device), bits) << device;
  // lColorVga reads at 0, the fixed resolutions ignore the screen (true colour gives 24 even on a
  // 4-bit screen), and lAutoMatic follows the screen: 16 gives 24 and 8 gives 8.
  EXPECT_EQ(ReadBitsFor(TLoadResolution::lColorVga, 32), 0);
  EXPECT_EQ(ReadBitsFor(TLoadResolution::lMonoChrome, 32), 1);
  EXPECT_EQ(ReadBitsFor(TLoadResolution::lColor16, 32), 4);
  EXPECT_EQ(ReadBitsFor(TLoadResolution::lColor256, 32), 8);
  EXPECT_EQ(ReadBitsFor(TLoadResolution::lColorTrue, 4), 24);
  EXPECT_EQ(ReadBitsFor(TLoadResolution::lAutoMatic, 16), 24);
  EXPECT_EQ(ReadBitsFor(TLoadResolution::lAutoMatic, 8), 8);
}

TEST(Depths, SaveBitsForEveryExtensionAndResolution) {
  using R = TSaveResolution;
  // The order matches the six bits columns of each row, so bits[i] is the expectation for order[i]
  // on a 32-bit screen.
  const R order[] = {R::sColorVga, R::sMonoChrome, R::sColor16, R::sColor256, R::sColorTrue, R::sJpegGray};
  struct Row { const char* ext; int bits[6]; int autoAt4, autoAt8, autoAt32; };
  const Row rows[] = {
      {"jpg", {24, 1, 24, 24, 24, 1}, 24, 24, 24},
      {"tga", {8, 8, 8, 8, 24, 8}, 8, 8, 24},    // below 8 becomes 8, also the screen's 4
      {"dic", {8, 8, 8, 8, 8, 8}, 8, 8, 24},
      {"gif", {0, 1, 4, 8, 8, 8}, 4, 8, 8},      // above 8 becomes 8, also the screen's 24
      {"tif", {0, 1, 4, 8, 24, 8}, 4, 8, 24},
      {"bmp", {0, 1, 4, 8, 24, 8}, 4, 8, 24},
  };
  // Each extension is checked with every fixed resolution, then with sAutoMatic on 4-, 8- and
  // 32-bit screens. For example, gif with sColorTrue gives 8 and tga with sColor16 gives 8, so
  // each format's limits win over what was asked.
  for (const Row& r : rows) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(SaveBitsForExtension(r.ext, order[i], 32), r.bits[i]) << r.ext << " " << i;
    EXPECT_EQ(SaveBitsForExtension(r.ext, R::sAutoMatic, 4), r.autoAt4) << r.ext;
    EXPECT_EQ(SaveBitsForExtension(r.ext, R::sAutoMatic, 8), r.autoAt8) << r.ext;
    EXPECT_EQ(SaveBitsForExtension(r.ext, R::sAutoMatic, 32), r.autoAt32) << r.ext;
  }
}

TEST(FileNames, PartsStemsExtensionsAndAnnotationFiles) {
  // The part starts after the last backslash or a drive colon. The stem also stops at the first
  // dot, so "holiday.final.bmp" gives "holiday". A part is cut to 64 characters.
  EXPECT_EQ(FileNamePart("C:\\scans\\holiday.final.bmp"), "holiday.final.bmp");
  EXPECT_EQ(FileNameStem("C:\\scans\\holiday.final.bmp"), "holiday");
  EXPECT_EQ(FileNamePart("A:page.tif"), "page.tif");
  EXPECT_EQ(FileNameStem("101.RES"), "101");
  EXPECT_EQ(FileNamePart(std::string(100, 'x')).size(), 64u);

  // The extension runs from the last dot, uppercased, but only when that dot comes after the last
  // backslash.
  EXPECT_EQ(UpperExtension("c:\\a\\photo.jpg"), ".JPG");
  EXPECT_EQ(UpperExtension("page.Tiff"), ".TIFF");
  EXPECT_EQ(UpperExtension("c:\\scan.dir\\page"), "");  // a dot of a folder is no extension
  EXPECT_EQ(UpperExtension("noext"), "");

  // A given annotation name wins. Otherwise the image path is cut at its first dot and ".ant" is
  // added, or ".ant" is appended when there is no dot. An empty path gives "default.ant".
  EXPECT_EQ(AnnotationFileName("mine.ant", "c:\\x.tif"), "mine.ant");
  EXPECT_EQ(AnnotationFileName("", "C:\\scan.dir\\page.tif"), "C:\\scan.ant");  // first dot of the whole text
  EXPECT_EQ(AnnotationFileName("", "C:\\pages\\page"), "C:\\pages\\page.ant");
  EXPECT_EQ(AnnotationFileName("", ""), "default.ant");
}

TEST(Settings, PercentSettingsKeepOneToHundredElseFallBack) {
  // Values outside 1 to 100, such as 0, 101 or -3, give the fallback, while both ends of the range
  // are kept.
  EXPECT_EQ(ClampPercentSetting(0, 25), 25);
  EXPECT_EQ(ClampPercentSetting(101, 25), 25);
  EXPECT_EQ(ClampPercentSetting(-3, 5), 5);
  EXPECT_EQ(ClampPercentSetting(1, 5), 1);
  EXPECT_EQ(ClampPercentSetting(100, 5), 100);
}

// A search that records each name tried and loads only what `loadable`
// holds; files exist as `files` says.
struct RecordingSearch {
  std::set<std::string> files, loadable;
  std::vector<std::string> tried;
  LibrarySearch Make() {
    LibrarySearch s;
    s.programFolder = "C:\\app\\";
    s.systemFolder = "C:\\windows\\system32";
    s.windowsFolder = "C:\\windows";
    // Both lambdas capture this and read the sets at call time, so the RecordingSearch must
    // outlive the returned search, and changes to the sets show without calling Make again.
    s.fileExists = [this](const std::string& p) { return files.count(p) != 0; };
    s.load = [this](const std::string& n) {
      tried.push_back(n);
      return loadable.count(n) != 0;
    };
    return s;
  }
};

TEST(LibrarySearchOrder, StopsAtTheFirstStepThatLoads) {
  RecordingSearch r;
  r.loadable = {"C:\\app\\LIB.DLL"};
  // The program folder plus the name is tried first; a load there ends the search.
  EXPECT_TRUE(LoadBySearchOrder("LIB.DLL", r.Make()));
  EXPECT_THAT(r.tried, ElementsAre("C:\\app\\LIB.DLL"));

  RecordingSearch bare;
  bare.loadable = {"LIB.DLL"};
  // When the program folder fails, the bare name is tried next.
  EXPECT_TRUE(LoadBySearchOrder("LIB.DLL", bare.Make()));
  EXPECT_THAT(bare.tried, ElementsAre("C:\\app\\LIB.DLL", "LIB.DLL"));
}

TEST(LibrarySearchOrder, SearchListThenThePathWithoutItsExtension) {
  RecordingSearch r;
  r.files = {"C:\\windows\\LIB.DLL"};
  r.loadable = {"C:\\windows\\LIB"};
  EXPECT_TRUE(LoadBySearchOrder("LIB.DLL", r.Make()));
  // Neither first step loads, so the file found on the search list, C:\windows\LIB.DLL, is tried,
  // and after that the same path without its extension.
  EXPECT_THAT(r.tried, ElementsAre("C:\\app\\LIB.DLL", "LIB.DLL", "C:\\windows\\LIB.DLL", "C:\\windows\\LIB"));

  // The program folder's entry comes first on the list and keeps its own
  // trailing backslash; the system folder comes before the Windows folder.
  RecordingSearch order;
  order.files = {"C:\\app\\\\LIB.DLL", "C:\\windows\\system32\\LIB.DLL", "C:\\windows\\LIB.DLL"};
  EXPECT_EQ(FindOnSearchList("LIB.DLL", order.Make()), "C:\\app\\\\LIB.DLL");
  order.files.erase("C:\\app\\\\LIB.DLL");
  EXPECT_EQ(FindOnSearchList("LIB.DLL", order.Make()), "C:\\windows\\system32\\LIB.DLL");

  RecordingSearch current;  // a file of that name in the current folder wins
  current.files = {"LIB.DLL", "C:\\windows\\LIB.DLL"};
  // A bare name that exists is returned before any folder on the list.
  EXPECT_EQ(FindOnSearchList("LIB.DLL", current.Make()), "LIB.DLL");
}

TEST(LibrarySearchOrder, NothingFoundNeverTriesAnEmptyName) {
  RecordingSearch r;
  EXPECT_FALSE(LoadBySearchOrder("LIB.DLL", r.Make()));
  // With no file on the list, only the first two steps are tried, and no empty path is passed to
  // load.
  EXPECT_THAT(r.tried, ElementsAre("C:\\app\\LIB.DLL", "LIB.DLL"));

  RecordingSearch empty;
  // An empty name tries nothing at all.
  EXPECT_FALSE(LoadBySearchOrder("", empty.Make()));
  EXPECT_TRUE(empty.tried.empty());
}

}  // namespace
}  // namespace image
