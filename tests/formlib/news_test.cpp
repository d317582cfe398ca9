// The news check and banner under Wine, with a news file in the Windows
// folder and the news state in the registry.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "formlib/news.h"
#include "formlib/unscramble.h"
#include "gui/gui.h"
#include "outside/decrypt/decrypt.h"

namespace formlib {
namespace {

// Language code passed to CheckInternetMessage; it also ends the state key path and the news file
// name.
const char kLanguage[] = "Tst";
// State key under HKEY_LOCAL_MACHINE holding the On switch, the count and the last message; Clean
// deletes it so each case starts without state.
const char kState[] = "Software\\Orvanell\\Messages\\Tst";
// Key name used in every section of the news file; the registry values Count and Last Message end
// with the same word.
const char kNewsKey[] = "Trevalex3F";

// Inverse of scheme A: adds 75 to each byte modulo 256 (0xBF becomes 0x0A again) and appends the
// letter UnscrambleText uses to choose the scheme.
std::string SchemeA(const std::string& plain) {
  std::string s = plain;
  for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) + 75);
  return s + "A";
}

// Scheme B: the library's encryption with the key the rules test also round-trips, then the letter
// "B".
std::string SchemeLibrary(const std::string& plain) {
  return tolkdenc::Encrypt("Hqjrsmp Xzed 5977 Vtsqb Izm.", plain) + "B";
}

class NewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::App().Initialize();
    Clean();
  }
  void TearDown() override {
    gui::App().Reset();
    InternetMessageForm = nullptr;
    Clean();
  }
  // Emptying news_ matters: News rewrites the file from this map, so sections left from a previous
  // case would reappear.
  void Clean() {
    news_.clear();
    gui::Registry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.DeleteKey(kState);
    DeleteFileA(NewsFilePath().c_str());
  }
  // The news file sits in the Windows directory, named from the prefix tqn, the language code and
  // .ini.
  static std::string NewsFilePath() {
    char dir[MAX_PATH];
    GetWindowsDirectoryA(dir, MAX_PATH);
    return std::string(dir) + "\\tqnTst.ini";
  }
  // The news file as the download leaves it: bytes, written as they stand.
  void News(const std::string& section, const std::string& scrambled) {
    // Each call adds or replaces one section and rewrites the whole file from news_, so sections
    // pile up across calls in name order; binary mode keeps the bytes and the explicit CRLF line
    // ends as written.
    news_[section] = scrambled;
    std::ofstream file(NewsFilePath(), std::ios::binary | std::ios::trunc);
    for (const auto& [name, value] : news_) file << "[" << name << "]\r\n" << kNewsKey << "=" << value << "\r\n";
  }
  std::map<std::string, std::string> news_;
  static gui::Registry State() {
    gui::Registry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(registry.OpenKey(kState, true));
    return registry;
  }
  // Shown means the global banner form exists and is visible; after each reset the pointer is
  // nulled by hand.
  static bool BannerShown() { return InternetMessageForm && InternetMessageForm->Visible(); }
};

// A bare scheme letter decodes to nothing, the scheme A byte 0x0A wraps to 0xBF, and a payload the
// library refuses gives empty text.
TEST_F(NewsTest, UnscramblesBothSchemes) {
  EXPECT_EQ(UnscrambleText(""), "");
  EXPECT_EQ(UnscrambleText("A"), "");
  EXPECT_EQ(UnscrambleText(SchemeA("Hello, world")), "Hello, world");
  EXPECT_EQ(UnscrambleText(std::string("\x0A") + "A"), std::string("\xBF", 1));  // wraps below 75
  EXPECT_EQ(UnscrambleText(SchemeLibrary("From the library")), "From the library");
  EXPECT_EQ(UnscrambleText("XYZB"), "");  // the library refuses a malformed payload
}

