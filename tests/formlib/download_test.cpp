// The download into a folder, the library form's client handlers, the
// progress window and the connect dialog, against the news host of
// downloadserver.py on 127.0.0.1.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formlib/download.h"
#include "formlib/httpprogressform.h"
#include "formlib/libraryform.h"
#include "formlib/messageform.h"
#include "formlib/news.h"
#include "formlib/wwwconnectform.h"
#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/dialogs.h"
#include "gui/label.h"
#include "gui/paths.h"
#include "gui/progressbar.h"
#include "gui/registry.h"
#include "inet/ftpclient.h"
#include "inet/httpclient.h"
#include "inet/timer.h"

namespace formlib {
namespace {

// Every download test talks to this address. The port comes from DOWNLOAD_PORT, so the test server
// must listen on the same port.
const std::string kHost = "127.0.0.1:" + std::to_string(DOWNLOAD_PORT);
// A port on which nothing listens.
const std::string kDeadHost = "127.0.0.1:18599";
// The real Windows folder: where the news check reads its file.
const std::string kWindows = gui::WindowsFolder() + "\\";

// Any failure of GetFileAttributesA counts as absent, so a path the test cannot query also reads
// as missing.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Reads the whole file as bytes. A file that cannot be opened leaves the stream with nothing to
// copy, so the result is an empty string rather than an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Binary mode keeps the text byte for byte, so "old" reads back exactly. The temporary stream
// flushes and closes at the end of the statement, before any download starts.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Makes formlib_download under the user's temp folder on each call. Failure because the folder
// already exists is ignored, so repeated calls give the same path.
std::string TempFolder() {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string path = std::string(folder) + "formlib_download\\";
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

// Each call gives a fresh Registry rooted at HKEY_LOCAL_MACHINE, so helpers open their keys
// independently and share no open key.
gui::Registry Machine() {
  gui::Registry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  return registry;
}

// Before each test, the fixture resets the application and nulls the global form pointers, so a
// form made by one test is never found by the next. It removes the family and news registry state
// before and after each test, and the downloaded news files after it.
class DownloadTest : public testing::Test {
 protected:
  void SetUp() override {
    gui::App().Initialize();
    gui::App().Reset();
    LibraryForm = nullptr;
    HttpProgressForm = nullptr;
    WWWConnectForm = nullptr;
    MessageForm = nullptr;
    InternetMessageForm = nullptr;
    ClearFamily();
    ClearNews();
  }
  void TearDown() override {
    ClearFamily();
    ClearNews();
    // Only the two news files these tests download into the real Windows folder are removed;
    // nothing else there is touched.
    for (const char* name : {"tqneng.ini", "tqnnws.ini"}) DeleteFileA((kWindows + name).c_str());
    gui::App().Reset();
  }
  // Removes the family records for versions 2 and 3, the only versions SetFamily is given in these
  // tests.
  static void ClearFamily() {
    Machine().DeleteKey("Software\\Orvanell\\Calvora\\2");
    Machine().DeleteKey("Software\\Orvanell\\Calvora\\3");
  }
  // The news state these tests write: the languages they use, and the
  // values an empty language leaves on the parent key.
  static void ClearNews() {
    for (const char* language : {"eng", "fre", "deu", "nws"}) {
      Machine().DeleteKey(std::string("Software\\Orvanell\\Messages\\") + language);
    }
    // The parent key is opened without creating it, so a machine without it stays without it.
    gui::Registry registry = Machine();
    if (registry.OpenKey("Software\\Orvanell\\Messages", false)) {
      registry.DeleteValue("On");
      registry.DeleteValue("Last Download");
    }
  }
  // ASSERT_TRUE in a void helper returns only from the helper. A failed open skips the write, and
  // the calling test goes on.
  static void SetFamily(const std::string& version, const std::string& language) {
    gui::Registry registry = Machine();
    ASSERT_TRUE(registry.OpenKey("Software\\Orvanell\\Calvora\\" + version, true));
    registry.WriteString("Language", language);
  }
};

// Only a decimal number in brackets at the start counts. Empty or non-numeric brackets, a number
// beyond int range such as 99999999999, no opening bracket and empty text all give 0.
TEST(ErrorNumberOf, ReadsTheNumberInFrontOfTheFirstBracket) {
  struct Case { const char* message; int number; };
  const Case cases[] = {
      {"[10061] Connection refused", 10061},
      {"[11001] Host not found", 11001},
      {"[0] No Error", 0},
      {"Operation timed out", 0},
      {"Operation has been canceled", 0},
      {"[] empty", 0},
      {"[12a] not a number", 0},
      {"[99999999999] too large", 0},
      {"no bracket at all]", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorNumberOf(c.message), c.number) << c.message;
}

// A last path part that is empty, names the parent, carries backslashes or a drive, has a query or
// ends in a dot gives an empty name. So nothing lands outside the folder or under an odd name.
TEST(DownloadFileName, KeepsOnlyPlainNamesInsideTheFolder) {
  struct Case { const char* url; const char* name; };
  const Case cases[] = {
      {"http://www.orvanell.example/download/text/tqneng.ini", "tqneng.ini"},
      {"http://h/download/", ""},
      {"http://h/..", ""},
      {"http://h/a\\..\\..\\evil.ini", ""},
      {"http://h/C:evil.ini", ""},
      {"http://h/news.ini?lang=eng", ""},
      {"http://h/name.", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DownloadFileName(c.url), c.name) << c.url;
}

// Besides the file, the test expects the download to create the library and progress forms, leave
// both hidden when done, and leave no .part file behind.
TEST_F(DownloadTest, SavesTheNewsFileUnderItsOwnNameInTheFolder) {
  std::string path = std::string(kWindows) + "tqneng.ini";
  DeleteFileA(path.c_str());
  EXPECT_EQ(HttpDownloadToFile("http://" + kHost + "/download/text/tqneng.ini", kWindows), 200);
  EXPECT_EQ(ReadFile(path), "[News]\r\nLine1=Trevalex news\r\n");
  ASSERT_NE(LibraryForm, nullptr) << "the download makes its host form";
  ASSERT_NE(HttpProgressForm, nullptr);
  EXPECT_FALSE(LibraryForm->Visible());
  EXPECT_FALSE(HttpProgressForm->Visible());
  EXPECT_FALSE(Exists(path + ".part"));
}

// Samples every 9973rd byte of the 300000-byte body against i % 251. For example, byte 9973 must
// hold 9973 % 251 = 184.
TEST_F(DownloadTest, LargeBodiesArriveWhole) {
  std::string folder = TempFolder();
  ASSERT_EQ(HttpDownloadToFile("http://" + kHost + "/big/big.bin", folder), 200);
  std::string body = ReadFile(folder + "big.bin");
  ASSERT_EQ(body.size(), 300000u);
  for (size_t i = 0; i < body.size(); i += 9973) ASSERT_EQ(static_cast<unsigned char>(body[i]), i % 251) << i;
}

// Each kind of failure must keep the earlier file and leave no .part file. HTTP errors return
// their status, a refused connection returns 10061, and a short body, a missing folder, a query in
// the name or a non-HTTP scheme return 0.
TEST_F(DownloadTest, FailuresReturnTheirCodeAndLeaveTheOldFile) {
  std::string folder = TempFolder();
  struct Case { std::string url; std::string directory; int result; };
  const Case cases[] = {
      {"http://" + kHost + "/download/text/keep.ini", folder, 404},
      {"http://" + kHost + "/download/text/tqnfre.ini", folder, 500},
      {"http://" + kDeadHost + "/files/keep.ini", folder, 10061},
      {"http://" + kHost + "/short/keep.ini", folder, 0},
      {"http://" + kHost + "/files/keep.ini", folder + "missing\\", 0},
      {"http://" + kHost + "/files/keep.ini?x=1", folder, 0},
      {"ftp://" + kHost + "/files/keep.ini", folder, 0},
  };
  for (const Case& c : cases) {
    // Rewritten before every case, so each case starts from the same old content.
    WriteFile(folder + "keep.ini", "old");
    EXPECT_EQ(HttpDownloadToFile(c.url, c.directory), c.result) << c.url;
    EXPECT_EQ(ReadFile(folder + "keep.ini"), "old") << c.url;
    EXPECT_FALSE(Exists(folder + "keep.ini.part")) << c.url;
  }
  // A good answer replaces the old file.
  EXPECT_EQ(HttpDownloadToFile("http://" + kHost + "/files/keep.ini", folder), 200);
  EXPECT_EQ(ReadFile(folder + "keep.ini"), "body of keep.ini");
}

// Each FTP client event must set the bar to its own fixed step. The HTTP progress handler instead
// sets whatever position it is given, here 42.
TEST_F(DownloadTest, FtpEventsMoveTheProgressBar) {
  gui::App().CreateForm<TLibraryForm>(&LibraryForm);
  gui::App().CreateForm<THttpProgressForm>(&HttpProgressForm);
  auto* ftp = LibraryForm->Find<inet::TmsFTPClient>("FTPClient");
  auto* bar = HttpProgressForm->Find<gui::ProgressBar>("ProgressBar");
  struct Case { gui::NotifyEvent* event; int position; };
  const Case cases[] = {
      {&ftp->onConnecting, 10},
      {&ftp->onConnected, 20},
      {&ftp->onDataTransferStart, 30},
      {&ftp->onDataTransferTerminate, 70},
      {&ftp->onDisconnected, 100},
  };
  for (const Case& c : cases) {
    // An unset event cannot be called, so the test stops at the first step whose handler is
    // missing.
    ASSERT_TRUE(*c.event) << c.position;
    (*c.event)(ftp);
    EXPECT_EQ(bar->Position(), c.position);
  }
  LibraryForm->HTTPClientTransferProgress(nullptr, 0, 42, 0);
  EXPECT_EQ(bar->Position(), 42);
}

// Expected size is the panel plus twice 8 plus a fixed extra: 377+16+10 = 403 wide and 33+16+29 =
// 78 high.
TEST_F(DownloadTest, ProgressWindowFitsItsPanel) {
  gui::App().CreateForm<TLibraryForm>(&LibraryForm);
  gui::App().CreateForm<THttpProgressForm>(&HttpProgressForm);
  HttpProgressForm->Show();
  EXPECT_EQ(HttpProgressForm->Width(), 377 + 2 * 8 + 10);
  EXPECT_EQ(HttpProgressForm->Height(), 33 + 2 * 8 + 29);
  HttpProgressForm->Close();
}

// Adds a shown connect dialog aimed at the test host. Each test then sets the family record and
// host, and presses OK.
class ConnectTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    gui::App().CreateForm<TLibraryForm>(&LibraryForm);
    gui::App().CreateForm<TWWWConnectForm>(&WWWConnectForm);
    WWWConnectForm->WebHost = kHost;
    WWWConnectForm->Show();
  }
  // Presses OK, noting every message dialog on the way.
  void PressOk() {
    // Every modal dialog is answered with OK, so the flow never waits for a user. A message form
    // is noted as "message " plus its label, and any other dialog by its caption alone.
    gui::ScopedModalHook hook([this](gui::ModalDialog& d) {
      seen.push_back(dynamic_cast<TMessageForm*>(d.GetForm()) ? "message " + d.TextOf("MessageLabel") : d.Caption());
      captions.push_back(d.Caption());
      d.Click("OKButton");
    });
    // OK is pressed by calling the handler directly, with the button as sender.
    WWWConnectForm->OKButtonClick(WWWConnectForm->Find<gui::BitBtn>("OKButton"));
  }
  // Ready for another try: OK enabled, "Connecting" hidden.
  void ExpectReady() {
    EXPECT_TRUE(WWWConnectForm->Find<gui::BitBtn>("OKButton")->Enabled());
    EXPECT_FALSE(WWWConnectForm->Find<gui::Label>("ConnectLabel")->Visible());
  }
  inet::TmsHTTPClient* Client() { return LibraryForm->Find<inet::TmsHTTPClient>("HTTPClient"); }
  // Gives the raw bytes of Last Download under the eng key, or an empty vector when that key does
  // not exist.
  std::vector<unsigned char> LastDownload() {
    gui::Registry registry = Machine();
    if (!registry.OpenKey("Software\\Orvanell\\Messages\\eng", false)) return {};
    return registry.ReadBinaryData("Last Download");
  }
  // "(no key)" marks a language key that was never created, as distinct from an existing key whose
  // On value is No.
  std::string On(const std::string& language) {
    gui::Registry registry = Machine();
    if (!registry.OpenKey("Software\\Orvanell\\Messages\\" + language, false)) return "(no key)";
    return registry.ReadString("On");
  }
  std::vector<std::string> seen;
  std::vector<std::string> captions;
};

// With records for both versions, the test expects the eng file and eng key, that is, the language
// of the version 2 record.
TEST_F(ConnectTest, ADownloadSwitchesNewsOnAndNotesTheTime) {
  SetFamily("2", "eng");
  SetFamily("3", "deu");
  PressOk();
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(WWWConnectForm->Visible()) << "the dialog closes";
  EXPECT_EQ(ReadFile(std::string(kWindows) + "tqneng.ini"), "[News]\r\nLine1=Trevalex news\r\n");
  EXPECT_EQ(On("eng"), "Yes");
  std::vector<unsigned char> stamp = LastDownload();
  ASSERT_EQ(stamp.size(), 8u);
  double days;
  // Last Download is 8 bytes holding a double day count, which must be within one minute (1/24/60
  // of a day) of now.
  std::memcpy(&days, stamp.data(), 8);
  EXPECT_NEAR(days, NowAsDayCount(), 1.0 / 24 / 60);
  EXPECT_GT(days, 45000.0) << "a day count since 30 December 1899";
}

TEST_F(ConnectTest, ANewsFileMissingSwitchesNewsOffAndKeepsTheLastDownload) {
  SetFamily("3", "eng");
  {
    gui::Registry registry = Machine();
    ASSERT_TRUE(registry.OpenKey("Software\\Orvanell\\Messages\\eng", true));
    // A stamp from an earlier download, which the failed news fetch must leave untouched.
    double earlier = 40000.5;
    registry.WriteBinaryData("Last Download", &earlier, sizeof earlier);
    registry.WriteString("On", "Yes");
  }
  // The family's language has no news file on this host.
  WWWConnectForm->WebHost = kHost + "/nothing";
  PressOk();
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(WWWConnectForm->Visible());
  EXPECT_EQ(On("eng"), "No");
  std::vector<unsigned char> stamp = LastDownload();
  ASSERT_EQ(stamp.size(), 8u);
  double days;
  std::memcpy(&days, stamp.data(), 8);
  EXPECT_EQ(days, 40000.5);
}

TEST_F(ConnectTest, WithoutAFamilyRecordTheLanguageIsEmpty) {
  PressOk();  // asks for tqn.ini, which the host does not have
  EXPECT_TRUE(seen.empty());
  // With no family record the language is empty, so On lands on the parent Messages key itself;
  // ClearNews removes it there.
  EXPECT_EQ(On(""), "No");
  EXPECT_FALSE(WWWConnectForm->Visible());
}

// Both a 500 answer and a refused connection must show exactly one message form, keep the dialog
// open and ready, and create no language key.
TEST_F(ConnectTest, OtherOutcomesTellTheUserAndAllowAnotherTry) {
  struct Case { const char* language; std::string host; };
  const Case cases[] = {
      {"fre", kHost},       // the host answers 500
      {"eng", kDeadHost},   // nothing listens
  };
  for (const Case& c : cases) {
    SetFamily("2", c.language);
    WWWConnectForm->WebHost = c.host;
    seen.clear();
    PressOk();
    ASSERT_EQ(seen.size(), 1u) << c.language;
    // rfind with position 0 checks that the entry starts with "message ", so it came from a
    // message form and not some other dialog.
    EXPECT_EQ(seen[0].rfind("message ", 0), 0u) << seen[0];
    EXPECT_TRUE(WWWConnectForm->Visible()) << "the dialog stays open";
    EXPECT_TRUE(WWWConnectForm->Find<gui::BitBtn>("OKButton")->Enabled());
    EXPECT_FALSE(WWWConnectForm->Find<gui::Label>("ConnectLabel")->Visible());
    EXPECT_EQ(On(c.language), "(no key)");
  }
}

// The news check reads its file by its bare name, from the Windows folder:
// the dialog downloads into that very folder, so the news it fetched shows.
TEST_F(ConnectTest, DownloadsIntoTheFolderTheNewsCheckReads) {
  // The dialog's folder must be the Windows folder with a trailing backslash, the same folder the
  // news check reads from.
  EXPECT_EQ(WWWConnectForm->DownloadFolder, gui::WindowsFolder() + "\\");
  SetFamily("2", "nws");
  PressOk();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(On("nws"), "Yes");
  EXPECT_TRUE(Exists(gui::WindowsFolder() + "\\tqnnws.ini"));
  CheckInternetMessage("nws", "Trevalex", "3");
  ASSERT_NE(InternetMessageForm, nullptr);
  EXPECT_TRUE(InternetMessageForm->Visible());
  // Ten timer ticks are given so the label's text, which appears through the character timer, is
  // complete before it is read.
  for (int tick = 0; tick < 10; ++tick) InternetMessageForm->CharTimerTimer(nullptr);
  EXPECT_EQ(InternetMessageForm->Find<gui::Label>("Mesg")->Caption(), "Fresh news");
}

// Whatever fails on the way, the user hears of it through message 92 and
// may press OK again; nothing escapes the dialog.
TEST_F(ConnectTest, AnyFailureOfTheDownloadShowsMessage92AndAllowsAnotherTry) {
  inet::TmsHTTPClient* http = Client();
  // Keeps the client's own limit for the two cases that use it and for the cleanup after the loop.
  const size_t limit = http->MaxReceiveSize;
  struct Case {
    const char* name;
    std::string host;
    size_t limit;
    std::function<void()> raise;  // from the client's progress event
  };
  // The endless body is stopped by a 1 MiB limit. The other two cases throw from the progress
  // handler instead.
  const Case cases[] = {
      {"a body without end beyond the limit", kHost + "/endless", 1u << 20, nullptr},
      {"out of memory", kHost, limit, [] { throw std::bad_alloc(); }},
      {"an error of the program's own", kHost, limit, [] { throw std::runtime_error("handler failed"); }},
  };
  SetFamily("2", "eng");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WWWConnectForm->WebHost = c.host;
    http->MaxReceiveSize = c.limit;
    http->onTransferProgress = nullptr;
    // The lambda captures the case by reference. cases outlives the loop, so the reference holds
    // for the whole PressOk call.
    if (c.raise) http->onTransferProgress = [&c](gui::Object*, int, int, int) { c.raise(); };
    seen.clear();
    EXPECT_NO_THROW(PressOk());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("message ", 0), 0u) << seen[0];
    EXPECT_TRUE(WWWConnectForm->Visible());
    ExpectReady();
    // The room for the body never grew past the limit.
    EXPECT_LE(http->ResponseBody.Capacity(), c.limit);
    EXPECT_EQ(On("eng"), "(no key)");
  }
  // Restores the limit and clears the handler, so later tests get the client as it was made.
  http->MaxReceiveSize = limit;
  http->onTransferProgress = nullptr;
}

// Message 92 speaks the language of the family record the download used
// ("Calvora" + its version), at every try.
TEST_F(ConnectTest, Message92NamesTheFamilyRecordOnEveryTry) {
  struct Case {
    const char* name;
    const char* version;  // nullptr: no family record
    const char* language;
    std::string host;
    const char* caption;  // "fre" has no texts in the message file
  };
  // A fre record must bring up the message dialog with an empty caption and the placeholder text.
  // eng, or no record, must give the "Message" caption and the real text. Each case presses OK
  // twice to check that the second try matches the first.
  const Case cases[] = {
      {"Calvora 2, no texts in its language", "2", "fre", kHost, ""},
      {"Calvora 3, no texts in its language", "3", "fre", kHost, ""},
      {"Calvora 2 in English", "2", "eng", kDeadHost, "Message"},
      {"no family record", nullptr, nullptr, kDeadHost, "Message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearFamily();
    if (c.version) SetFamily(c.version, c.language);
    WWWConnectForm->WebHost = c.host;
    for (int attempt = 1; attempt <= 2; ++attempt) {
      seen.clear();
      captions.clear();
      PressOk();
      ASSERT_EQ(captions.size(), 1u) << "attempt " << attempt;
      EXPECT_EQ(captions[0], c.caption) << "attempt " << attempt;
      if (std::string(c.caption) == "Message") {
        EXPECT_NE(seen[0].find("news could not be downloaded"), std::string::npos) << seen[0];
      } else {
        EXPECT_EQ(seen[0], "message Error message missing");
      }
      ExpectReady();
    }
  }
}

TEST_F(ConnectTest, AnOutcomeThatCannotBeRecordedShowsMessage92) {
  // No registry key may have a name this long, so "On" cannot be written
  // for this language (whose news file the host does not have: 404).
  const std::string language(300, 'x');
  // First confirms that the host answers 404 for this language, so the only failure left for the
  // dialog is writing On.
  ASSERT_EQ(HttpDownloadToFile("http://" + kHost + "/download/text/tqn" + language + ".ini", TempFolder()), 404);
  SetFamily("2", language);
  PressOk();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("message ", 0), 0u) << seen[0];
  EXPECT_TRUE(WWWConnectForm->Visible()) << "the dialog stays open";
  ExpectReady();
}

// Cancel closes the dialog and stops the download at once, whether it
// comes before the request goes out or while the server keeps silent; no
// message 92 follows for the closed dialog, and the next try works.
TEST_F(ConnectTest, CancelStopsTheDownloadAndLeavesNoMessageBehind) {
  // A time-out of 30 bounds the wait, so a lost Cancel would show as message 92 instead of a hang.
  Client()->SetTimeOut(30);  // were Cancel lost, message 92 would follow this time-out
  SetFamily("2", "eng");
  // The short delay clicks Cancel before the request goes out; the long one clicks it while the
  // silent host keeps the client waiting.
  for (unsigned delay : {1u, 500u}) {
    SCOPED_TRACE(delay);
    WWWConnectForm->Show();
    WWWConnectForm->WebHost = kHost + "/silent";
    seen.clear();
    inet::TmsTimer timer;
    timer.Interval = delay;
    // The timer disables itself first, so Cancel is clicked only once for each delay.
    timer.SetOnTimer([](inet::TmsTimer* t) {
      t->SetEnabled(false);
      WWWConnectForm->Find<gui::BitBtn>("CancelButton")->Click();
    });
    PressOk();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(WWWConnectForm->Visible());
    ExpectReady();
    EXPECT_EQ(On("eng"), "(no key)");
  }
  // After both cancels, a normal download must still succeed and switch eng news on.
  WWWConnectForm->Show();
  WWWConnectForm->WebHost = kHost;
  seen.clear();
  PressOk();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(On("eng"), "Yes");
}

// An error outside the download (here the message dialog itself fails)
// still leaves OK enabled and "Connecting" hidden.
TEST_F(ConnectTest, AnErrorOutsideTheDownloadStillReadiesTheDialog) {
  SetFamily("2", "eng");
  WWWConnectForm->WebHost = kDeadHost;
  // Every modal dialog throws, so the message shown after the refused connection fails. The
  // exception must reach the caller, and the dialog must still be left ready.
  gui::ScopedModalHook hook([](gui::ModalDialog&) -> void { throw std::runtime_error("no message dialog"); });
  EXPECT_THROW(WWWConnectForm->OKButtonClick(WWWConnectForm->Find<gui::BitBtn>("OKButton")), std::runtime_error);
  ExpectReady();
}

}  // namespace
}  // namespace formlib
