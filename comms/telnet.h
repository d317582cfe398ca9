// Telnet codes, the option replies of a device connection, and the state the
// input filter carries from one read to the next.
#pragma once
#include <cstdint>
#include <string>

namespace comms {

enum TelnetByte : uint8_t {
  tnNUL = 0, tnLF = 10, tnCR = 13,
  tnSE = 240, tnSB = 250, tnWILL = 251, tnWONT = 252, tnDO = 253, tnDONT = 254, tnIAC = 255,
};
enum TelnetOption : uint8_t {
  toBinary = 0, toEcho = 1, toSuppressGoAhead = 3, toTerminalType = 24,
};
constexpr uint8_t kTelnetIs = 0;

// Our answer to a received WILL, WONT, DO or DONT, and what it does to the
// transmit-binary mode.
struct TelnetReply {
  uint8_t command;
  enum { Keep, BinaryOn, BinaryOff } binary;
};
TelnetReply ReplyTo(uint8_t command, uint8_t option);

// What the filter asks of the connection it serves.
class TelnetPeer {
 public:
  virtual ~TelnetPeer() = default;
  virtual void SendTelnet(const uint8_t* bytes, uint32_t count) = 0;
  virtual void LogTelnet(uint8_t subKind, uint32_t value, const void* data, uint32_t length) = 0;
};

struct TelnetState {
  bool telnetMode = false;
  bool binaryMode = false;
  bool inSubnegotiation = false;  // between IAC SB and IAC SE
  std::string terminalType = "vt100";
};

// Replies to a received option command through the peer and logs both
// directions.
void HandleTelnetCommand(TelnetState& state, TelnetPeer* peer, uint8_t command, uint8_t option);
// IAC SB TERMINAL-TYPE IS <type> IAC SE.
void SendTerminalType(const TelnetState& state, TelnetPeer* peer);

}  // namespace comms
