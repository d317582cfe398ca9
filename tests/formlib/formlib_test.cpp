// The shared form library under Wine: numbered messages, the fatal error,
// the product record readers, the splash and the URL opener.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "formlib/browser.h"
#include "formlib/fatalerrorform.h"
#include "formlib/libraryform.h"
#include "formlib/messageform.h"
#include "formlib/product.h"
#include "formlib/welcomeform.h"
#include "gui/application.h"
#include "gui/dialogs.h"
#include "gui/label.h"
#include "gui/paths.h"
#include "gui/registry.h"
#include "gui/screen.h"

namespace formlib {
namespace {

// The record most dialog tests read. SetUp and TearDown both leave its Language as eng and its
// Version Number as 3.5.
const char kRecord[] = "Software\\Orvanell\\Trevalex\\3";

// Sets a string value under HKLM (nullopt deletes it).
void SetMachineString(const std::string& key, const std::string& name, std::optional<std::string> value) {
  gui::Registry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // The key is created if missing. On failure ASSERT_TRUE returns only from this helper, and the
  // write is skipped.
  ASSERT_TRUE(registry.OpenKey(key, true)) << key;
  if (value) {
    registry.WriteString(name, *value);
  } else {
    registry.DeleteValue(name);
  }
}

bool MachineKeyExists(const std::string& key) {
  // Asks only for read access, because the check only needs to know whether the key exists.
  gui::Registry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  return registry.KeyExists(key);
}

void DeleteMachineKey(const std::string& key) {
  gui::Registry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.DeleteKey(key);
}

// One noted dialog: its caption, main label text, OK button text and form size. Width and height
// stay 0 when the dialog has no form.
struct Seen {
  std::string caption;
  std::string label;
  std::string button;
  int width = 0, height = 0;
};

// Runs the library's dialogs with a hook that notes each one and presses
// its OK button (or closes it without OK).
class DialogTest : public ::testing::Test {
 protected:
  // Clears the global form pointers and writes the record's two strings, so each test starts from
  // eng and version 3.5.
  void SetUp() override {
    gui::App().Initialize();
    gui::App().Reset();
    MessageForm = nullptr;
    FatalErrorForm = nullptr;
    WelcomeForm = nullptr;
    SetMachineString(kRecord, "Language", "eng");
    SetMachineString(kRecord, "Version Number", "3.5");
  }
  void TearDown() override {
    // The whole key is deleted first, so values of other types a test wrote are gone before the
    // two strings are written back.
    DeleteMachineKey(kRecord);
    SetMachineString(kRecord, "Language", "eng");
    SetMachineString(kRecord, "Version Number", "3.5");
    gui::App().Reset();
    gui::Screen().SetCursor(gui::crDefault);
  }

  // Returns the hook by value, and the caller must keep it alive while dialogs are to be noted.
  // With pressOk false the dialog ends without OK, which tells the two endings of the fatal error
  // apart.
  gui::ScopedModalHook Recorder(bool pressOk = true) {
    return gui::ScopedModalHook([this, pressOk](gui::ModalDialog& d) {
      Seen s;
      s.caption = d.Caption();
      // The fatal error form shows its text in FatalErrNo; every other dialog shows it in
      // MessageLabel.
      s.label = d.TextOf(d.GetForm() && d.GetForm()->FindComponent("FatalErrNo") ? "FatalErrNo" : "MessageLabel");
      s.button = d.TextOf("OKButton");
      if (d.GetForm()) {
        s.width = d.GetForm()->Width();
        s.height = d.GetForm()->Height();
      }
      seen.push_back(s);
      if (pressOk) d.Click("OKButton");
    });
  }

