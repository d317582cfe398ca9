// The suite's start-up and shutdown as the program runs them, with Winsock
// present and with the Winsock library disabled (run with WINEDLLOVERRIDES).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "comms/device_socket.h"
#include "comms/error_text.h"
#include "comms/string_resource.h"
#include "comms/unit.h"
#include "comms/winsock_binding.h"
#include "comms/winsock_dispatcher.h"

using namespace comms;

namespace {

TEST(Startup, WithWinsock) {
  ASSERT_EQ(DeviceSocket, nullptr);
  UnitStartup();
  ASSERT_NE(DeviceSocket, nullptr);
  EXPECT_EQ(DeviceSocket->StartupError, 0);
  EXPECT_NE(DeviceSocket->WindowHandle(), nullptr);
  EXPECT_EQ(DeviceSocket->TerminalType, "vt100");
  EXPECT_EQ(DeviceSocket->ConnectionCount(), 0u);
  EXPECT_NE(ErrorStrings, nullptr);
  EXPECT_EQ(ErrorText(9003), "Incorrect version of Winsock");

  // A repeated request does the work once: the same device socket stays
  // until the last shutdown.
  TApdDeviceSocket* first = DeviceSocket;
  UnitStartup();
  EXPECT_EQ(DeviceSocket, first);
  UnitShutdown();
  EXPECT_EQ(DeviceSocket, first);
  UnitShutdown();
  EXPECT_EQ(DeviceSocket, nullptr);
  EXPECT_EQ(WinsockLibrary, nullptr);
  EXPECT_EQ(ErrorStrings, nullptr);
  UnitShutdown();  // one too many: nothing happens
}

TEST(Startup, WithoutWinsock) {
  UnitStartup();
  ASSERT_NE(DeviceSocket, nullptr);
  EXPECT_FALSE(DeviceSocket->WinsockLoaded);
  EXPECT_EQ(DeviceSocket->StartupError, 9002);
  EXPECT_EQ(DeviceSocket->WindowHandle(), nullptr);
  {
    TApdWinsockDispatcher d;
    try {
      d.OpenDevice("", 1024, 1024);
      ADD_FAILURE() << "opened a device without Winsock";
    } catch (const EApdSocketException& e) {
      EXPECT_EQ(e.ErrorCode, 9002);
      EXPECT_STREQ(e.what(), "Winsock not initialized - Error loading Winsock DLL");
    }
  }
  UnitShutdown();
  EXPECT_EQ(DeviceSocket, nullptr);
}

}  // namespace