// Each row sets up the registry, writes MaxCount and Messages, runs one check and compares
// visibility, the count afterwards and, when shown, the stored text. "yes" in lowercase does not
// switch the news on, and a refused showing with no stored count leaves the count absent.
TEST_F(NewsTest, ShowsOnlyWhenSwitchedOnAndNotShownTooOften) {
  const struct {
    const char* name;
    std::optional<std::string> on;
    std::optional<int> count;
    std::optional<std::string> last;
    std::string maxCount, message;
    bool shown;
    std::optional<int> countAfter;
  } cases[] = {
      {"same message, once more allowed", "Yes", 2, "Hi", "3", "Hi", true, 3},
      {"same message, shown enough", "Yes", 3, "Hi", "3", "Hi", false, 3},
      {"new message restarts the count", "Yes", 5, "Old", "3", "Hi", true, 1},
      {"first time", "Yes", std::nullopt, std::nullopt, "1", "Hi", true, 1},
      {"news switched off", "yes", std::nullopt, std::nullopt, "3", "Hi", false, std::nullopt},
      {"no On value", std::nullopt, std::nullopt, std::nullopt, "3", "Hi", false, std::nullopt},
      {"MaxCount not a number", "Yes", std::nullopt, std::nullopt, "x3", "Hi", false, std::nullopt},
      {"empty message", "Yes", std::nullopt, std::nullopt, "3", "", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so each row cleans the registry, the file and news_
    // itself.
    Clean();
    {
      // The inner block ends this Registry object's life before the check reads the same key.
      gui::Registry state = State();
      if (c.on) state.WriteString("On", *c.on);
      if (c.count) state.WriteInteger("Count Trevalex3F", *c.count);
      if (c.last) state.WriteString("Last Message Trevalex3F", *c.last);
    }
    News("MaxCount", SchemeA(c.maxCount));
    News("Messages", SchemeA(c.message));
    CheckInternetMessage(kLanguage, "Trevalex", "3");
    EXPECT_EQ(BannerShown(), c.shown);
    gui::Registry state = State();
    // A missing value maps to nullopt, so "never written" stays distinct from 0.
    EXPECT_EQ(state.ValueExists("Count Trevalex3F") ? std::optional<int>(state.ReadInteger("Count Trevalex3F"))
                                                     : std::nullopt,
              c.countAfter);
    if (c.shown) {
      EXPECT_EQ(state.ReadString("Last Message Trevalex3F"), c.message);
    }
    // Dropping the banner between rows keeps BannerShown from seeing the previous row's form.
    gui::App().Reset();
    InternetMessageForm = nullptr;
  }
}

// MaxCount 2 with a scheme B message: the registry count survives each reset, so the third
// start-up is refused.
TEST_F(NewsTest, CountReachesMaxCountAcrossStartUps) {
  State().WriteString("On", "Yes");
  News("MaxCount", SchemeA("2"));
  News("Messages", SchemeLibrary("Twice only"));
  for (bool expected : {true, true, false}) {
    CheckInternetMessage(kLanguage, "Trevalex", "3");
    EXPECT_EQ(BannerShown(), expected);
    gui::App().Reset();
    InternetMessageForm = nullptr;
  }
}

// The file holds bytes of the maker's code page (here 0xE9, an accented e);
// the banner and the stored last message get the same text each time.
TEST_F(NewsTest, CodePageMessageIsCountedAndTypedWhole) {
  State().WriteString("On", "Yes");
  News("MaxCount", SchemeA("5"));
  News("Messages", SchemeA("Caf\xE9"));
  for (int expected : {1, 2}) {
    CheckInternetMessage(kLanguage, "Trevalex", "3");
    ASSERT_TRUE(BannerShown());
    // The count rising to 2 shows that the stored text matched the converted message on the second
    // check.
    EXPECT_EQ(State().ReadInteger("Count Trevalex3F"), expected);
    EXPECT_EQ(State().ReadString("Last Message Trevalex3F"), "Caf\xC3\xA9");
  }
  auto* mesg = InternetMessageForm->Find<gui::Label>("Mesg");
  // Four ticks show the whole text, so the two-byte character is typed in one step.
  for (int tick = 0; tick < 4; ++tick) InternetMessageForm->CharTimerTimer(nullptr);
  EXPECT_EQ(mesg->Caption(), "Caf\xC3\xA9");
}

TEST_F(NewsTest, NoNewsFileCreatesOnlyTheStateKey) {
  State().WriteString("On", "Yes");
  CheckInternetMessage(kLanguage, "Trevalex", "3");
  EXPECT_FALSE(BannerShown());
  gui::Registry state = State();
  EXPECT_FALSE(state.ValueExists("Count Trevalex3F"));
}

// A count stored as a string reads as no count, so the first showing is allowed under MaxCount 1
// and the value becomes the integer 1.
TEST_F(NewsTest, CountOfAnotherTypeCountsAsNone) {
  gui::Registry state = State();
  state.WriteString("On", "Yes");
  state.WriteString("Count Trevalex3F", "lots");
  News("MaxCount", SchemeA("1"));
  News("Messages", SchemeA("Hi"));
  CheckInternetMessage(kLanguage, "Trevalex", "3");
  EXPECT_TRUE(BannerShown());
  EXPECT_EQ(State().ReadInteger("Count Trevalex3F"), 1);
}

TEST_F(NewsTest, BannerTakesLooksAndLinkFromTheNewsFile) {
  State().WriteString("On", "Yes");
  News("MaxCount", SchemeA("5"));
  News("Messages", SchemeA("Go"));
  News("Colours", SchemeA("Red"));
  News("Backgrounds", SchemeLibrary("black"));  // case matters: yellow
  News("Effect", SchemeA("Underline"));
  News("Links", SchemeA("http://news.example/today"));
  CheckInternetMessage(kLanguage, "Trevalex", "3");
  ASSERT_TRUE(BannerShown());
  auto* form = InternetMessageForm;
  // The banner sits at the top of the screen with a 30-pixel margin on each side, so its width is
  // the screen width minus 2 * 30.
  EXPECT_EQ(form->Top(), 0);
  EXPECT_EQ(form->Left(), 30);
  EXPECT_EQ(form->Width(), gui::Screen().Width() - 60);
  auto* mesg = form->Find<gui::Label>("Mesg");
  EXPECT_EQ(mesg->GetFont().color, gui::clRed);
  EXPECT_TRUE(mesg->GetFont().style.underline);
  // Effect names only Underline, so bold stays off.
  EXPECT_FALSE(mesg->GetFont().style.bold);
  EXPECT_EQ(form->Find<gui::Panel>("TextPanel")->GetColor(), gui::clYellow);
  EXPECT_EQ(form->Link(), "http://news.example/today");
  EXPECT_TRUE(form->Find<gui::Timer>("CharTimer")->Enabled());

  EXPECT_EQ(mesg->Caption(), "");
  // Two ticks type both characters of "Go"; the third starts blinking at 200 ms with the whole
  // text, and the fourth blanks it.
  form->CharTimerTimer(nullptr);
  form->CharTimerTimer(nullptr);
  EXPECT_EQ(mesg->Caption(), "Go");
  form->CharTimerTimer(nullptr);  // first blink: whole
  EXPECT_EQ(mesg->Caption(), "Go");
  EXPECT_EQ(form->Find<gui::Timer>("CharTimer")->Interval(), 200u);
  form->CharTimerTimer(nullptr);
  EXPECT_EQ(mesg->Caption(), "");

  form->ExitButtonClick(nullptr);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->Find<gui::Timer>("CharTimer")->Enabled());
}

