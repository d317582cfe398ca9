// The socket component and the Winsock dispatcher against real peers on
// 127.0.0.1: our scripted telnet peer (client and listen mode) and Debian's
// telnet server.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>
#include <string>
#include <thread>

#include "comms/device_socket.h"
#include "comms/error_text.h"
#include "comms/winsock_dispatcher.h"
#include "tests/comms/net_harness.h"

using namespace comms;
using comms_test::Control;
using comms_test::Loopback;
using comms_test::OwnerWindow;
using comms_test::PumpUntil;

namespace {

const std::string kGreeting = "hi\xffthere\r\n";

// A dispatcher with an owner window whose handler collects every byte.
struct Session {
  OwnerWindow owner;
  TApdWinsockDispatcher d;
  std::string received;

  Session(bool clientMode, bool telnet, uint16_t localPort, uint16_t remotePort, uint32_t inSize = 4096) {
    d.OwnerWindow = owner.window;
    d.ClientMode = clientMode;
    d.TelnetMode = telnet;
    d.AvailThreshold = 1;
    d.RegisterEventHandler([this](uint32_t notice, uint32_t, uint32_t) {
      if (notice != NoticeDataAvailable) return;
      char buffer[8192];
      const uint32_t n = d.GetBlock(buffer, sizeof buffer);
      received.append(buffer, n);
    });
    EXPECT_GE(d.OpenDevice("", inSize, 4096), 0);
    d.LocalAddress = Loopback(localPort);
    if (clientMode) {
      d.LocalAddress.sin_addr.s_addr = 0;
      d.RemoteAddress = Loopback(remotePort);
    }
    EXPECT_TRUE(d.PrepareConnection());
    d.StartDispatching();
  }
  TWsConnection* Connection() { return DeviceSocket->FindConnection(d.DeviceId); }
  bool Wait(const std::string& text, DWORD ms = 5000) {
    return PumpUntil([&] { return received.find(text) != std::string::npos; }, ms);
  }
  // Writes everything, pumping while the output ring is full.
  void WriteAll(const std::string& data) {
    size_t done = 0;
    ASSERT_TRUE(PumpUntil([&] {
      done += static_cast<size_t>(d.PutBlock(data.data() + done, static_cast<uint32_t>(data.size() - done)));
      return done == data.size();
    }, 10000));
  }
};

// A plain blocking client of the test's own on 127.0.0.1, outside the
// device socket.
struct Client {
  SOCKET s = INVALID_SOCKET;
  bool connected = false;
  explicit Client(uint16_t port) {
    s = WinsockEntries.socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(port);
    connected = WinsockEntries.connect(s, reinterpret_cast<const sockaddr*>(&a), 16) == 0;
  }
  ~Client() { Close(); }
  void Send(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
      const int n = WinsockEntries.send(s, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // An abortive close: the other side sees a reset.
  void Reset() {
    const struct { u_short on, seconds; } abort = {1, 0};
    WinsockEntries.setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
    Close();
  }
  void Close() {
    if (s != INVALID_SOCKET) WinsockEntries.closesocket(s);
    s = INVALID_SOCKET;
  }
};

// Bytes placed in a connection's input ring as if received.
void Received(TWsConnection& c, const std::string& bytes) {
  uint32_t room = 0;
  uint8_t* at = c.Input.FreeStretch(room);
  ASSERT_GE(room, bytes.size());
  memcpy(at, bytes.data(), bytes.size());
  c.Input.Received(static_cast<uint32_t>(bytes.size()));
}

// A dispatcher on a device without a peer, whose handler takes every byte
// announced.
struct Offline {
  OwnerWindow owner;
  TApdWinsockDispatcher d;
  std::string received;
  std::vector<uint32_t> notices;
  TWsConnection* c = nullptr;
  explicit Offline(uint32_t inSize = 4096) {
    d.OwnerWindow = owner.window;
    d.AvailThreshold = 1;
    d.RegisterEventHandler([this](uint32_t notice, uint32_t, uint32_t) {
      notices.push_back(notice);
      if (notice != NoticeDataAvailable) return;
      char buffer[8192];
      received.append(buffer, d.GetBlock(buffer, sizeof buffer));
    });
    EXPECT_GE(d.OpenDevice("", inSize, 4096), 0);
    c = DeviceSocket->FindConnection(d.DeviceId);
  }
};

TEST(SocketComponent, StartsAndAnswersItsWindow) {
  ASSERT_NE(DeviceSocket, nullptr);
  EXPECT_EQ(DeviceSocket->StartupError, 0);
  EXPECT_TRUE(DeviceSocket->WinsockLoaded);
  EXPECT_EQ(DeviceSocket->TerminalType, "vt100");
  const HWND w = DeviceSocket->WindowHandle();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(SendMessageA(w, WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_EQ(SendMessageA(w, WM_USER + 5, 0, 0), 0);
  const HMODULE library = WinsockLibrary;
  EXPECT_TRUE(BindWinsockEntries());
  EXPECT_EQ(WinsockLibrary, library);
}

TEST(SocketComponent, ReportsFailedCallsByEventOrException) {
  TApdSocket s;
  ASSERT_EQ(s.StartupError, 0);
  int errors = 0;
  s.onError = [&errors](TApdSocket*, int32_t, int32_t) { ++errors; };
  const int32_t listener = s.NewStreamSocket();
  ASSERT_EQ(s.BindAddress(listener, Loopback(23105)), 0);
  ASSERT_EQ(s.ListenOn(listener, 1), 0);
  const int32_t client = s.NewStreamSocket();
  ASSERT_EQ(s.ConnectAddress(client, Loopback(23105)), 0);
  sockaddr_in peer = {};
  const int32_t accepted = s.AcceptPeer(listener, peer);
  ASSERT_NE(accepted, -1);
  // A recv or send that would block is silent.
  u_long nonBlocking = 1;
  WinsockEntries.ioctlsocket(accepted, FIONBIO, &nonBlocking);
  char byte;
  EXPECT_EQ(s.ReceiveData(accepted, &byte, 1, 0), -1);
  EXPECT_EQ(s.GetLastSocketError(), 10035);
  EXPECT_EQ(errors, 0);
  // A bind to a port in use fails: an event when assigned, else an exception.
  const int32_t other = s.NewStreamSocket();
  EXPECT_EQ(s.BindAddress(other, Loopback(23105)), -1);
  EXPECT_EQ(errors, 1);
  s.onError = nullptr;
  try {
    s.BindAddress(other, Loopback(23105));
    ADD_FAILURE() << "no exception";
  } catch (const EApdSocketException& e) {
    EXPECT_EQ(e.ErrorCode, 10048);
    EXPECT_EQ(std::string(e.what()), "Address already in use");
  }
  for (int32_t k : {other, accepted, client, listener}) s.CloseSock(k);
}

// Notifications are taken apart into events; one with an error word reaches
// the error event, and a close that carries an error still closes.
TEST(SocketComponent, RoutesNotificationsToEvents) {
  TApdSocket s;
  std::string log;
  s.onAccept = [&log](TApdSocket*, int32_t k) { log += "accept" + std::to_string(k) + " "; };
  s.onConnect = [&log](TApdSocket*, int32_t k) { log += "connect" + std::to_string(k) + " "; };
  s.onClose = [&log](TApdSocket*, int32_t k) { log += "close" + std::to_string(k) + " "; };
  s.onRead = [&log](TApdSocket*, int32_t k) { log += "read" + std::to_string(k) + " "; };
  s.onWrite = [&log](TApdSocket*, int32_t k) { log += "write" + std::to_string(k) + " "; };
  s.onError = [&log](TApdSocket*, int32_t k, int32_t code) { log += "error" + std::to_string(k) + ":" + std::to_string(code) + " "; };
  const struct { WPARAM socket; LPARAM param; const char* log; } cases[] = {
      {5, FD_ACCEPT, "accept5 "}, {5, FD_CONNECT, "connect5 "}, {6, FD_CLOSE, "close6 "},
      {7, FD_READ, "read7 "},     {7, FD_WRITE, "write7 "},     {7, FD_OOB, ""},
      {8, MAKELPARAM(FD_READ, 10054), "error8:10054 "},
      {8, MAKELPARAM(FD_CLOSE, 10054), "error8:10054 close8 "},
  };
  for (const auto& c : cases) {
    log.clear();
    SendMessageA(s.WindowHandle(), SocketNotifyMessage, c.socket, c.param);
    EXPECT_EQ(log, c.log) << c.param;
  }
}

// An exception inside the socket window (an error with nobody to take it)
// reaches the hook the application handed over, and the window goes on.
TEST(SocketComponent, ExceptionsInItsWindowReachTheApplication) {
  TApdSocket s;
  std::vector<std::string> shown;
  SetExceptionHook([&shown](const std::exception& e) { shown.push_back(e.what()); });
  SendMessageA(s.WindowHandle(), SocketNotifyMessage, 9, MAKELPARAM(FD_READ, 10054));
  SendMessageA(s.WindowHandle(), SocketNotifyMessage, 9, MAKELPARAM(FD_WRITE, 10053));
  SetExceptionHook(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"Connection reset by peer", "Software caused connection abort"}));
}

// A service pass pulls what the device holds; a forced pass, or one inside
// a delivery, only logs, and a pass never runs inside itself.
TEST(WinsockDispatcher, ServiceDevicePullsInputAndFiresTriggersUnlessForced) {
  Offline o;
  ASSERT_NE(o.c, nullptr);
  o.d.StartDispatching();
  o.d.StartLogging(4096);
  Received(*o.c, "abc");
  EXPECT_EQ(o.d.ProcessDevice(), 0);
  EXPECT_TRUE(o.notices.empty());
  EXPECT_EQ(o.d.BytesAvailable(), 3u);
  const auto log = o.d.LogEntries();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().header.Kind, lkError);
  EXPECT_EQ(log.back().header.SubKind, 0);

  int inner = 0;
  o.d.RegisterEventHandler([&](uint32_t, uint32_t, uint32_t) {
    if (inner++ > 0) return;
    Received(*o.c, "d");
    EXPECT_EQ(o.d.ServiceDevice(false), 0);  // inside itself: nothing
    EXPECT_EQ(o.d.BytesAvailable(), 3u);     // the d is not pulled in
  });
  EXPECT_EQ(o.d.ServiceDevice(false), 0);
  // The byte that came in meanwhile: the next pass of the same call.
  EXPECT_EQ(o.received, "abcd");
}

// One notification goes on, pass after pass, while the handlers take what
// is delivered and the device holds more, up to 16 passes (16 buffers'
// worth); the rest waits for the next notification.
TEST(WinsockDispatcher, OneNotificationRunsPassesWhileTheHandlersTake) {
  const struct { const char* what; uint32_t bytes; size_t passes; } cases[] = {
      {"a little", 100, 1},
      {"five buffers' worth", 4 * 8192 + 100, 5},
      {"more than sixteen", 20 * 8192, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Offline o(200000);
    o.d.StartDispatching();
    std::string data;
    for (uint32_t i = 0; i < c.bytes; ++i) data += static_cast<char>('a' + i % 26 + i / 8192 % 2);
    Received(*o.c, data);
    SendMessageA(o.d.DispatchWindow(), SocketNotifyMessage, static_cast<WPARAM>(o.d.DeviceId), 0);
    EXPECT_EQ(o.notices.size(), c.passes);
    EXPECT_TRUE(o.received == data.substr(0, 16 * 8192)) << o.received.size();
    SendMessageA(o.d.DispatchWindow(), SocketNotifyMessage, static_cast<WPARAM>(o.d.DeviceId), 0);
    EXPECT_TRUE(o.received == data) << o.received.size();
  }
}

// An exception a handler raises inside the dispatch window or its timer
// reaches the hook the application handed over; the dispatcher goes on,
// and what the handlers took before it is not delivered again.
TEST(WinsockDispatcher, ExceptionsInTheDispatchWindowAndItsTimerReachTheApplication) {
  Offline o;
  std::vector<std::string> shown;
  SetExceptionHook([&shown](const std::exception& e) { shown.push_back(e.what()); });
  int failures = 2;
  o.d.RegisterEventHandler([&failures](uint32_t notice, uint32_t, uint32_t) {
    if (notice == NoticeDataAvailable && failures > 0 && failures--) throw std::runtime_error("handler failed");
  });
  o.d.StartDispatching();
  wchar_t name[32] = {};
  GetClassNameW(o.d.DispatchWindow(), name, 32);
  EXPECT_STREQ(name, L"awDispatch");

  Received(*o.c, "abc");
  SendMessageA(o.d.DispatchWindow(), SocketNotifyMessage, static_cast<WPARAM>(o.d.DeviceId), 0);
  EXPECT_EQ(shown, std::vector<std::string>{"handler failed"});
  EXPECT_FALSE(o.d.Dispatching);
  EXPECT_FALSE(o.d.AvailDispatching());
  EXPECT_EQ(o.d.BytesAvailable(), 0u);

  Received(*o.c, "def");  // the timer's pass fails the same way
  EXPECT_TRUE(PumpUntil([&] { return shown.size() == 2; })) << shown.size();
  Received(*o.c, "g");
  EXPECT_TRUE(PumpUntil([&] { return o.received == "abcdefg"; })) << o.received;
  EXPECT_EQ(o.d.BytesAvailable(), 0u);
  SetExceptionHook(nullptr);
}

// A flush in the middle of a subnegotiation takes its IAC SE with it: what
// comes afterwards is data again.
TEST(WinsockDispatcher, FlushInsideASubnegotiationLetsLaterInputThrough) {
  Offline o;
  ASSERT_NE(o.c, nullptr);
  o.c->Telnet.telnetMode = true;
  Received(*o.c, "a\xff\xfa\x18\x01");
  o.d.ServiceDevice(false);
  EXPECT_EQ(o.received, "a");
  o.d.FlushInput();
  Received(*o.c, "hello");
  o.d.ServiceDevice(false);
  EXPECT_EQ(o.received, "ahello");
}

// The owner is told inside a delivery: the delivery's flag stays, so a
// close the handler then asks for still waits for the end of the pass.
TEST(WinsockDispatcher, OwnerNoticeInsideADeliveryKeepsTheDeliveryGoing) {
  Offline o;
  int later = 0;
  o.d.RegisterEventHandler([&](uint32_t, uint32_t, uint32_t) {
    DeviceSocket->NotifyOwner(o.d.DeviceId, 77, 0);
    EXPECT_TRUE(o.d.Dispatching);
    o.d.CloseDispatcher();
    EXPECT_NE(o.d.DispatchBuffer(), nullptr);
  });
  o.d.RegisterEventHandler([&later](uint32_t, uint32_t, uint32_t) { ++later; });
  Received(*o.c, "x");
  o.d.ServiceDevice(false);
  EXPECT_TRUE(o.owner.Heard(77));
  EXPECT_EQ(later, 0);
  EXPECT_EQ(o.d.DeviceId, -1);
  EXPECT_EQ(o.d.DispatchBuffer(), nullptr);  // released at the end of the pass
  EXPECT_FALSE(o.d.Dispatching);
}

// Winsock gives a closed socket's number to a later socket. A dispatcher
// closed before, also the one looked up last, hears nothing of the new
// device: the new dispatcher's owner is asked about its peer and keeps it,
// its data arrive, and destroying the closed dispatcher leaves the new
// device alone.
TEST(WinsockDispatcher, ADispatcherOnAReusedSocketNumberGetsItsOwnNotices) {
  auto first = std::make_unique<Session>(false, false, 23121, 0);
  const int32_t id = first->d.DeviceId;
  {
    Client peer(23121);
    ASSERT_TRUE(peer.connected);
    ASSERT_TRUE(PumpUntil([&] { return first->owner.Heard(wnAccepted); }));
    peer.Send("one");
    ASSERT_TRUE(first->Wait("one"));
  }
  first->owner.keepPeers = false;
  first->d.CloseDispatcher();
  EXPECT_EQ(first->d.DeviceId, -1);

  // Sockets are opened until Winsock hands out the closed one's number.
  OwnerWindow owner;
  std::vector<std::unique_ptr<TApdWinsockDispatcher>> opened;
  for (int i = 0; i < 64 && (opened.empty() || opened.back()->DeviceId != id); ++i) {
    opened.push_back(std::make_unique<TApdWinsockDispatcher>());
    ASSERT_GE(opened.back()->OpenDevice("", 1024, 1024), 0);
  }
  ASSERT_EQ(opened.back()->DeviceId, id) << "the socket number was not given out again";
  TApdWinsockDispatcher& second = *opened.back();
  std::string received;
  second.OwnerWindow = owner.window;
  second.AvailThreshold = 1;
  second.RegisterEventHandler([&](uint32_t notice, uint32_t, uint32_t) {
    char buffer[256];
    if (notice == NoticeDataAvailable) received.append(buffer, second.GetBlock(buffer, sizeof buffer));
  });
  second.LocalAddress = Loopback(23122);
  ASSERT_TRUE(second.PrepareConnection());
  second.StartDispatching();

  Client peer(23122);
  ASSERT_TRUE(peer.connected);
  ASSERT_TRUE(PumpUntil([&] { return owner.Heard(wnAccepted); })) << owner.Listed();
  EXPECT_EQ(first->owner.Count(wnAccepted), 1u) << first->owner.Listed();
  peer.Send("two");
  EXPECT_TRUE(PumpUntil([&] { return received == "two"; })) << received;
  EXPECT_EQ(DeviceSocket->FindConnection(id)->Connected, 1);

  first.reset();
  TWsConnection* c = DeviceSocket->FindConnection(id);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->OwnSocket, id);
  EXPECT_EQ(c->Connected, 1);
}

// A fault reported once silences only its own echoes: a later fault of
// another cause reaches the owner and the error event all the same.
TEST(WinsockDispatcher, DistinctFaultsAfterAReportedOneAreReported) {
  std::vector<int32_t> events;
  DeviceSocket->onError = [&events](TApdSocket*, int32_t, int32_t code) { events.push_back(code); };
  {
    SCOPED_TRACE("a failed accept after the peer failed");
    Session s(false, false, 23124, 0);
    Client peer(23124);
    ASSERT_TRUE(peer.connected);
    ASSERT_TRUE(PumpUntil([&] { return s.owner.Heard(wnAccepted); }));
    const int32_t failed = s.Connection()->PeerSocket;
    WinsockEntries.closesocket(static_cast<SOCKET>(failed));
    ASSERT_TRUE(PumpUntil([&] { return s.owner.Errors() > 0; })) << s.owner.Listed();
    events.clear();
    SendMessageA(DeviceSocket->WindowHandle(), SocketNotifyMessage, static_cast<WPARAM>(s.d.DeviceId),
                 MAKELPARAM(FD_ACCEPT, WSAEMFILE));
    EXPECT_TRUE(s.owner.Heard(WSAEMFILE)) << s.owner.Listed();
    EXPECT_EQ(events, std::vector<int32_t>{WSAEMFILE});
  }
  {
    SCOPED_TRACE("a connection set up again after a refusal");
    Session s(true, false, 0, 23199);  // nobody listens there
    ASSERT_TRUE(PumpUntil([&] { return s.owner.Heard(WSAECONNREFUSED); })) << s.owner.Listed();
    events.clear();
    EXPECT_FALSE(s.d.PrepareConnection());  // the socket is bound already
    EXPECT_EQ(s.owner.Errors(), 2u) << s.owner.Listed();
    EXPECT_EQ(events.size(), 1u);
  }
  DeviceSocket->onError = nullptr;
}

TEST(WinsockDispatcher, ClientModeNegotiatesAndEchoes) {
  Session s(true, true, 0, 23101);
  ASSERT_TRUE(s.Wait("NEGOTIATED\r\n")) << s.received;
  EXPECT_EQ(s.received, kGreeting + "NEGOTIATED\r\n");
  EXPECT_TRUE(s.owner.Heard(wnConnected));
  EXPECT_NE(s.d.ModemStatusBits & kModemCarrier, 0u);
  EXPECT_THROW(s.d.StartDispatching(), std::runtime_error);

  // Every byte value survives the trip through the telnet escapes, through
  // rings that wrap many times.
  std::string data;
  std::mt19937 random(8);
  for (int i = 0; i < 60000; ++i) data += static_cast<char>(random() % 256);
  data += "\xff\r";
  data += "\r\nend";
  s.received.clear();
  s.WriteAll(data);
  ASSERT_TRUE(PumpUntil([&] { return s.received.size() >= data.size(); }, 15000)) << s.received.size();
  EXPECT_TRUE(s.received == data);
  EXPECT_EQ(s.d.CloseDevice(), 0);
  EXPECT_EQ(s.d.CloseDevice(), -1);
}

TEST(WinsockDispatcher, ListenModeTakesOnePeerAtATimeAndSurvivesAReset) {
  Session s(false, true, 23110, 0);
  const std::string dial = Control("DIAL 23110\n");
  ASSERT_EQ(dial.rfind("OK ", 0), 0u) << dial;
  const int peerPort = std::stoi(dial.substr(3));
  ASSERT_TRUE(s.Wait("NEGOTIATED\r\n")) << s.received;
  EXPECT_EQ(s.received, kGreeting + "NEGOTIATED\r\n");
  ASSERT_TRUE(s.owner.Heard(wnAccepted));
  EXPECT_EQ(s.owner.notes.front().second, static_cast<LPARAM>(WinsockEntries.inet_addr("127.0.0.1")));
  EXPECT_EQ(s.Connection()->Connected, 1);

  // A second peer is closed at once and leaves the first one's address.
  EXPECT_EQ(Control("EXTRA 23110\n"), "CLOSED\n");
  EXPECT_EQ(WinsockEntries.ntohs(s.d.RemoteAddress.sin_port), peerPort);
  s.received.clear();
  s.WriteAll("still here\r\n");
  ASSERT_TRUE(s.Wait("still here\r\n"));

  // A reset ends the connection; the next peer is accepted.
  EXPECT_EQ(Control("RESET\n"), "OK\n");
  ASSERT_TRUE(PumpUntil([&] { return s.Connection()->Connected == 0; })) << [&] {
    std::string n;
    for (auto& x : s.owner.notes) n += std::to_string(x.first) + " ";
    return n;
  }();
  EXPECT_EQ(s.Connection()->PeerSocket, -1);
  EXPECT_TRUE(s.owner.Heard(wnPeerClosed));
  EXPECT_EQ(s.d.ModemStatusBits & kModemCarrier, 0u);
  s.received.clear();
  ASSERT_EQ(Control("DIAL 23110\n").rfind("OK ", 0), 0u);
  ASSERT_TRUE(s.Wait("NEGOTIATED\r\n")) << s.received;
}

TEST(WinsockDispatcher, RefusedPeerIsClosed) {
  Session s(false, false, 23111, 0);
  s.owner.keepPeers = false;
  const std::string dial = Control("DIAL 23111\n");
  ASSERT_EQ(dial.rfind("OK ", 0), 0u) << "[" << dial << "]";
  ASSERT_TRUE(PumpUntil([&] { return s.owner.Heard(wnAccepted); }));
  EXPECT_EQ(s.Connection()->PeerSocket, -1);
  EXPECT_EQ(s.Connection()->Connected, 0);
  EXPECT_EQ(s.d.RemoteAddress.sin_addr.s_addr, 0u);
}

TEST(WinsockDispatcher, RefusedConnectReachesTheOwnerAsAnError) {
  Session s(true, true, 0, 23199);  // nobody listens there
  ASSERT_TRUE(PumpUntil([&] { return s.owner.Heard(10061); })) << s.owner.notes.size();
  EXPECT_FALSE(s.owner.Heard(wnConnected));
  EXPECT_EQ(s.Connection()->Connected, 0);
}

// A peer socket that fails under its connection, as after a reset: every
// receive now fails, and the close notification carries the reset. The
// owner hears of it once, whichever of the reads and the close sees it
// first; an owner that closes the device on that notice frees the
// connection only after the call that reported it has returned.
TEST(WinsockDispatcher, AFailedPeerIsReportedOnceAndTheOwnerMayCloseOnIt) {
  for (const bool closeOnError : {false, true}) {
    SCOPED_TRACE(closeOnError ? "owner closes on the error" : "owner listens");
    const uint16_t port = closeOnError ? 23116 : 23115;
    const size_t before = DeviceSocket->ConnectionCount();
    Session s(false, false, port, 0);
    if (closeOnError)
      s.owner.onNote = [&s](WPARAM code) {
        if (code >= 10000) s.d.CloseDispatcher();
      };
    Client peer(port);
    ASSERT_TRUE(peer.connected);
    ASSERT_TRUE(PumpUntil([&] { return s.owner.Heard(wnAccepted); }));
    peer.Send("ping");
    ASSERT_TRUE(s.Wait("ping"));
    const int32_t failed = s.Connection()->PeerSocket;
    WinsockEntries.closesocket(static_cast<SOCKET>(failed));
    // The dispatcher's next pass reads from the failed socket.
    ASSERT_TRUE(PumpUntil([&] { return s.owner.Errors() > 0; })) << s.owner.Listed();
    SendMessageA(DeviceSocket->WindowHandle(), SocketNotifyMessage, static_cast<WPARAM>(failed),
                 MAKELPARAM(FD_CLOSE, 10054));
    PumpUntil([] { return false; }, 300);  // room for more notices
    EXPECT_EQ(s.owner.Errors(), 1u) << s.owner.Listed();
    if (closeOnError) {
      EXPECT_EQ(s.d.DeviceId, -1);
      EXPECT_EQ(s.d.DispatchBuffer(), nullptr);
      EXPECT_FALSE(s.d.DispatchStarted);
      EXPECT_EQ(DeviceSocket->ConnectionCount(), before);
    } else {
      EXPECT_TRUE(s.owner.Heard(wnPeerClosed));
      EXPECT_EQ(s.Connection()->Connected, 0);
    }
  }
}

// A peer that sends many times what the input ring holds and closes at
// once: every byte is delivered, also what was still in the socket when
// the close was seen. A ring larger than 8 KiB puts its receives off while
// it holds that much, and still takes everything.
TEST(WinsockDispatcher, DataJustBeforeAGracefulCloseIsDelivered) {
  const struct { uint32_t ring; int bytes; uint16_t port; } cases[] = {
      {4096, 40000, 23117},
      {65536, 600000, 23119},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ring);
    Session s(false, false, c.port, 0, c.ring);
    Client peer(c.port);
    ASSERT_TRUE(peer.connected);
    ASSERT_TRUE(PumpUntil([&] { return s.owner.Heard(wnAccepted); }));
    std::string data;
    for (int i = 0; i < c.bytes; ++i) data += static_cast<char>('a' + i % 26 + i / 9000 % 3);
    std::thread sender([&] {  // more than the socket holds: sent while the test reads
      peer.Send(data);
      peer.Close();
    });
    const bool all = PumpUntil([&] { return s.owner.Heard(wnPeerClosed) && s.received.size() >= data.size(); });
    sender.join();
    ASSERT_TRUE(all) << s.owner.Listed() << s.received.size();
    EXPECT_TRUE(s.received == data);
    EXPECT_EQ(s.owner.Errors(), 0u) << s.owner.Listed();
  }
}

// A new peer starts a new telnet session: a subnegotiation the last peer
// left open does not swallow the new one's input.
TEST(WinsockDispatcher, ANewPeerStartsAFreshTelnetSession) {
  Session s(false, true, 23118, 0);
  {
    Client first(23118);
    ASSERT_TRUE(first.connected);
    ASSERT_TRUE(PumpUntil([&] { return s.owner.Count(wnAccepted) == 1; }));
    first.Send("old\xff\xfa\x18\x01");
    ASSERT_TRUE(s.Wait("old"));
    ASSERT_TRUE(PumpUntil([&] { return s.Connection()->Telnet.inSubnegotiation; }));
  }
  ASSERT_TRUE(PumpUntil([&] { return s.owner.Heard(wnPeerClosed); }));
  Client second(23118);
  ASSERT_TRUE(second.connected);
  ASSERT_TRUE(PumpUntil([&] { return s.owner.Count(wnAccepted) == 2; }));
  second.Send("hello");
  EXPECT_TRUE(s.Wait("oldhello")) << s.received;
}

// Without a peer: writes queue up to the ring's room and only what was
// taken counts; stray notifications for unknown sockets change nothing.
TEST(WinsockDispatcher, BookkeepingWithoutAPeer) {
  OwnerWindow owner;
  TApdWinsockDispatcher d;
  d.OwnerWindow = owner.window;
  d.TelnetMode = true;
  ASSERT_GE(d.OpenDevice("", 1024, 100), 0);  // output ring: 100 + 4096 bytes
  TWsConnection* c = DeviceSocket->FindConnection(d.DeviceId);
  ASSERT_NE(c, nullptr);
  const std::string big(10000, 'w');
  EXPECT_EQ(d.PutBlock(big.data(), 10000), 4196);
  EXPECT_EQ(d.PutBlock("\xff", 1), 0);
  EXPECT_EQ(c->OutputCount(), 4196u);
  d.FlushDevice(5);
  EXPECT_EQ(c->Output.Pending(), 4196u);
  d.FlushDevice(0);
  EXPECT_EQ(c->Output.Pending(), 0u);
  EXPECT_EQ(c->OutputCount(), 4196u);  // not connected: everything written so far

  SendMessageA(DeviceSocket->WindowHandle(), SocketNotifyMessage, 54321, FD_CLOSE);
  SendMessageA(DeviceSocket->WindowHandle(), SocketNotifyMessage, 54321, FD_READ);
  SendMessageA(DeviceSocket->WindowHandle(), SocketNotifyMessage, 54321, MAKELPARAM(FD_CLOSE, 10054));
  EXPECT_TRUE(owner.notes.empty());
  EXPECT_EQ(d.CloseDevice(), 0);
  EXPECT_EQ(d.CloseDevice(), -1);
  SendMessageA(DeviceSocket->WindowHandle(), SocketNotifyMessage, static_cast<WPARAM>(d.DeviceId), FD_CLOSE);
  EXPECT_TRUE(owner.notes.empty());
}

// Debian's telnet server negotiates its own options with us and then runs a
// login stand-in that echoes one line.
TEST(WinsockDispatcher, SessionWithDebiansTelnetServer) {
  Session s(true, true, 0, 23120);
  ASSERT_TRUE(s.Wait("READY", 10000)) << s.received;
  s.WriteAll("hello\r\n");
  ASSERT_TRUE(s.Wait("GOT:hello", 10000)) << s.received;
  const auto log = s.d.LogEntries();  // logging was off
  EXPECT_TRUE(log.empty());
}

}  // namespace
