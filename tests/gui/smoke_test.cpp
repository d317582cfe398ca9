/*
 * A minimal Google Test program that checks a Windows API call returns a directory path.
 */
#include <gtest/gtest.h>
#include <windows.h>
TEST(Smoke, WindowsDirectory) {
  char buf[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryA(buf, sizeof buf), 0u);
}
int main(int argc, char** argv) { testing::InitGoogleTest(&argc, argv); return RUN_ALL_TESTS(); }