  std::vector<Seen> seen;
};

// Overwrites the named temp file in binary, so the \r\n line ends stay exactly as given, and
// returns its path.
std::string TempFile(const std::string& name, const std::string& text) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string path = std::string(folder) + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A missing number gives language-number, for example "eng-63". A missing or empty caption key, a
// missing language section or no file at all gives "Error message missing".
TEST(NumberedMessageText, FollowsTheMessageFile) {
  struct Case { const char* name; const char* file; int number; const char* text; };
  const Case cases[] = {
      {"text of the number", "[eng]\r\nCaption.MessageForm=Note\r\n6=Busy\r\n", 6, "Busy"},
      {"number missing", "[eng]\r\nCaption.MessageForm=Note\r\n", 63, "eng-63"},
      {"no caption key", "[eng]\r\n6=Busy\r\n", 6, "Error message missing"},
      {"empty caption", "[eng]\r\nCaption.MessageForm=\r\n6=Busy\r\n", 6, "Error message missing"},
      {"other language only", "[deu]\r\nCaption.MessageForm=Hinweis\r\n6=Besetzt\r\n", 6,
       "Error message missing"},
      {"no file", nullptr, 6, "Error message missing"},
  };
  for (const Case& c : cases) {
    // The no-file case points at a name in the program folder that the test expects not to exist.
    std::string path = c.file ? TempFile("formlib_msg.ini", c.file) : gui::ProgramFolder() + "no-such.Msg";
    EXPECT_EQ(NumberedMessageText(path, "eng", c.number), c.text) << c.name;
  }
}

// Each shipped message must have a real text with no language-number fallback, the "Message"
// caption, an OK button and a 392 by 136 form. Number 63 among them ends the program.
TEST_F(DialogTest, ShippedMessagesHaveTextsCaptionAndSize) {
  auto hook = Recorder();
  for (int number : {6, 7, 11, 63, 92}) ShowNumberedMessage(number, "Trevalex3");
  ASSERT_EQ(seen.size(), 5u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.caption, "Message");
    EXPECT_EQ(s.button, "OK");
    EXPECT_GT(s.label.size(), 20u) << s.label;
    EXPECT_EQ(s.label.find("eng-"), std::string::npos) << s.label;
    EXPECT_EQ(s.width, 392);
    EXPECT_EQ(s.height, 136);
  }
  EXPECT_TRUE(gui::App().Terminated()) << "message 63 ends the program";
}

TEST_F(DialogTest, OnlyMessage63EndsTheProgram) {
  auto hook = Recorder();
  ShowNumberedMessage(6, "Trevalex3");
  ShowNumberedMessage(92, "Trevalex3");
  EXPECT_FALSE(gui::App().Terminated());
  ShowNumberedMessage(63, "Trevalex3");
  EXPECT_TRUE(gui::App().Terminated());
}

TEST_F(DialogTest, ProductKeyChoosesTheLanguageRecord) {
  struct Case { const char* key; const char* caption; };
  // Calvora 2 is recorded with a language the message file lacks.
  SetMachineString("Software\\Orvanell\\Calvora\\2", "Language", "xyz");
  // The empty key is expected to use the version 2 family record and its "xyz" language, giving an
  // empty caption. The others fall back to eng.
  const Case cases[] = {
      {"", ""},                 // Calvora2: language "xyz", no such section
      {"Trevalex3", "Message"}, // language "eng"
      {"3", "Message"},         // no record with an empty product: "eng"
      {"Nothing9", "Message"},  // no record: "eng"
  };
  auto hook = Recorder();
  for (const Case& c : cases) {
    seen.clear();
    ShowNumberedMessage(7, c.key);
    ASSERT_EQ(seen.size(), 1u) << c.key;
    EXPECT_EQ(seen[0].caption, c.caption) << c.key;
  }
  DeleteMachineKey("Software\\Orvanell\\Calvora\\2");
  // seen was cleared before the last case, so one entry means that case brought up no further
  // dialog.
  EXPECT_EQ(seen.size(), 1u) << "no message 63 from inside the dialog";
}

// Each dialog must show the default cursor while open, then put back the cursor set before it:
// hourglass in the first case, cross in the second.
TEST_F(DialogTest, OkPutsBackTheCursorOfItsOwnDialog) {
  std::vector<gui::CursorId> during;
  gui::ScopedModalHook hook([&](gui::ModalDialog& d) {
    during.push_back(gui::Screen().Cursor());
    d.Click("OKButton");
  });
  gui::Screen().SetCursor(gui::crHourGlass);
  ShowNumberedMessage(6, "Trevalex3");
  EXPECT_EQ(gui::Screen().Cursor(), gui::crHourGlass);
  gui::Screen().SetCursor(gui::crCross);
  ShowNumberedMessage(7, "Trevalex3");
  EXPECT_EQ(gui::Screen().Cursor(), gui::crCross);
  EXPECT_EQ(during, (std::vector<gui::CursorId>{gui::crDefault, gui::crDefault}));
}

TEST_F(DialogTest, FatalErrorShowsTheNumberAndOkEnds) {
  {
    // This scope ends the hook that closes without OK before the hook that presses OK is made.
    auto hook = Recorder(false);
    ShowFatalError(1);
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "Environment Error");
  EXPECT_EQ(seen[0].label, "1");
  // Expected size is the panel plus borders: 300+16+10 = 326 wide and 153+16+24 = 193 high.
  EXPECT_EQ(seen[0].width, 300 + 16 + 10);
  EXPECT_EQ(seen[0].height, 153 + 16 + 24);
  EXPECT_FALSE(gui::App().Terminated()) << "closed without OK: the caller goes on";
  auto hook = Recorder(true);
  ShowFatalError(1);
  EXPECT_TRUE(gui::App().Terminated());
}

TEST_F(DialogTest, ReadersGiveTheRecordsValues) {
  auto hook = Recorder();
  EXPECT_EQ(ReadProductLanguage("Trevalex", "3"), "eng");
  EXPECT_EQ(ReadProductVersion("Trevalex", "3"), "3.5");
  SetMachineString(kRecord, "Language", std::nullopt);
  EXPECT_EQ(ReadProductLanguage("Trevalex", "3"), "");
  EXPECT_TRUE(seen.empty()) << "an absent value is no error";
  EXPECT_FALSE(gui::App().Terminated());
}

// A missing record must give message 63 and end the program. Neither the reader nor the splash may
// create the key.
TEST_F(DialogTest, MissingRecordShowsMessage63AndNeverCreatesTheKey) {
  DeleteMachineKey(kRecord);
  auto hook = Recorder();
  EXPECT_EQ(ReadProductVersion("Trevalex", "3"), "");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].label.find("registry record is missing"), std::string::npos) << seen[0].label;
  EXPECT_TRUE(gui::App().Terminated());
  EXPECT_FALSE(MachineKeyExists(kRecord));

  // Reset clears the termination, so the splash runs as on a fresh start.
  gui::App().Reset();
  seen.clear();
  ShowWelcomeSplash("Trevalex", "3");
  CloseWelcomeSplash();
  EXPECT_FALSE(MachineKeyExists(kRecord)) << "the splash only reads the record";
}

