// The suite without servers: Winsock binding and error texts, timers,
// host, proxy and URL texts on the client classes, refusals made before
// anything is sent, the FTP shell and loading the components from a form.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/form.h"
#include "inet/errors.h"
#include "inet/ftpclient.h"
#include "inet/httpclient.h"
#include "inet/messagepump.h"
#include "inet/timer.h"
#include "inet/winsock.h"
#include "inet/zoneoffset.h"

using namespace inet;

namespace {

// Returns true as soon as done() holds, checking it before any wait, so a condition that is
// already met returns at once even with 0 milliseconds. Otherwise it calls WaitForMessage(50)
// between checks and returns false only once the steady-clock deadline has passed.
template <class Pred>
bool PumpUntil(Pred done, int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    WaitForMessage(50);
  }
  return true;
}

// Runs f and returns the text of what it throws: an E gives its what() unchanged, any other
// std::exception gives it prefixed with "other exception: ", and no throw gives "nothing raised".
// A wrong exception type therefore shows up as a readable mismatch in EXPECT_EQ rather than
// escaping the test.
template <class E, class F>
std::string Raised(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other exception: ") + e.what();
  }
  return "nothing raised";
}

// Puts another binding in place of the process's for one test.
class SwapWinsock {
 public:
  // Keeps the global binding in saved_ and installs the replacement; the destructor puts saved_
  // back, so the process binding returns even when an ASSERT leaves the test early.
  explicit SwapWinsock(TmsWinsock* replacement) : saved_(Winsock) { Winsock = replacement; }
  ~SwapWinsock() { Winsock = saved_; }

 private:
  TmsWinsock* saved_;
};

}  // namespace

TEST(ErrorTexts, FromTheStringTable) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {10000, "[0] No Error"},
      {10013, "[10013] Permission denied."},
      {10035, "[10035] Resource temporarily not available"},
      {10060, "[10060] Connection timed out"},
      {10061, "[10061] Connection refused"},
      {10065, "[10065] No Route to Host"},
      {10092, "[10092] WINSOCK DLL Version out of range"},
      {10093, "[10093] Successful WSAStartup() not yet performed"},
      {11001, "[11001] Host not found"},
      {11003, "[11003] Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
      {11004, "[11004] Valid name, no data record of requested type"},
      {10100, "Winsock error no 10100"},
      {0, "Winsock error no 0"},
      // 40000 + code past 65535 must not wrap onto another string.
      {35536, "Winsock error no 35536"},
      {-1, "Winsock error no 65535"},
  };
  // Each code is checked twice: through the text lookup and through the raising call, which must
  // carry the same text.
  for (const auto& c : cases) {
    EXPECT_EQ(WinsockErrorText(c.code), c.text);
    EXPECT_EQ(Raised<EWinsockError>([&] { RaiseWinsockError(c.code); }), c.text);
  }
  // Every code of the table has a text that starts with its bracketed code.
  std::vector<int> codes{10000, 10004, 10009, 10013, 10014, 10022, 10024, 10091,
                         10092, 10093, 10094, 11001, 11002, 11003, 11004};
  for (int c = 10035; c <= 10071; ++c) codes.push_back(c);
  // There are 15 listed codes plus 10035 to 10071 inclusive, which is 37 more, giving 52.
  ASSERT_EQ(codes.size(), 52u);
  for (int c : codes) {
    // Code 10000 is the one whose bracket shows 0, so its expected prefix is "[0] ".
    std::string prefix = "[" + std::to_string(c == 10000 ? 0 : c) + "] ";
    EXPECT_EQ(WinsockErrorText(c).compare(0, prefix.size(), prefix), 0) << c;
  }
}

TEST(Winsock, LoadedAndStarted) {
  ASSERT_NE(Winsock, nullptr);
  EXPECT_TRUE(Winsock->WinsockLoaded());
  EXPECT_EQ(Winsock->StartupError(), "");
  // Checks the process binding's startup version.
  EXPECT_EQ(Winsock->WinsockVersion, 0x0101);
  EXPECT_EQ(Raised<EWinsockError>([] { Winsock->GetWinsockFunction("NoSuchEntry"); }),
            "Function NoSuchEntry not found");
}

