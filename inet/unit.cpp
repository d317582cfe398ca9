#include "inet/unit.h"

#include "gui/object.h"
#include "inet/ftpclient.h"
#include "inet/httpclient.h"
#include "inet/winsock.h"
#include "inet/zoneoffset.h"

namespace inet {

// The local time-zone offset text, taken once at start-up.
std::string LocalZoneText;

void UnitStartup() {
  if (!Winsock) Winsock = new TmsWinsock(257);
  LocalZoneText = LocalZoneOffset();
  // Form resources (the library form) may hold the two client components.
  gui::RegisterComponentClass<TmsHTTPClient>("TmsHTTPClient");
  gui::RegisterComponentClass<TmsFTPClient>("TmsFTPClient");
}

void UnitShutdown() {
  delete Winsock;
  Winsock = nullptr;
}

}  // namespace inet
