// Fuzz target of the communications suite's data paths. The first byte
// picks one: 0 a device connection over scripted sockets (receives and
// sends of any size, failures, would-block answers, a reporting owner that
// closes the connection, every operation in any order), 1 the dispatcher's
// ring of received bytes with its scan mark, against a plain model of both.
// Without telnet every byte the peer sent comes out once and in order, and
// every byte written goes to the peer once and in order.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "comms/connection.h"
#include "comms/dispatch_ring.h"

namespace {

// Reads the fuzz input one byte at a time; 0 once it is used up.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
};

// The socket layer: the peer's stream comes out in chunks the input picks;
// a failure is reported to the owner, who may close the connection then.
struct ScriptedSockets : comms::ConnectionSockets {
  Input& in;
  std::string stream;  // what the peer sends
  size_t streamAt = 0;
  std::string sent;
  std::shared_ptr<comms::Connection>* owner = nullptr;
  bool closeOnFailure = false;
  bool closed = false;

  explicit ScriptedSockets(Input& input) : in(input) {}

  int32_t Fail() {
    if (closeOnFailure && owner && *owner) {
      (*owner)->ForgetSockets();
      owner->reset();  // the owner drops the connection from the report
      closed = true;
    }
    return -1;
  }
  int32_t Receive(int32_t, void* buffer, int32_t length) override {
    if (closed || length <= 0) abort();  // no calls after the close, never for nothing
    const uint8_t how = in.Next();
    if (how % 16 == 15) return Fail();
    if (how % 16 == 14 || streamAt == stream.size()) return -1;  // would block
    const size_t n = std::min<size_t>({static_cast<size_t>(length), stream.size() - streamAt, size_t{1} + how * size_t{97}});
    std::memcpy(buffer, stream.data() + streamAt, n);
    streamAt += n;
    return static_cast<int32_t>(n);
  }
  int32_t Send(int32_t, const void* data, int32_t length) override {
    if (closed || length <= 0) abort();
    const uint8_t how = in.Next();
    if (how % 16 == 15) return Fail();
    if (how % 16 == 14) return -1;
    const int32_t n = std::min<int32_t>(length, 1 + how * 53);
    sent.append(static_cast<const char*>(data), static_cast<size_t>(n));
    return n;
  }
};

struct FuzzConnection : comms::Connection {
  using Connection::Connection;
  void LogTelnet(uint8_t, uint32_t, const void*, uint32_t) override {}
};

void ConnectionPath(Input& in) {
  static const uint32_t kSizes[] = {1, 16, 100, 4096, 8192, 9000, 20000};
  const uint8_t setup = in.Next();
  const uint32_t inSize = kSizes[setup % 7];
  const uint32_t outSize = kSizes[(setup / 7) % 7];
  const bool telnet = setup & 0x80;
  ScriptedSockets sockets(in);
  for (uint8_t n = in.Next(); n > 0 && in.More(); --n) {
    const uint8_t b = in.Next();
    sockets.stream.append(static_cast<size_t>(1 + b % 8) * 64, static_cast<char>(b));
  }
  auto c = std::make_shared<FuzzConnection>(sockets, inSize, outSize);
  std::shared_ptr<comms::Connection> held = c;
  sockets.owner = &held;
  comms::Connection* raw = c.get();
  c.reset();
  raw->Telnet.telnetMode = telnet;
  raw->PeerSocket = 5;
  raw->OwnSocket = 5;
  raw->Connected = 1;
  sockets.closeOnFailure = in.Next() & 1;

  std::string delivered, written;
  bool exact = !telnet;  // a flush drops bytes: then only the order is checked
  std::vector<uint8_t> buffer(30000);
  while (in.More() && held) {
    const uint8_t op = in.Next();
    const uint32_t amount = 1u + static_cast<uint32_t>(in.Next()) * 40u;
    switch (op % 9) {
      case 0: delivered.append(reinterpret_cast<char*>(buffer.data()), held->ReadInput(buffer.data(), amount)); break;
      case 1: held->InputCount(); break;
      case 2: {
        std::string data(amount % 700, static_cast<char>(op));
        written.append(data, 0, held->WriteOutput(data.data(), static_cast<uint32_t>(data.size())));
        break;
      }
      case 3: held->OutputCount(); break;
      case 4: held->Connected = held->Connected ? 0 : 1; break;
      case 5: held->DrainSocket(); break;
      case 6: held->ResetInput(); exact = false; break;
      case 7: held->ResetOutput(); exact = false; break;
      default: held->NewFault(op & 1 ? held->PeerSocket : 9); break;
    }
    if (!held) break;
    if (held->Input.Held() > held->Input.Size() || held->Output.Pending() > held->Output.Size()) abort();
    if (!telnet && exact) {
      // Delivered and held input is exactly what was received, in order.
      if (delivered.size() + held->Input.Held() != sockets.streamAt) abort();
      if (sockets.stream.compare(0, delivered.size(), delivered) != 0) abort();
      // Sent and pending output is exactly what was taken, in order.
      if (sockets.sent.size() + held->Output.Pending() != written.size()) abort();
      if (written.compare(0, sockets.sent.size(), sockets.sent) != 0) abort();
    }
  }
  if (delivered.size() > sockets.streamAt) abort();  // the filter never adds bytes
}