TEST(Winsock, MissingLibraryOrRefusalIsReportedByTheFirstCall) {
  // 257 is the same 0x0101 version the process binding reports, so only the missing library makes
  // this binding fail.
  TmsWinsock missing(257, "nosuchwinsock.dll");
  EXPECT_FALSE(missing.WinsockLoaded());
  EXPECT_EQ(Raised<EWinsockError>([&] { missing.socket(2, 1, 0); }), "Winsock not loaded");

  // The refusal is kept as StartupError and raised again by each later call rather than at
  // construction.
  TmsWinsock refused(0);  // version 0.0 does not exist
  EXPECT_EQ(refused.StartupError(), "Invalid winsock version");
  EXPECT_EQ(Raised<EWinsockError>([&] { refused.inet_addr("1.2.3.4"); }), "Invalid winsock version");

  // A client over such a binding fails at its first network call.
  for (TmsWinsock* binding : {&missing, &refused}) {
    // The swap lives for one loop pass, so each client sees one broken binding and the process
    // binding is back before the next pass and after the loop.
    SwapWinsock swap(binding);
    TmsHTTPClient client;
    client.SetURL("http://127.0.0.1:18080/fixed");
    EXPECT_EQ(Raised<EWinsockError>([&] { client.Get(); }),
              binding == &missing ? "Winsock not loaded" : "Invalid winsock version");
    // No socket may be left open when the first call fails.
    EXPECT_EQ(client.SocketHandle, kInvalidSocket);
  }
}

TEST(Winsock, HostNames) {
  EXPECT_EQ(Winsock->ResolveHost("10.0.0.1"), "10.0.0.1");
  EXPECT_EQ(Winsock->ResolveHost("localhost"), "127.0.0.1");
  EXPECT_EQ(Winsock->HostAddress("127.0.0.1"), 0x0100007Fu);
  // Only requires that something is raised; the text is not checked.
  EXPECT_NE(Raised<EWinsockError>([] { Winsock->HostAddress("255.255.255.255"); }), "nothing raised");
  // Names that do not fit the 128-byte name buffer, and texts that are no
  // names, are refused before any look-up.
  std::string longName(128, 'a');
  // longName holds 128 characters and needs 129 bytes with its terminator. The three-argument
  // string keeps its embedded NUL, so that case has a length of 3.
  for (const std::string& bad : {longName, std::string(), std::string("a\r\nb"),
                                 std::string("a\0b", 3)}) {
    EXPECT_THROW(Winsock->ResolveHost(bad), EmsError);
    EXPECT_THROW(Winsock->HostAddress(bad), EmsError);
  }
}

TEST(Timers, TimeCounter) {
  TmsTimeCounter counter;
  EXPECT_FALSE(counter.Timer().Enabled());
  EXPECT_FALSE(counter.Running());
  // With a time-out of 0, a single tick is enough to time out.
  counter.TimeOut = 0;
  counter.Start();
  counter.Tick();
  EXPECT_TRUE(counter.TimedOut());
  counter.TimeOut = 5;
  // SecondsLeft is set to 5 here, but only Reset clears the timed-out flag.
  counter.Start();  // Start leaves the time-out standing
  EXPECT_TRUE(counter.TimedOut());
  EXPECT_EQ(counter.SecondsLeft, 5);
  counter.Reset();
  EXPECT_FALSE(counter.TimedOut());
  // Five ticks bring SecondsLeft from 5 to 0: after four the counter is still running, and the
  // fifth times it out.
  for (int i = 0; i < 4; ++i) counter.Tick();
  EXPECT_FALSE(counter.TimedOut());
  counter.Tick();
  EXPECT_TRUE(counter.TimedOut());
  // A stopped counter ignores ticks, and its timer stops at the next one.
  counter.Reset();
  // After Stop, a tick changes neither SecondsLeft nor the flag, and it also disables the timer.
  counter.Stop();
  EXPECT_FALSE(counter.Running());
  counter.Tick();
  EXPECT_FALSE(counter.TimedOut());
  EXPECT_EQ(counter.SecondsLeft, 5);
  EXPECT_FALSE(counter.Timer().Enabled());
}

