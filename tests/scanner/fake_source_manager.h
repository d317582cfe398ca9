// A scripted TWAIN source manager (with one source behind it) injected into
// the session as its entry point. It records every call and answers from
// what a test sets up: capabilities with their containers, the sources it
// lists, refused messages, pages, pending counts and events.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scanner/twain.h"

namespace tolk {

struct FakeCapability {
  uint16_t conType = twain::TWON_ONEVALUE;  // container of the MSG_GET answer
  std::vector<uint8_t> get;                 // its bytes
  std::optional<std::vector<uint8_t>> current;  // MSG_GETCURRENT one value; none: the message fails
  std::optional<std::vector<uint8_t>> def;      // MSG_GETDEFAULT one value; none: fails
  bool refuseSet = false;
  bool setKeepsCurrent = false;  // the source ignores a set it accepts
};

struct FakeCall {
  std::string name;         // "OPENDSM", "SET 1103", "ENDXFER", ...
  uint16_t itemType = 0;    // for a capability set
  uint32_t item = 0;
};

class FakeSourceManager {
 public:
  FakeSourceManager();
  ~FakeSourceManager();
  static twain::TW_UINT16 WINAPI Entry(twain::TW_IDENTITY* origin, twain::TW_IDENTITY* dest, twain::TW_UINT32 dg,
                                      twain::TW_UINT16 dat, twain::TW_UINT16 msg, twain::TW_MEMREF data);

  // Capability helpers: a one value of `type` that reads back what is set.
  void AddOneValue(uint16_t cap, uint16_t type, uint32_t item, std::optional<uint32_t> def = std::nullopt);
  void AddRange(uint16_t cap, uint16_t type, uint32_t min, uint32_t max, uint32_t step, uint32_t def);

  // Names of the calls, without the PROCESSEVENT calls of the event loop.
  std::vector<std::string> Sequence() const;
  // Capability sets in order, as "SET cap" names with their items.
  std::vector<FakeCall> Sets() const;
  size_t Count(const std::string& name) const;

  // --- script ------------------------------------------------------------
  std::map<std::string, twain::TW_UINT16> forced;  // call name -> return code
  std::map<uint16_t, FakeCapability> caps;
  std::vector<std::string> sources{"Fake Scanner"};
  std::string defaultSource = "Fake Scanner";
  std::string userChoice;  // what the selection dialog answers (empty: cancel)
  enum class OnEnable { XferReady, CloseRequest, Quit, Nothing } onEnable = OnEnable::XferReady;
  std::vector<twain::TW_UINT16> transferResults;  // per transfer; missing: TWRC_XFERDONE
  std::vector<twain::TW_UINT16> pendingAfter;     // Count of each MSG_ENDXFER; missing: 0
  std::function<HGLOBAL(int transfer)> makePage;  // the DIB of each done transfer

  // --- what was seen -------------------------------------------------------
  std::vector<FakeCall> calls;
  HWND openParent = nullptr;
  twain::TW_USERINTERFACE enabledWith{};
  twain::TW_IMAGELAYOUT layout{};
  std::vector<HGLOBAL> handedOut;
  std::string openedSource;
  int transfers = 0;
  UINT eventMessage = 0;

 private:
  twain::TW_UINT16 Handle(twain::TW_IDENTITY* dest, twain::TW_UINT32 dg, twain::TW_UINT16 dat,
                          twain::TW_UINT16 msg, twain::TW_MEMREF data);
  twain::TW_UINT16 Capability(twain::TW_UINT16 msg, twain::TW_CAPABILITY* cap);
  twain::TW_UINT16 Identity(twain::TW_UINT16 msg, twain::TW_IDENTITY* id);
  size_t listed_ = 0;
};

// A one value block as a source answers it.
std::vector<uint8_t> OneValueBytes(uint16_t type, uint32_t item);

}  // namespace tolk
