/*
 * Answers telnet option negotiation: ReplyTo decides the reply and its effect on binary mode,
 * HandleTelnetCommand applies that effect to the filter state and then sends and logs the reply
 * through the peer, and SendTerminalType answers a terminal-type request with the state's type.
 */
#include "comms/telnet.h"

#include <vector>

#include "comms/dispatch_log.h"

namespace comms {

TelnetReply ReplyTo(uint8_t command, uint8_t option) {
  const bool peerOffers = command == tnWILL || command == tnWONT;
  const bool enable = command == tnWILL || command == tnDO;
  TelnetReply r{0, TelnetReply::Keep};
  if (option == toBinary) r.binary = enable ? TelnetReply::BinaryOn : TelnetReply::BinaryOff;
  // Refusals are answered in kind for any option: WONT gets DONT and DONT gets WONT.
  if (!enable) {
    r.command = peerOffers ? tnDONT : tnWONT;
    return r;
  }
  if (peerOffers) {
    // The peer will: we accept binary, echo and suppress-go-ahead only.
    const bool accept = option == toBinary || option == toEcho || option == toSuppressGoAhead;
    r.command = accept ? tnDO : tnDONT;
  } else {
    // The peer asks us to: we do binary and the terminal type only.
    const bool accept = option == toBinary || option == toTerminalType;
    r.command = accept ? tnWILL : tnWONT;
  }
  return r;
}

void HandleTelnetCommand(TelnetState& state, TelnetPeer* peer, uint8_t command, uint8_t option) {
  // Log kinds follow the command's distance from WILL, so DO (253) logs as lsRecvWill + 2; the
  // sent kind is derived the same way from the reply.
  if (peer != nullptr) peer->LogTelnet(static_cast<uint8_t>(lsRecvWill + (command - tnWILL)), option, nullptr, 0);
  const TelnetReply r = ReplyTo(command, option);
  // Binary mode changes even without a peer, so the state follows the negotiation while nothing is
  // sent.
  if (r.binary == TelnetReply::BinaryOn) state.binaryMode = true;
  if (r.binary == TelnetReply::BinaryOff) state.binaryMode = false;
  if (peer == nullptr) return;
  const uint8_t bytes[3] = {tnIAC, r.command, option};
  peer->SendTelnet(bytes, 3);
  peer->LogTelnet(static_cast<uint8_t>(lsSentWill + (r.command - tnWILL)), option, nullptr, 0);
}

void SendTerminalType(const TelnetState& state, TelnetPeer* peer) {
  if (peer == nullptr) return;
  std::vector<uint8_t> bytes = {tnIAC, tnSB, toTerminalType, kTelnetIs};
  bytes.insert(bytes.end(), state.terminalType.begin(), state.terminalType.end());
  bytes.push_back(tnIAC);
  bytes.push_back(tnSE);
  peer->SendTelnet(bytes.data(), static_cast<uint32_t>(bytes.size()));
  peer->LogTelnet(lsSentTermType, 0, state.terminalType.data(),
                  static_cast<uint32_t>(state.terminalType.size()));
}

}  // namespace comms