TEST(Timers, TicksArriveAsMessages) {
  TmsTimeCounter counter;
  counter.TimeOut = 1;
  counter.Reset();
  // A one-second time-out reached through dispatched timer messages, allowing up to 3000 ms.
  EXPECT_TRUE(PumpUntil([&] { return counter.TimedOut(); }, 3000));

  // An exception in a handler goes to the application's handler, not out
  // of the window procedure.
  std::string seen;
  gui::App().onException = [&](const std::exception& e) { seen = e.what(); };
  TmsTimer timer;
  timer.Interval = 20;
  int ticks = 0;
  timer.SetOnTimer([&](TmsTimer* t) {
    if (++ticks == 2) throw EmsError("from the handler");
  });
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000));
  EXPECT_EQ(seen, "from the handler");
  timer.SetEnabled(false);
  int stopped = ticks;
  // 100 ms covers five intervals of 20 ms; once pumped, no tick may have been counted after
  // SetEnabled(false).
  Sleep(100);
  PumpMessages();
  EXPECT_EQ(ticks, stopped);
  // Clears the handler, which captures the local seen, before it goes out of scope; an EXPECT
  // failure above does not skip this.
  gui::App().onException = nullptr;
}

TEST(Timers, LocalZoneText) {
  std::string text = LocalZoneOffset();
  EXPECT_EQ(text, LocalZoneText);
  // Any text other than "GMT" must be a sign followed by four digits, for example "+0130".
  if (text != "GMT") {
    ASSERT_EQ(text.size(), 5u) << text;
    EXPECT_TRUE(text[0] == '+' || text[0] == '-') << text;
    EXPECT_EQ(text.find_first_not_of("0123456789", 1), std::string::npos) << text;
  }
}

TEST(ClientTexts, HostAndProxyOnEachClass) {
  TmsHTTPClient http;
  EXPECT_EQ(http.Port, 80);
  // Without a proxy the host text is split: "server:8080" gives host "server" and port 8080, while
  // an unreadable port such as "abc" falls back to the class default of 80.
  http.SetHost("server:8080");
  EXPECT_EQ(http.Host(), "server");
  EXPECT_EQ(http.Port, 8080);
  http.SetHost("server:abc");
  EXPECT_EQ(http.Port, 80);
  http.SetProxy("proxy:3128");
  EXPECT_EQ(http.Proxy(), "proxy");
  EXPECT_EQ(http.ProxyPort, 3128);
  // While a proxy is set, the whole host text is kept as the host name and Port stays at the
  // default.
  http.SetHost("server:8080");
  EXPECT_EQ(http.Host(), "server:8080");
  EXPECT_EQ(http.Port, 80);
  // Clearing the proxy writes the host text again: its port counts again.
  http.SetProxy("");
  EXPECT_EQ(http.ProxyPort, 0);
  EXPECT_EQ(http.Host(), "server");
  EXPECT_EQ(http.Port, 8080);
  // Clearing the proxy applies the host text again, so "plain" with no port resets the hand-set
  // Port of 1 to 80.
  http.SetHost("plain");
  http.Port = 1;
  http.SetProxy("proxy:3128");
  http.SetProxy("");
  EXPECT_EQ(http.Port, 80);

  TmsClientSocket plain;
  plain.Port = 1234;
  plain.SetProxy("proxy:1");
  plain.SetHost("server:8080");
  // The base socket class has no default port, so the value set by hand survives.
  EXPECT_EQ(plain.Port, 1234);  // no default port to fall back to

  TmsFTPClient ftp;
  EXPECT_EQ(ftp.Port, 21);
  ftp.SetHost("ftp.example:abc");
  EXPECT_EQ(ftp.Port, 21);
}

TEST(ClientTexts, URLOnTheHTTPClient) {
  TmsHTTPClient c;
  // The scheme is matched regardless of case, and the port comes from the URL.
  c.SetURL("HTTP://server:8080/dir/file.txt");
  EXPECT_EQ(c.Host(), "server");
  EXPECT_EQ(c.Port, 8080);
  EXPECT_EQ(c.Path(), "/dir/file.txt");
  EXPECT_EQ(c.FileName(), "file.txt");
  // A URL with no path gets "/", and a path with no file part leaves the previous FileName in
  // place.
  c.SetURL("http://other");
  EXPECT_EQ(c.Host(), "other");
  EXPECT_EQ(c.Port, 80);
  EXPECT_EQ(c.Path(), "/");
  EXPECT_EQ(c.FileName(), "file.txt");  // kept
  c.SetURL("http://other/dir/");
  EXPECT_EQ(c.FileName(), "file.txt");
  // A last segment containing a dot, followed by a slash, gives "index.htm".
  c.SetURL("http://other/dir.d/");
  EXPECT_EQ(c.FileName(), "index.htm");
  // A refused URL changes nothing but the stored text.
  c.SetURL("ftp://elsewhere/x.bin");
  EXPECT_EQ(c.URL(), "ftp://elsewhere/x.bin");
  EXPECT_EQ(c.Host(), "other");
  EXPECT_EQ(c.FileName(), "index.htm");
}

