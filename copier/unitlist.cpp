#include "copier/unitlist.h"

#include <iterator>

#include "copier/startup.h"
#include "win/trace.h"

#ifdef TREVALEX_WITH_COMMS
#include "comms/socket.h"
#include "comms/unit.h"
#include "gui/application.h"
#endif
#ifdef TREVALEX_WITH_INET
#include "inet/unit.h"
#endif
#include "image/unit.h"

namespace copier {

namespace {

#ifdef TREVALEX_WITH_COMMS
// Errors inside the communications suite's windows go to the application
// object, as every other error of an event does.
void StartComms() {
  comms::SetExceptionHook([](const std::exception& e) { gui::App().HandleException(e); });
  comms::UnitStartup();
}
#endif

struct Unit {
  const char* traceName;
  void (*startup)();
  void (*shutdown)();
};

// The order of the program's units; the copier's start-up runs last.
const Unit kUnits[] = {
#ifdef TREVALEX_WITH_COMMS
    {"startup.unit.comms", StartComms, comms::UnitShutdown},
#endif
#ifdef TREVALEX_WITH_INET
    {"startup.unit.inet", inet::UnitStartup, inet::UnitShutdown},
#endif
    {"startup.unit.image", image::UnitStartup, image::UnitShutdown},
    {"startup.unit.copier", StartUp, nullptr},
};

}  // namespace

void StartUnits() {
  for (const Unit& unit : kUnits) {
    trace::Span span(unit.traceName);
    if (unit.startup) unit.startup();
  }
}

void StopUnits() {
  for (auto it = std::rbegin(kUnits); it != std::rend(kUnits); ++it) {
    if (it->shutdown) it->shutdown();
  }
}

}  // namespace copier