TEST_F(NewsTest, BannerDefaultsWhenValuesAreMissing) {
  State().WriteString("On", "Yes");
  News("MaxCount", SchemeA("5"));
  News("Messages", SchemeA("Plain"));
  CheckInternetMessage(kLanguage, "Trevalex", "3");
  ASSERT_TRUE(BannerShown());
  auto* form = InternetMessageForm;
  auto* mesg = form->Find<gui::Label>("Mesg");
  // With only MaxCount and Messages in the file: black text, no style, a yellow background and the
  // built-in link.
  EXPECT_EQ(mesg->GetFont().color, gui::clBlack);
  EXPECT_FALSE(mesg->GetFont().style.bold);
  EXPECT_FALSE(mesg->GetFont().style.underline);
  EXPECT_EQ(form->Find<gui::Panel>("TextPanel")->GetColor(), gui::clYellow);  // "White" is no colour word
  EXPECT_EQ(form->Link(), "http://www.orvanell.example/");

  // The banner's own timer types the message while messages are handled.
  const DWORD start = GetTickCount();
  // Pumps real messages for at most 5 s until the banner's own timer types the first character;
  // the unsigned tick difference stays correct across a GetTickCount wrap.
  while (mesg->Caption().empty() && GetTickCount() - start < 5000) {
    gui::App().ProcessMessages();
    Sleep(10);
  }
  EXPECT_EQ(mesg->Caption().substr(0, 1), "P");
}

}  // namespace
}  // namespace formlib
