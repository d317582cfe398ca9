// The unscrambler's use of the outside decryption library, from a test
// program that sits in a folder of its own: the library is taken from the
// program's folder only, and a missing library or entry gives an empty
// text. The stand-in TolkDEnc.dll of the build folder is within reach of
// the search path (the current folder) all along.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "formlib/unscramble.h"
#include "gui/paths.h"
#include "outside/decrypt/decrypt.h"

namespace formlib {
namespace {

std::string SchemeLibrary(const std::string& plain) {
  return tolkdenc::Encrypt("Hqjrsmp Xzed 5977 Vtsqb Izm.", plain) + "B";
}

std::string BuildFolder() { return gui::ProgramFolder() + "..\\"; }
std::string OwnLibrary() { return gui::ProgramFolder() + "TolkDEnc.dll"; }

TEST(Decryption, IsNeverSearchedForAlongThePath) {
  // A copy left by an earlier run would be the program's own.
  DeleteFileA(OwnLibrary().c_str());
  ASSERT_EQ(GetFileAttributesA(OwnLibrary().c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_NE(GetFileAttributesA((BuildFolder() + "TolkDEnc.dll").c_str()), INVALID_FILE_ATTRIBUTES)
      << "the stand-in must be there to be found";
  ASSERT_TRUE(SetCurrentDirectoryA(BuildFolder().c_str()));
  const char* oldPath = getenv("PATH");
  const std::string path = "PATH=" + BuildFolder() + ";" + (oldPath ? oldPath : "");
  _putenv(path.c_str());

  // Nothing beside the program: no decryption, whatever the path holds.
  EXPECT_EQ(UnscrambleText(SchemeLibrary("From the path")), "");
  EXPECT_EQ(GetModuleHandleA("TolkDEnc.dll"), nullptr) << "no library was loaded";

  // A library beside the program without the entry: no call is made.
  ASSERT_TRUE(CopyFileA((gui::ProgramFolder() + "NoEntry.dll").c_str(), OwnLibrary().c_str(), FALSE));
  EXPECT_EQ(UnscrambleText(SchemeLibrary("No entry")), "");
  EXPECT_NE(GetModuleHandleA(OwnLibrary().c_str()), nullptr) << "the program's own copy was the one loaded";

  // Scheme "A" needs no library at all.
  EXPECT_EQ(UnscrambleText(std::string("\x93\xB0\xB7\xB7\xBA") + "A"), "Hello");
}

}  // namespace
}  // namespace formlib