TEST(ClientTexts, RefusedBeforeConnecting) {
  struct Case {
    const char* what;
    std::function<void(TmsHTTPClient&)> set;
    const char* message;
  } cases[] = {
      {"scheme", [](TmsHTTPClient& c) { c.SetURL("https://127.0.0.1:18080/fixed"); }, "scheme"},
      {"scheme without slashes", [](TmsHTTPClient& c) { c.SetURL("https:127.0.0.1/fixed"); }, "scheme \"https\""},
      {"URL line break", [](TmsHTTPClient& c) { c.SetURL("http://127.0.0.1:18080/a\r\nX: 1"); }, "URL"},
      {"URL blank", [](TmsHTTPClient& c) { c.SetURL("http://127.0.0.1:18080/a b"); }, "URL"},
      {"user agent", [](TmsHTTPClient& c) { c.UserAgent = "agent\r\nX-Evil: 1"; }, "user agent"},
      {"user name", [](TmsHTTPClient& c) { c.Authorization = true; c.UserName = "a\nb"; }, "user name"},
      {"password", [](TmsHTTPClient& c) { c.Authorization = true; c.Password = std::string("a\0b", 3); }, "password"},
      {"proxy password", [](TmsHTTPClient& c) { c.ProxyAuthorization = true; c.ProxyPassword = "\x7f"; }, "proxy password"},
      {"host", [](TmsHTTPClient& c) { c.SetHost("127.0.0.1\r\nX: 1"); }, "host"},
      {"port 0", [](TmsHTTPClient& c) { c.SetURL("http://127.0.0.1:0/fixed"); }, "Invalid port 0"},
      {"port too big", [](TmsHTTPClient& c) { c.SetURL("http://127.0.0.1:65536/fixed"); }, "Invalid port"},
      {"proxy port", [](TmsHTTPClient& c) { c.SetProxy("127.0.0.1:abc"); }, "Invalid port 0"},
  };
  // Each case starts from a fresh client with a valid URL and changes one setting. Get must then
  // raise an EmsError whose text contains the case's fragment and leave no socket open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TmsHTTPClient client;
    client.SetURL("http://127.0.0.1:18080/fixed");
    c.set(client);
    int connecting = 0;
    // Installed after c.set, so it counts only connection attempts made by Get.
    client.OnConnecting = [&](gui::Object*) { ++connecting; };
    std::string message = Raised<EmsError>([&] { client.Get(); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(client.SocketHandle, kInvalidSocket);
    // A prefix test; for the port cases the connecting count is left unchecked.
    if (std::string(c.message).rfind("Invalid port", 0) != 0) {
      EXPECT_EQ(connecting, 0);
    }
  }
}

TEST(ClientTexts, DisconnectWithoutSocketDoesNothing) {
  TmsClientSocket s;
  int events = 0;
  s.OnDisconnected = [&](gui::Object*) { ++events; };
  // With no socket, Disconnect fires no OnDisconnected event.
  s.Disconnect();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(s.SocketHandle, kInvalidSocket);
}

TEST(FTPShell, ReplyCodesAndDirectoryList) {
  TmsFTPClient ftp;
  struct Case {
    const char* line;
    int code;
  } cases[] = {{"220 Service ready", 220}, {"abc", -1}, {"22", -1}, {"2x0 x", -1}, {"530", 530}};
  // A code needs three leading digits: "22" and "2x0 x" give -1, while a bare "530" still gives
  // 530.
  for (const auto& c : cases) EXPECT_EQ(ftp.GetReplyCode(c.line), c.code) << c.line;

  TmsFTPDirList source;
  source.ServerType = stUnix;
  for (int i = 0; i < 3; ++i) {
    auto e = std::make_unique<TmsFTPDirEntry>();
    e->EntryType = static_cast<uint8_t>(i);
    e->Name = "file" + std::to_string(i);
    e->Size = 100 * i;
    e->DateTime = 36526.5 + i;
    e->Attributes = "rw-";
    // Add returns the index of the new entry: 0, 1, then 2.
    EXPECT_EQ(source.Add(std::move(e)), i);
  }
  ftp.SetServerType(stDos);
  // Assign copies the entries but not the source's ServerType, so the client keeps stDos.
  ftp.DirList.Assign(source);
  ASSERT_EQ(ftp.DirList.Count(), 3);
  EXPECT_EQ(ftp.DirList.Items(2).Name, "file2");
  EXPECT_EQ(ftp.DirList.Items(2).Size, 200);
  // Entry 1 was given 36526.5 + 1.
  EXPECT_EQ(ftp.DirList.Items(1).DateTime, 36527.5);
  EXPECT_EQ(ftp.ServerType(), stDos);
  source.Items(0).Name = "changed";
  EXPECT_EQ(ftp.DirList.Items(0).Name, "file0");  // copies, not shared
  ftp.DirList.Clear();
  EXPECT_EQ(ftp.DirList.Count(), 0);
}

namespace {

class TLibraryTestForm : public gui::Form {
 public:
  TLibraryTestForm() : Form("TLibraryTestForm") {}
  std::vector<std::string> calls;
  void FTPClientConnecting(gui::Object*) { calls.push_back("Connecting"); }
  void FTPClientDisconnected(gui::Object*) { calls.push_back("Disconnected"); }
  // Only the third argument, the byte count, is recorded.
  void HTTPClientTransferProgress(gui::Object*, int, int bytes, int) {
    calls.push_back("Progress " + std::to_string(bytes));
  }

 protected:
  // Maps the handler names written in the form text to member functions; any event name in the
  // text that is not added here has nothing to bind to.
  void BindHandlers(gui::HandlerTable& t) override {
    t.Add("FTPClientConnecting", this, &TLibraryTestForm::FTPClientConnecting);
    t.Add("FTPClientDisconnected", this, &TLibraryTestForm::FTPClientDisconnected);
    t.Add("HTTPClientTransferProgress", this, &TLibraryTestForm::HTTPClientTransferProgress);
  }
};

// Component names match the Find calls below, and each On... value matches a name added in
// BindHandlers. The HTTP client gets its host, port 81 and file name from its URL alone.
const char kLibraryForm[] = R"(object LibraryTestForm: TLibraryTestForm
  Caption = 'Library'
  object HTTPClient: TmsHTTPClient
    Version = '2.02'
    TimeOut = 180
    Authorization = False
    ProxyAuthorization = False
    ProxyPort = 0
    URL = 'http://www.example.com:81/news/tqneng.ini'
    OnTransferProgress = HTTPClientTransferProgress
  end
  object FTPClient: TmsFTPClient
    Version = '2.02'
    TimeOut = 180
    Host = 'ftp.example.com'
    Port = 21
    Blocking = True
    UserName = 'account'
    Password = 'pivlex'
    PassiveMode = False
    ServerType = stAuto
    TransferType = ttBinary
    ProxyPort = 0
    ProxyType = fpUserNoLogon
    OnConnecting = FTPClientConnecting
    OnDisconnected = FTPClientDisconnected
  end
end
)";

}  // namespace