// Integer values where strings are expected must each give fatal error 1 and an empty string, not
// an exception: two readers, two dialogs.
TEST_F(DialogTest, ValueOfAnotherTypeGivesTheFatalErrorNotAnException) {
  gui::Registry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey(kRecord, false));
  registry.WriteInteger("Language", 7);
  registry.WriteInteger("Version Number", 35);
  registry.CloseKey();
  auto hook = Recorder(false);
  std::string language, version;
  EXPECT_NO_THROW(language = ReadProductLanguage("Trevalex", "3"));
  EXPECT_NO_THROW(version = ReadProductVersion("Trevalex", "3"));
  EXPECT_EQ(language, "");
  EXPECT_EQ(version, "");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].caption, "Environment Error");
  EXPECT_EQ(seen[0].label, "1");

  seen.clear();
  EXPECT_NO_THROW(ShowWelcomeSplash("Trevalex", "3"));
  CloseWelcomeSplash();
  ASSERT_GE(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "Environment Error");
}

TEST_F(DialogTest, SplashShowsProductVersionAndCompany) {
  struct Case { std::optional<std::string> versionNumber; const char* productLabel; };
  // An empty or missing Version Number leaves the product label as the code followed by a single
  // space.
  const Case cases[] = {{std::string("3.5"), "Trevalex 3.5"}, {std::string(""), "Trevalex "},
                        {std::nullopt, "Trevalex "}};
  auto hook = Recorder();
  for (const Case& c : cases) {
    SetMachineString(kRecord, "Version Number", c.versionNumber);
    gui::App().Reset();
    ShowWelcomeSplash("Trevalex", "3");
    ASSERT_NE(WelcomeForm, nullptr);
    EXPECT_TRUE(WelcomeForm->Visible());
    EXPECT_EQ(gui::Screen().Cursor(), gui::crHourGlass);
    EXPECT_EQ(WelcomeForm->Find<gui::Label>("ProductCodeLabel")->Caption(), "Trevalex");
    EXPECT_EQ(WelcomeForm->Find<gui::Label>("ProductSeriesLabel")->Caption(), "3");
    EXPECT_EQ(WelcomeForm->Find<gui::Label>("ProductLabel")->Caption(), c.productLabel);
    EXPECT_EQ(WelcomeForm->Caption(), "Orvanell Systems");
    CloseWelcomeSplash();
    EXPECT_FALSE(WelcomeForm->Visible());
    EXPECT_EQ(gui::Screen().Cursor(), gui::crDefault);
  }
  EXPECT_TRUE(seen.empty());
}

