// Every inet test program starts the suite as the program does, and shuts
// it down at the end.
#include <gtest/gtest.h>

#include "inet/unit.h"

namespace {

class InetEnvironment : public testing::Environment {
 public:
  void SetUp() override { inet::UnitStartup(); }
  void TearDown() override { inet::UnitShutdown(); }
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new InetEnvironment);

}  // namespace
