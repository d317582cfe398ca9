// The socket component and the Winsock dispatcher against real peers on
// 127.0.0.1: our scripted telnet peer (client and listen mode) and Debian's
// telnet server.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "comms/device_socket.h"
#include "comms/error_text.h"
#include "comms/unit.h"
#include "comms/winsock_dispatcher.h"
#include "tests/comms/net_harness.h"

using namespace comms;
using comms_test::Control;
using comms_test::Loopback;
using comms_test::OwnerWindow;
using comms_test::PumpUntil;

namespace {

class SuiteEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { UnitStartup(); }
  void TearDown() override { UnitShutdown(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);

const std::string kGreeting = "hi\xffthere\r\n";

// A dispatcher with an owner window whose handler collects every byte.
struct Session {
  OwnerWindow owner;
  TApdWinsockDispatcher d;
  std::string received;

  Session(bool clientMode, bool telnet, uint16_t localPort, uint16_t remotePort) {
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
    EXPECT_GE(d.OpenDevice("", 4096, 4096), 0);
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
  s.OnError = [&errors](TApdSocket*, int32_t, int32_t) { ++errors; };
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
  s.OnError = nullptr;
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
  s.OnAccept = [&log](TApdSocket*, int32_t k) { log += "accept" + std::to_string(k) + " "; };
  s.OnConnect = [&log](TApdSocket*, int32_t k) { log += "connect" + std::to_string(k) + " "; };
  s.OnClose = [&log](TApdSocket*, int32_t k) { log += "close" + std::to_string(k) + " "; };
  s.OnRead = [&log](TApdSocket*, int32_t k) { log += "read" + std::to_string(k) + " "; };
  s.OnWrite = [&log](TApdSocket*, int32_t k) { log += "write" + std::to_string(k) + " "; };
  s.OnError = [&log](TApdSocket*, int32_t k, int32_t code) { log += "error" + std::to_string(k) + ":" + std::to_string(code) + " "; };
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