TEST_F(DialogTest, LibraryFormSitsCentredAboveTheBottomOfTheScreen) {
  gui::App().CreateForm<TLibraryForm>(&LibraryForm);
  EXPECT_FALSE(LibraryForm->Visible());
  LibraryForm->Show();
  // Expected size is the panel plus borders: 185+16+8 = 209 wide and 57+16+24 = 97 high. The top
  // edge sits 35 above the screen's bottom edge.
  int width = 185 + 16 + 8, height = 57 + 16 + 24;
  EXPECT_EQ(LibraryForm->Width(), width);
  EXPECT_EQ(LibraryForm->Height(), height);
  EXPECT_EQ(LibraryForm->Top(), gui::Screen().Height() - height - 35);
  int free = gui::Screen().Width() - width;
  // Half the free width, plus one when the division has a remainder and the half is odd. For
  // example, 615 free gives 307, then 308.
  int left = free / 2 + (free % 2 != 0 && (free / 2) % 2 != 0 ? 1 : 0);  // halves to even
  EXPECT_EQ(LibraryForm->Left(), left);
  LibraryForm->Close();
}

// The URL opener against a registered stand-in browser that records the
// arguments it was started with.
class UrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = TempFile("urlrecorder.txt", "");
    SetEnvironmentVariableA("URLRECORDER_OUT", out_.c_str());
  }
  void TearDown() override {
    SetCommand(std::nullopt);
    DeleteFileA(out_.c_str());
  }
  // Writes or removes the value named Default under the http open command key in
  // HKEY_CLASSES_ROOT. TearDown removes it.
  static void SetCommand(std::optional<std::string> command) {
    gui::Registry registry;
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(registry.OpenKey("http\\shell\\open\\command", true));
    if (command) {
      registry.WriteString("Default", *command);
    } else {
      registry.DeleteValue("Default");
    }
  }
  // The recorded lines, after waiting a little for the started program.
  std::vector<std::string> Recorded(size_t expected) {
    // Polls up to 100 times, 50 ms apart, about five seconds in all. With expected 0 it never
    // stops early and always waits the full time.
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
      lines.clear();
      std::ifstream in(out_);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= expected && expected > 0) break;
      Sleep(50);
    }
    return lines;
  }
  std::string out_;
};

TEST_F(UrlOpenerTest, PassesTheUrlWholeAsOneArgument) {
  SetCommand("\"" + gui::ProgramFolder() + "urlrecorder.exe\" --new-window");
  // The query with & and the 200 extra characters check that the URL arrives as one argument after
  // the registered ones.
  std::string url = "http://www.orvanell.example/news?lang=eng&x=" + std::string(200, 'y');
  OpenUrlInBrowser(url);
  EXPECT_EQ(Recorded(2), (std::vector<std::string>{"--new-window", url}));
}

// A file URL, a local path and a URL carrying a quote must not reach the browser, so only the
// https address is recorded.
TEST_F(UrlOpenerTest, OpensOnlyWebAddresses) {
  SetCommand("\"" + gui::ProgramFolder() + "urlrecorder.exe\"");
  for (const char* url : {"file:///C:/windows/win.ini", "C:\\windows\\notepad.exe", "http://x/\" & calc"}) {
    OpenUrlInBrowser(url);
  }
  OpenUrlInBrowser("https://www.orvanell.example/");
  EXPECT_EQ(Recorded(1), (std::vector<std::string>{"https://www.orvanell.example/"}));
}

// A branding or news file may hold its link without a scheme.
TEST_F(UrlOpenerTest, OpensABareWebAddressOverHttp) {
  SetCommand("\"" + gui::ProgramFolder() + "urlrecorder.exe\"");
  for (const char* url : {"mailto:news@orvanell.example", "ftp:ftp.orvanell.example", "\\\\server\\share"}) {
    OpenUrlInBrowser(url);
  }
  OpenUrlInBrowser("www.orvanell.example/news");
  EXPECT_EQ(Recorded(1), (std::vector<std::string>{"http://www.orvanell.example/news"}));
}

}  // namespace
}  // namespace formlib
