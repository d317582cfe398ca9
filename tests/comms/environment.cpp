// Every communications test program starts the suite as the program does,
// and shuts it down at the end.
#include <gtest/gtest.h>

#include "comms/unit.h"

namespace {

class CommsEnvironment : public testing::Environment {
 public:
  void SetUp() override { comms::UnitStartup(); }
  void TearDown() override { comms::UnitShutdown(); }
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new CommsEnvironment);

}  // namespace
