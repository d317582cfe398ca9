// Fuzz target of the communications suite's byte parsers. The first byte
// picks one: 0 the "STR0" table reader, 1 the telnet input filter over small
// rings, 2 the telnet output escapes read back through the input filter.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "comms/connection_rings.h"
#include "comms/str0.h"

namespace {

struct NullPeer : comms::TelnetPeer {
  size_t sent = 0;
  void SendTelnet(const uint8_t*, uint32_t n) override { sent += n; }
  void LogTelnet(uint8_t, uint32_t, const void*, uint32_t) override {}
};

void Str0(const uint8_t* data, size_t size) {
  comms::Str0Table t;
  if (comms::Str0Table::Open(data, size, t) != comms::Str0Status::Ok) return;
  for (uint32_t i = 0; i < t.Count(); ++i) {
    comms::Str0Entry e = t.EntryAt(i), found{};
    if (!t.Find(e.id, found)) abort();  // every stored id is found
    (void)t.Text(found);
  }
}

// Streams `in` through a ring, receiving what fits and delivering `chunk`
// bytes at a time; returns what was delivered.
std::vector<uint8_t> Filter(const uint8_t* in, size_t size, comms::TelnetState& state, uint32_t ringSize,
                            uint32_t chunk) {
  comms::InputRing ring(ringSize);
  NullPeer peer;
  std::vector<uint8_t> out;
  size_t next = 0;
  for (int idle = 0; idle < 3;) {
    for (int k = 0; k < 2 && next < size; ++k) {
      uint32_t room = 0;
      uint8_t* at = ring.FreeStretch(room);
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(room, size - next));
      for (uint32_t i = 0; i < n; ++i) at[i] = in[next + i];
      ring.Received(n);
      next += n;
    }
    uint8_t buffer[64];
    const uint32_t got = ring.Deliver(buffer, chunk, state, &peer);
    out.insert(out.end(), buffer, buffer + got);
    if (ring.Held() > ring.Size()) abort();
    idle = (got == 0 && next == size) ? idle + 1 : 0;
  }
  return out;
}

void Telnet(const uint8_t* data, size_t size) {
  if (size < 2) return;
  comms::TelnetState state;
  state.telnetMode = data[0] & 1;
  state.binaryMode = data[0] & 2;
  const uint32_t ringSize = 16 + data[1] % 48;
  const uint32_t chunk = 1 + (data[0] >> 2) % 64;
  const auto out = Filter(data + 2, size - 2, state, ringSize, chunk);
  if (out.size() > size - 2) abort();  // the filter never adds bytes
}

void RoundTrip(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const bool binary = data[0] & 1;
  const uint32_t ringSize = 16 + data[1] % 48;
  comms::OutputRing out(ringSize);
  std::vector<uint8_t> wire;
  size_t taken = 0;
  while (taken < size - 2) {
    const uint32_t piece = 1 + static_cast<uint32_t>(data[2 + taken] % 7);
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(piece, size - 2 - taken));
    taken += out.Queue(data + 2 + taken, n, true, binary);
    uint32_t len = 0;
    const uint8_t* p = out.PendingStretch(len);
    wire.insert(wire.end(), p, p + len);
    out.Sent(len);
  }
  uint32_t len = 0;
  for (const uint8_t* p = out.PendingStretch(len); len != 0; p = out.PendingStretch(len)) {
    wire.insert(wire.end(), p, p + len);
    out.Sent(len);
  }
  comms::TelnetState state;
  state.telnetMode = true;
  state.binaryMode = binary;
  const auto back = Filter(wire.data(), wire.size(), state, ringSize, 64);
  std::vector<uint8_t> expect(data + 2, data + size);
  // A CR that ends the data waits for the byte after it.
  if (!binary && !expect.empty() && expect.back() == 13) expect.pop_back();
  if (back != expect) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 3) {
    case 0: Str0(data + 1, size - 1); break;
    case 1: Telnet(data + 1, size - 1); break;
    default: RoundTrip(data + 1, size - 1); break;
  }
  return 0;
}
