/*
 * Runs each unit's start-up hook in table order and its shutdown hook in reverse order. A per-unit
 * count means only the first start-up and the last matching shutdown do any work.
 */
#include "comms/unit.h"

#include "comms/dispatcher.h"
#include "comms/error_text.h"
#include "comms/string_resource.h"
#include "comms/timing.h"
#include "comms/winsock_binding.h"
#include "comms/winsock_dispatcher.h"

namespace comms {
namespace {

struct Unit {
  void (*startup)();
  void (*shutdown)();
  int count;
};

void Nothing() {}

// In unit order: timing, string resources, error texts, dispatcher base,
// Winsock binding, socket component, device socket.
Unit Units[] = {
    {&StartTimingUnit, &Nothing, 0},
    {&StartStringResourceUnit, &StopStringResourceUnit, 0},
    {&StartErrorTextUnit, &StopErrorTextUnit, 0},
    {&StartDispatcherUnit, &StopDispatcherUnit, 0},
    {&StartWinsockBindingUnit, &StopWinsockBindingUnit, 0},
    {&Nothing, &Nothing, 0},
    {&StartDeviceSocketUnit, &StopDeviceSocketUnit, 0},
};

}  // namespace

void UnitStartup() {
  for (Unit& u : Units)
    if (++u.count == 1) u.startup();
}

void UnitShutdown() {
  for (auto it = std::rbegin(Units); it != std::rend(Units); ++it) {
    // A unit that was never started is skipped, so an extra shutdown cannot drive its count below
    // zero.
    if (it->count == 0) continue;
    if (--it->count == 0) it->shutdown();
  }
}

}  // namespace comms