// The dispatcher's ring against a model: the held bytes and how many of
// them the scan has examined.
void RingPath(Input& in) {
  comms::DispatchRing ring;
  std::deque<uint8_t> model;
  uint32_t scanned = 0;
  uint8_t next = 0;
  std::vector<uint8_t> out(comms::kDispatchBufferSize);
  while (in.More()) {
    const uint8_t op = in.Next();
    const uint32_t amount = static_cast<uint32_t>(in.Next()) * 41u + in.Next();
    switch (op % 7) {
      case 0: {  // a device read: up to two free stretches
        uint32_t left = amount;
        for (int k = 0; k < 2 && left > 0; ++k) {
          uint32_t room = 0;
          uint8_t* at = ring.FreeStretch(room);
          const uint32_t n = std::min(room, left);
          for (uint32_t i = 0; i < n; ++i) model.push_back(at[i] = next++);
          ring.Received(n);
          left -= n;
        }
        break;
      }
      case 1: {
        const uint32_t n = std::min<uint32_t>(amount, static_cast<uint32_t>(model.size()));
        ring.Consume(n);
        model.erase(model.begin(), model.begin() + n);
        scanned -= std::min(scanned, n);
        break;
      }
      case 2: {
        const uint32_t skip = in.Next() * 33u;
        const uint32_t n = ring.Copy(out.data(), amount, skip);
        const uint32_t expect = model.size() > skip ? std::min<uint32_t>(amount, static_cast<uint32_t>(model.size()) - skip) : 0;
        if (n != expect) abort();
        for (uint32_t i = 0; i < n; ++i)
          if (out[i] != model[skip + i]) abort();
        break;
      }
      case 3:
        ring.Discard();
        model.clear();
        scanned = 0;
        break;
      case 4:
        if (ring.Full()) {
          model.clear();
          scanned = 0;
        }
        ring.ClearFull();
        break;
      case 5:
        ring.Scanned(amount);
        scanned = std::min<uint32_t>(static_cast<uint32_t>(model.size()), scanned + amount);
        break;
      default: {  // the scan reads its next unscanned byte in place
        if (ring.Unscanned() != 0 && ring.At(ring.ScanPos()) != model[scanned]) abort();
        break;
      }
    }
    if (ring.Held() != model.size() || ring.Full() != (model.size() == comms::kDispatchBufferSize)) abort();
    if (ring.Unscanned() != model.size() - scanned) abort();
    if (ring.ScanPos() != (ring.Tail() + scanned) % comms::kDispatchBufferSize) abort();
    if (ring.FreeSpace() != comms::kDispatchBufferSize - model.size()) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Input in{data + 1, size - 1};
  if (data[0] % 2 == 0)
    ConnectionPath(in);
  else
    RingPath(in);
  return 0;
}
