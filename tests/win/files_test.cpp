// Files by name: a UTF-8 name reaches a file whose name is not ASCII, and
// ANSI text that is not UTF-8 is still read in the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "win/files.h"
#include "win/text.h"

namespace {

// A folder of its own in the temporary folder, with a non-ASCII name, and
// one file in it; both go with the fixture.
class NonAsciiFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    folder_ = std::wstring(temp) + L"Trevalex-win-\u00e9\u0416-" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    file_ = folder_ + L"\\Kopie-caf\u00e9-\u65e5\u672c.txt";
    HANDLE h = ::CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ::CloseHandle(h);
  }
  void TearDown() override {
    ::DeleteFileW(file_.c_str());
    ::RemoveDirectoryW(folder_.c_str());
  }
  std::wstring folder_, file_;
};

TEST_F(NonAsciiFolder, FileExistsAnswersForAUtf8NameAndOnlyForFiles) {
  const struct {
    std::string path;
    bool exists;
    const char* what;
  } cases[] = {
      {win::Narrow(file_), true, "the file by its UTF-8 name"},
      {win::Narrow(folder_), false, "a folder is not a file"},
      {win::Narrow(folder_) + "\\Kopie-cafe.txt", false, "a name that differs in an accent"},
      {win::Narrow(folder_) + "\\missing.txt", false, "a missing file"},
      {"", false, "no name"},
  };
  for (const auto& c : cases) EXPECT_EQ(win::FileExists(c.path), c.exists) << c.what;
}

TEST(FileExists, ReadsAnsiTextThatIsNotUtf8InTheAnsiCodePage) {
  wchar_t temp[MAX_PATH];
  ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring file =
      std::wstring(temp) + L"Trevalex-win-caf\u00e9-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  BOOL lossy = FALSE;
  const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, file.c_str(), -1, nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy || ::GetACP() == CP_UTF8) GTEST_SKIP() << "the ANSI code page " << ::GetACP() << " cannot spell it";
  std::string ansi(size_t(n - 1), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, file.c_str(), -1, ansi.data(), n, nullptr, nullptr);
  ASSERT_NE(ansi, win::Narrow(file)) << "the ANSI spelling is not already UTF-8";

  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::CloseHandle(h);
  EXPECT_TRUE(win::FileExists(ansi));
  EXPECT_TRUE(win::FileExists(win::Narrow(file)));
  ::DeleteFileW(file.c_str());
}

}  // namespace