TEST(Components, LoadFromAFormResource) {
  // The application is initialised before the form is built from text.
  gui::App().Initialize();
  TLibraryTestForm* form = nullptr;
  gui::App().CreateFormFromText(kLibraryForm, &form);
  ASSERT_NE(form, nullptr);
  auto* http = form->Find<TmsHTTPClient>("HTTPClient");
  EXPECT_EQ(http->TimeOut(), 180);
  EXPECT_EQ(http->Host(), "www.example.com");
  EXPECT_EQ(http->Port, 81);
  EXPECT_EQ(http->FileName(), "tqneng.ini");
  ASSERT_TRUE(http->OnTransferProgress);
  // Calling the loaded handler directly with 1234 bytes records "Progress 1234".
  http->OnTransferProgress(http, 50, 1234, -1);
  auto* ftp = form->Find<TmsFTPClient>("FTPClient");
  EXPECT_EQ(ftp->Host(), "ftp.example.com");
  EXPECT_TRUE(ftp->Blocking());
  EXPECT_EQ(ftp->Password, "pivlex");
  EXPECT_EQ(ftp->ServerType(), stAuto);
  ASSERT_TRUE(ftp->OnConnecting);
  ftp->OnConnecting(ftp);
  ftp->OnDisconnected(ftp);
  // The order shows that each call went to the form's own methods, in the order they were made.
  EXPECT_EQ(form->calls, (std::vector<std::string>{"Progress 1234", "Connecting", "Disconnected"}));
  // Resets the application so that later tests start without this form.
  gui::App().Reset();
}
