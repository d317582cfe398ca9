/*
 * Tests the telnet filter of InputRing and the escaping of OutputRing. Stream pushes a byte
 * sequence into an InputRing through its free stretches, then pulls filtered bytes out with
 * Deliver, while a Recorder peer collects every reply the filter sends. TelnetState carries the
 * telnet and binary flags into each Deliver call, and the filter may change the binary flag, so
 * each case also checks that flag at the end. The OutputRing tests queue writes with Queue and
 * drain them with PendingStretch and Sent, checking both the counts Queue returns and the bytes
 * that come out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comms/connection_rings.h"

using comms::InputRing;
using comms::OutputRing;
using comms::TelnetState;
using Bytes = std::vector<uint8_t>;

namespace {

// Telnet command codes. The option numbers in the cases are 0 binary, 1 echo, 3 suppress-go-ahead
// and 24 terminal type, as the case names show.
constexpr uint8_t IAC = 255, SB = 250, SE = 240, WILL = 251, WONT = 252, DO = 253, DONT = 254;

// Stands in for the connection: it keeps the replies the filter sends and counts its log calls.
struct Recorder : comms::TelnetPeer {
  Bytes sent;
  int logs = 0;
  // Appends in call order, so a case's expected replies are all the answers joined in the order
  // their commands arrived.
  void SendTelnet(const uint8_t* b, uint32_t n) override { sent.insert(sent.end(), b, b + n); }
  void LogTelnet(uint8_t, uint32_t, const void*, uint32_t) override { ++logs; }
};

// Joins the parts in the order given, for example a lead of plain bytes followed by a case's
// input.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The string's characters as bytes, without a terminating NUL.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// What one streaming run produced: the delivered bytes, the replies sent, and the binary flag once
// the run has finished.
struct Result {
  Bytes delivered, sent;
  bool binary;
};

// Streams `input` through a ring of `ringSize` bytes the way a connection
// does: receive into the free stretches, then deliver at most `chunk` bytes.
Result Stream(const Bytes& input, bool telnet, bool binary, uint32_t ringSize, uint32_t chunk) {
  // The ring sizes used are small (16 and 17), so the input wraps around the storage many times.
  InputRing ring(ringSize);
  TelnetState state;
  state.telnetMode = telnet;
  state.binaryMode = binary;
  Recorder peer;
  Result r;
  size_t next = 0;
  // The loop ends only after three empty rounds in a row once all input is in. This gives the
  // filter time to consume commands that yield no output before the run counts as drained.
  for (int idle = 0; idle < 3;) {
    // Up to two FreeStretch calls per round, because the free space can be split into a stretch up
    // to the end of the storage and a stretch from its start.
    for (int stretch = 0; stretch < 2 && next < input.size(); ++stretch) {
      uint32_t room = 0;
      uint8_t* at = ring.FreeStretch(room);
      // Takes the smaller of the free room and the input left. A full ring reports a room of 0, so
      // nothing is copied that round.
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(room, input.size() - next));
      std::copy(input.begin() + next, input.begin() + next + n, at);
      ring.Received(n);
      next += n;
    }
    // 64 bytes is the largest chunk any case asks for, so Deliver never writes past this buffer.
    uint8_t out[64];
    const uint32_t got = ring.Deliver(out, chunk, state, &peer);
    r.delivered.insert(r.delivered.end(), out, out + got);
    // Any delivered byte, or input still waiting to go in, resets the idle count to zero.
    idle = (got == 0 && next == input.size()) ? idle + 1 : 0;
  }
  r.sent = peer.sent;
  r.binary = state.binaryMode;
  return r;
}

// in is the raw input, out is what must be delivered, sent is the replies expected in order, and
// binaryAfter is the binary flag after the run.
struct FilterCase {
  const char* what;
  bool telnet, binary;
  Bytes in, out, sent;
  bool binaryAfter;
};

// Every case runs with several ring sizes, delivery sizes and a lead of plain
// bytes, so each sequence also lands across the end of the ring storage.
TEST(TelnetFilter, DeliversDataAndAnswersCommands) {
  // Expected answer to a terminal-type request: IAC SB 24 0, the name vt100, then IAC SE.
  const Bytes termType = Cat({{IAC, SB, 24, 0}, Text("vt100"), {IAC, SE}});
  // In binary mode CR NUL passes unchanged; outside it, CR NUL collapses to CR. A binary switch
  // takes effect for the bytes right after the command: WILL 0 followed by 13 0 delivers 13 0,
  // while WONT 0 followed by 13 0 x delivers 13 x. The unterminated subnegotiation holds 100
  // bytes, more than any ring here, so the filter must drop its content as it arrives rather than
  // hold all of it until SE.
  const std::vector<FilterCase> cases = {
      {"plain bytes pass", true, false, Text("hello"), Text("hello"), {}, false},
      {"doubled IAC is one 255", true, false, {65, IAC, IAC, 66}, {65, IAC, 66}, {}, false},
      {"CR NUL is CR", true, false, {'a', 13, 0, 'b'}, {'a', 13, 'b'}, {}, false},
      {"CR LF stays", true, false, {'a', 13, 10, 'b'}, {'a', 13, 10, 'b'}, {}, false},
      {"CR NUL stays in binary mode", true, true, {13, 0, 'x'}, {13, 0, 'x'}, {}, true},
      {"telnet off passes everything", false, false, {IAC, DO, 1, 13, 0}, {IAC, DO, 1, 13, 0}, {}, false},
      {"DO terminal type", true, false, {IAC, DO, 24, 'z'}, {'z'}, {IAC, WILL, 24}, false},
      {"terminal type request", true, false, {IAC, SB, 24, 1, IAC, SE, 'k'}, {'k'}, termType, false},
      {"WILL echo", true, false, {IAC, WILL, 1}, {}, {IAC, DO, 1}, false},
      {"DO echo", true, false, {IAC, DO, 1}, {}, {IAC, WONT, 1}, false},
      {"WILL suppress-go-ahead", true, false, {IAC, WILL, 3}, {}, {IAC, DO, 3}, false},
      {"WILL terminal type refused", true, false, {IAC, WILL, 24}, {}, {IAC, DONT, 24}, false},
      {"unknown option", true, false, {IAC, DO, 31, IAC, WILL, 31}, {}, {IAC, WONT, 31, IAC, DONT, 31}, false},
      {"WONT and DONT", true, false, {IAC, WONT, 1, IAC, DONT, 3}, {}, {IAC, DONT, 1, IAC, WONT, 3}, false},
      {"WILL binary turns binary on", true, false, {IAC, WILL, 0, 13, 0}, {13, 0}, {IAC, DO, 0}, true},
      {"DO binary turns binary on", true, false, {IAC, DO, 0}, {}, {IAC, WILL, 0}, true},
      {"WONT binary turns it off", true, true, {IAC, WONT, 0, 13, 0, 'x'}, {13, 'x'}, {IAC, DONT, 0}, false},
      {"other commands vanish", true, false, {'a', IAC, 241, 'b', IAC, 246}, {'a', 'b'}, {}, false},
      {"subnegotiation content vanishes", true, false, {'a', IAC, SB, 31, 0, 80, IAC, IAC, 0, 24, IAC, SE, 'b'},
       {'a', 'b'}, {}, false},
      {"unterminated subnegotiation does not stall", true, false,
       Cat({{IAC, SB, 24, 1}, Bytes(100, 'j'), {IAC, SE}, Text("ok")}), Text("ok"), termType, false},
      {"empty subnegotiation", true, false, {IAC, SB, IAC, SE, 'q'}, {'q'}, {}, false},
  };
  // Each case runs 3 ring sizes × 3 chunk sizes × 4 leads, which is 36 streams.
  for (const auto& c : cases) {
    for (uint32_t ringSize : {16u, 17u, 64u}) {
      for (uint32_t chunk : {1u, 3u, 64u}) {
        // The lead is plain dots, which must come out unchanged ahead of the case's own output.
        // Leads of 13 and 15 push the case's bytes toward the end of the small rings.
        for (uint32_t lead : {0u, 5u, 13u, 15u}) {
          const Bytes lead_bytes(lead, '.');
          const Result r = Stream(Cat({lead_bytes, c.in}), c.telnet, c.binary, ringSize, chunk);
          // Names the combination that failed, since one case runs many times.
          const std::string where = std::string(c.what) + " ring " + std::to_string(ringSize) +
                                    " chunk " + std::to_string(chunk) + " lead " + std::to_string(lead);
          EXPECT_EQ(r.delivered, Cat({lead_bytes, c.out})) << where;
          EXPECT_EQ(r.sent, c.sent) << where;
          EXPECT_EQ(r.binary, c.binaryAfter) << where;
        }
      }
    }
  }
}

// Feeds a command and a CR in pieces, and checks that Deliver holds an incomplete sequence instead
// of delivering it or answering it.
TEST(TelnetFilter, WaitsForTheRestOfASequence) {
  InputRing ring(16);
  TelnetState state;
  state.telnetMode = true;
  Recorder peer;
  // Writes each piece into one free stretch and asserts that it fits there. The pieces here are at
  // most three bytes long.
  auto receive = [&ring](const Bytes& b) {
    uint32_t room = 0;
    uint8_t* at = ring.FreeStretch(room);
    ASSERT_GE(room, b.size());
    std::copy(b.begin(), b.end(), at);
    ring.Received(static_cast<uint32_t>(b.size()));
  };
  uint8_t out[16];
  receive({'a', IAC, DO});
  // Only a is delivered. IAC DO stays held, 2 bytes, because its option byte has not arrived, and
  // no reply is sent yet.
  EXPECT_EQ(ring.Deliver(out, 16, state, &peer), 1u);
  EXPECT_EQ(ring.Held(), 2u);
  EXPECT_TRUE(peer.sent.empty());
  // 24 completes DO terminal-type, which is answered with WILL 24. The CR is held because only the
  // next byte decides whether it is CR NUL or CR LF.
  receive({24, 13});
  EXPECT_EQ(ring.Deliver(out, 16, state, &peer), 0u);  // the CR waits for its partner
  EXPECT_EQ(peer.sent, (Bytes{IAC, WILL, 24}));
  // The NUL completes CR NUL. CR is delivered alone, the NUL is dropped, and the ring is left
  // empty.
  receive({0});
  EXPECT_EQ(ring.Deliver(out, 16, state, &peer), 1u);
  EXPECT_EQ(out[0], 13);
  EXPECT_EQ(ring.Held(), 0u);
}

// writes are successive Queue calls. accepted is the count each call returns, which counts input
// bytes taken, not bytes stored: one IAC is accepted as 1 and stored as 2. queued is everything
// the ring drains.
struct QueueCase {
  const char* what;
  bool telnet, binary;
  uint32_t ringSize;
  std::vector<Bytes> writes;
  std::vector<uint32_t> accepted;
  Bytes queued;
};

// A CR at the end of one write is settled by the next write: LF follows it directly, and any other
// byte gets a NUL first. When a two-byte expansion (IAC IAC, or CR NUL for a CR followed by
// another byte) no longer fits in the ring's last free byte, none of it is taken, so 15 of 16
// bytes are accepted.
TEST(OutputRing, QueuesWithTelnetEscapes) {
  const std::vector<QueueCase> cases = {
      {"IAC doubled", true, false, 16, {{IAC}}, {1}, {IAC, IAC}},
      {"CR LF as is", true, false, 16, {{13, 10}}, {2}, {13, 10}},
      {"CR then other gets NUL", true, false, 16, {{13, 120}}, {2}, {13, 0, 120}},
      {"binary mode keeps CR", true, true, 16, {{13, 120, IAC}}, {3}, {13, 120, IAC, IAC}},
      {"telnet off keeps all", false, false, 16, {{13, 120, IAC}}, {3}, {13, 120, IAC}},
      {"trailing CR, next write LF", true, false, 16, {{'a', 13}, {10}}, {2, 1}, {'a', 13, 10}},
      {"trailing CR, next write other", true, false, 16, {{'a', 13}, {'b'}}, {2, 1}, {'a', 13, 0, 'b'}},
      {"full ring takes what fits", false, false, 16, {Bytes(20, 'p'), {'q'}}, {16, 0}, Bytes(16, 'p')},
      {"escape pair that does not fit waits", true, false, 16, {Cat({Bytes(15, 'p'), {IAC}})}, {15}, Bytes(15, 'p')},
      {"CR NUL pair that does not fit waits", true, false, 16, {Cat({Bytes(15, 'p'), {13, 'x'}})}, {15},
       Bytes(15, 'p')},
  };
  for (const auto& c : cases) {
    OutputRing ring(c.ringSize);
    // Writes go in order. Each returned count is checked, because a short count is how Queue
    // reports a full ring.
    for (size_t i = 0; i < c.writes.size(); ++i)
      EXPECT_EQ(ring.Queue(c.writes[i].data(), static_cast<uint32_t>(c.writes[i].size()), c.telnet, c.binary),
                c.accepted[i])
          << c.what << " write " << i;
    Bytes queued;
    uint32_t n = 0;
    // PendingStretch gives the start and length of queued bytes that lie together. Queued data
    // that wraps comes out in two stretches, so the loop runs until the length is 0.
    while (const uint8_t* p = ring.PendingStretch(n)) {
      if (n == 0) break;
      queued.insert(queued.end(), p, p + n);
      // Releases the bytes just read, so the next PendingStretch moves past them.
      ring.Sent(n);
    }
    EXPECT_EQ(queued, c.queued) << c.what;
  }
}

// Partial sends leave the rest queued in order, also when the ring wraps.
TEST(OutputRing, PartialSendsKeepTheOrderAcrossTheWrap) {
  OutputRing ring(16);
  Bytes expect, got;
  uint8_t next = 0;
  // Writes of 1 to 7 bytes against sends of 1 to 3 bytes keep the 16-byte ring full. Parts of some
  // writes are turned away, and the contents wrap again and again.
  for (int round = 0; round < 50; ++round) {
    Bytes w(static_cast<size_t>(round % 7 + 1));
    // Values run from 32 to 231, so no CR or IAC appears. Each byte is stored as itself, and took
    // counts both the input taken and the bytes stored.
    for (auto& b : w) b = static_cast<uint8_t>(32 + next++ % 200);  // no special bytes
    const uint32_t took = ring.Queue(w.data(), static_cast<uint32_t>(w.size()), true, false);
    expect.insert(expect.end(), w.begin(), w.begin() + took);
    // Winds next back by the bytes not taken, so the next round's values continue from the last
    // byte accepted.
    next = static_cast<uint8_t>(next - (w.size() - took));
    uint32_t n = 0;
    const uint8_t* p = ring.PendingStretch(n);
    // Sends no more than is pending. When nothing is pending, n is 0 and nothing is recorded.
    const uint32_t sent = std::min<uint32_t>(n, static_cast<uint32_t>(round % 3 + 1));
    got.insert(got.end(), p, p + sent);
    ring.Sent(sent);
  }
  uint32_t n = 0;
  // Drains what is left, including any part that wraps past the end of the storage.
  for (const uint8_t* p = ring.PendingStretch(n); n != 0; p = ring.PendingStretch(n)) {
    got.insert(got.end(), p, p + n);
    ring.Sent(n);
  }
  EXPECT_EQ(got, expect);
}

}  // namespace
