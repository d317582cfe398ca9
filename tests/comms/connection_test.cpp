// The data path of a device connection over a scripted socket layer: an
// owner that closes and drops the connection from a failure report, and
// the filter state a flush or a new peer leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "comms/connection.h"

using comms::Connection;
using comms::ConnectionSockets;

namespace {

constexpr uint8_t IAC = 255, SB = 250, DO = 253;
constexpr int32_t kPeer = 5;

// Receives answer from a script of byte strings; an empty string is a
// failure, reported to the owner. Sends fail when told to.
struct ScriptedSockets : ConnectionSockets {
  std::deque<std::string> receives;
  bool sendsFail = false;
  int reports = 0;
  int callsAfterClose = 0;
  bool closed = false;
  std::string sent;
  std::function<void()> onReport;

  void Report() {
    ++reports;
    if (onReport) onReport();
  }
  int32_t Receive(int32_t, void* buffer, int32_t length) override {
    if (closed) ++callsAfterClose;
    if (receives.empty()) return -1;  // would block: silent
    std::string r = receives.front();
    receives.pop_front();
    if (r.empty()) {
      Report();
      return -1;
    }
    const int32_t n = std::min<int32_t>(length, static_cast<int32_t>(r.size()));
    std::memcpy(buffer, r.data(), static_cast<size_t>(n));
    if (n < static_cast<int32_t>(r.size())) receives.push_front(r.substr(static_cast<size_t>(n)));
    return n;
  }
  int32_t Send(int32_t, const void* data, int32_t length) override {
    if (closed) ++callsAfterClose;
    if (sendsFail) {
      Report();
      return -1;
    }
    sent.append(static_cast<const char*>(data), static_cast<size_t>(length));
    return length;
  }
};

struct TestConnection : Connection {
  using Connection::Connection;
  void LogTelnet(uint8_t, uint32_t, const void*, uint32_t) override {}
};

void Put(Connection& c, const std::string& bytes) {
  uint32_t room = 0;
  uint8_t* at = c.Input.FreeStretch(room);
  ASSERT_GE(room, bytes.size());
  std::memcpy(at, bytes.data(), bytes.size());
  c.Input.Received(static_cast<uint32_t>(bytes.size()));
}

std::string Read(Connection& c) {
  char out[256];
  return std::string(out, c.ReadInput(out, sizeof out));
}

// The owner holds the only reference. On a failure report it closes the
// device as the dispatcher does (flush both rings, close the sockets) and
// drops the connection, while the connection's own method is still running.
TEST(Connection, OwnerMayCloseAndDropItFromAFailureReport) {
  const struct {
    const char* what;
    bool telnet;
    std::deque<std::string> receives;
    bool sendsFail;
    std::string pending;  // queued before the peer came
    std::function<void(Connection&)> call;
  } cases[] = {
      {"counting input", false, {""}, false, "", [](Connection& c) { EXPECT_EQ(c.InputCount(), 0u); }},
      {"reading input", false, {""}, false, "", [](Connection& c) { EXPECT_EQ(Read(c), ""); }},
      {"writing", false, {}, true, "", [](Connection& c) { EXPECT_EQ(c.WriteOutput("abc", 3), 3u); }},
      {"counting queued output", false, {}, true, "queued", [](Connection& c) { c.OutputCount(); }},
      {"draining at a close", false, {""}, false, "", [](Connection& c) { c.DrainSocket(); }},
      {"answering a telnet option", true, {std::string{char(IAC), char(DO), 1, 'x'}}, true, "",
       [](Connection& c) { EXPECT_EQ(Read(c), ""); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ScriptedSockets sockets;
    sockets.receives = k.receives;
    auto owner = std::make_shared<TestConnection>(sockets, 64, 0);
    Connection* c = owner.get();
    c->Telnet.telnetMode = k.telnet;
    if (!k.pending.empty()) c->WriteOutput(k.pending.data(), static_cast<uint32_t>(k.pending.size()));
    c->PeerSocket = c->OwnSocket = kPeer;
    c->Connected = 1;
    sockets.sendsFail = k.sendsFail;
    sockets.onReport = [&] {
      c->ResetOutput();
      c->ResetInput();
      c->ForgetSockets();
      sockets.closed = true;
      owner.reset();
    };
    k.call(*c);  // under the sanitizers: no use of the freed connection
    EXPECT_EQ(sockets.reports, 1);
    EXPECT_EQ(sockets.callsAfterClose, 0);
    EXPECT_EQ(owner, nullptr);
  }
}

// Draining at a close moves what the peer still holds into the ring, up to
// the socket's end, also after the peer is no longer counted as connected.
TEST(Connection, DrainingAtACloseTakesTheRest) {
  ScriptedSockets sockets;
  sockets.receives = {"last ", "words", ""};
  auto c = std::make_shared<TestConnection>(sockets, 64, 0);
  c->PeerSocket = kPeer;
  c->DrainSocket();
  EXPECT_EQ(sockets.reports, 1);
  EXPECT_TRUE(sockets.receives.empty());
  EXPECT_EQ(Read(*c), "last words");
}

// A flush in the middle of a subnegotiation takes its IAC SE with it, and a
// new peer starts a session of its own: either way later input is data.
TEST(Connection, FlushAndNewPeerEndASubnegotiation) {
  const struct {
    const char* what;
    std::function<void(Connection&)> between;
    bool binaryAfter;
  } cases[] = {
      {"flush", [](Connection& c) { c.ResetInput(); }, true},
      {"new peer", [](Connection& c) { c.StartSession(); }, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ScriptedSockets sockets;
    auto c = std::make_shared<TestConnection>(sockets, 64, 0);
    c->Telnet.telnetMode = true;
    c->Telnet.binaryMode = true;
    Put(*c, std::string{char(IAC), char(SB), 24, 1});
    EXPECT_EQ(Read(*c), "");
    EXPECT_TRUE(c->Telnet.inSubnegotiation);
    k.between(*c);
    Put(*c, "hello");
    EXPECT_EQ(Read(*c), "hello");
    EXPECT_EQ(c->Telnet.binaryMode, k.binaryAfter);
  }
}

// A failure of the current peer is told once; what follows on that peer
// until data moves again or a new peer comes are its echoes. A failure of
// another socket (the listening one refusing a peer) is always news.
TEST(Connection, TellsAPeersFaultOnceAndEveryOtherFault) {
  constexpr int32_t kListener = 9;
  const struct {
    const char* what;
    const char* events;  // p: the peer fails, l: the listener fails, d: data moves, s: a new peer
    const char* told;    // for each failure: N news, e an echo
  } cases[] = {
      {"a peer's fault and its echoes", "ppp", "Nee"},
      {"the listener's faults after the peer's", "plpl", "NNeN"},
      {"data moved in between", "pdp", "NN"},
      {"a new peer", "psp", "NN"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ScriptedSockets sockets;
    auto c = std::make_shared<TestConnection>(sockets, 64, 0);
    c->OwnSocket = kListener;
    c->PeerSocket = kPeer;
    c->Connected = 1;
    std::string told;
    for (const char* e = k.events; *e; ++e) {
      switch (*e) {
        case 'p': told += c->NewFault(kPeer) ? "N" : "e"; break;
        case 'l': told += c->NewFault(kListener) ? "N" : "e"; break;
        case 'd':
          sockets.receives.push_back("x");
          EXPECT_EQ(Read(*c), "x");
          break;
        default: c->StartSession(); break;
      }
    }
    EXPECT_EQ(told, k.told);
  }
  // Before any peer, every failure of the connection's socket (a refused
  // connect, a set-up tried again) is news.
  ScriptedSockets sockets;
  auto c = std::make_shared<TestConnection>(sockets, 64, 0);
  c->OwnSocket = kPeer;
  EXPECT_TRUE(c->NewFault(kPeer));
  EXPECT_TRUE(c->NewFault(kPeer));
}

// A ring larger than what answers any reader receives only when what it
// holds runs low: the bytes wait in the socket, and none is lost or
// reordered.
TEST(Connection, ALargeRingPutsOffItsReceivesAndLosesNothing) {
  ScriptedSockets sockets;
  std::string data;
  for (int i = 0; i < 50000; ++i) data += static_cast<char>('a' + i % 23 + i / 5000);
  sockets.receives.push_back(data);
  auto c = std::make_shared<TestConnection>(sockets, 20000, 0);
  c->PeerSocket = c->OwnSocket = kPeer;
  c->Connected = 1;
  std::string got = Read(*c);
  EXPECT_EQ(c->Input.Held(), 20000u - 256u);
  size_t deferred = 0;
  while (got.size() < data.size()) {
    const size_t waiting = sockets.receives.empty() ? 0 : sockets.receives.front().size();
    const uint32_t held = c->Input.Held();
    const std::string piece = Read(*c);
    ASSERT_FALSE(piece.empty()) << got.size();
    got += piece;
    const size_t waitingAfter = sockets.receives.empty() ? 0 : sockets.receives.front().size();
    if (held >= 8192) {
      EXPECT_EQ(waitingAfter, waiting) << got.size();  // no receive while enough is held
      ++deferred;
    }
  }
  EXPECT_GT(deferred, 0u);
  EXPECT_TRUE(got == data);
  EXPECT_TRUE(sockets.receives.empty());
}

}  // namespace
