// Which URLs the URL opener opens, and the command line it builds for the
// registered browser.
#include <gtest/gtest.h>

#include "formlib/browsercommand.h"

namespace formlib {
namespace {

TEST(IsWebUrl, OnlyHttpAndHttpsWithAHost) {
  struct Case { const char* url; bool ok; };
  // The scheme is matched regardless of case, but a host is required. Spaces, quotes or tabs
  // anywhere refuse the URL.
  const Case cases[] = {
      {"http://www.orvanell.example/", true},
      {"https://www.orvanell.example/news?id=3&lang=eng", true},
      {"HTTP://WWW.ORVANELL.EXAMPLE", true},
      {"http://", false},
      {"http:///path", false},
      {"file:///C:/windows/system32/cmd.exe", false},
      {"C:\\windows\\system32\\calc.exe", false},
      {"javascript:alert(1)", false},
      {"ftp://ftp.orvanell.example/", false},
      {"www.orvanell.example", false},
      {"http://host/a b", false},
      {"http://host/\" -evil", false},
      {"http://host/\tx", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebUrl(c.url), c.ok) << c.url;
}

// Bare web addresses get "http://"; every scheme but http and https, with
// or without "//", stays refused.
TEST(WebUrlFor, AddsHttpToABareAddressOnly) {
  struct Case { const char* url; const char* opened; };
  // Anything like "word:" before a path is refused as a scheme, including drive letters. A colon
  // after a dotted host, as in "orvanell.example:8080", is taken as a port.
  const Case cases[] = {
      {"http://www.orvanell.example/", "http://www.orvanell.example/"},
      {"HTTPS://www.orvanell.example", "HTTPS://www.orvanell.example"},
      {"www.orvanell.example", "http://www.orvanell.example"},
      {"www.orvanell.example/news?id=3", "http://www.orvanell.example/news?id=3"},
      {"orvanell.example:8080/a", "http://orvanell.example:8080/a"},
      {"localhost", "http://localhost"},
      {"mailto:news@orvanell.example", nullptr},
      {"javascript:alert(1)", nullptr},
      {"file:///C:/windows/win.ini", nullptr},
      {"ftp:ftp.orvanell.example", nullptr},
      {"C:\\windows\\notepad.exe", nullptr},
      {"C:/windows/notepad.exe", nullptr},
      {"\\\\server\\share", nullptr},
      {"//www.orvanell.example/", nullptr},
      {"-x.example", nullptr},
      {"user@www.orvanell.example", nullptr},
      {"www.orvanell.example/a b", nullptr},
      {"www.orvanell.example/\" & calc", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> opened = WebUrlFor(c.url);
    EXPECT_EQ(opened.has_value(), c.opened != nullptr) << c.url;
    if (opened && c.opened) {
      EXPECT_EQ(*opened, c.opened) << c.url;
    }
  }
  // A bare address is first made a web URL and then put in place of %1 inside quotes.
  auto command = BrowserCommand("browser.exe -new %1", "www.orvanell.example");
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->parameters, "-new \"http://www.orvanell.example\"");
}

TEST(BrowserCommand, PassesTheUrlAsOneQuotedArgument) {
  struct Case { const char* command; const char* file; const char* parameters; };
  const char* url = "http://www.orvanell.example/a?b=1";
  // An empty or blank command makes the URL itself the file, with no parameters. Without %1 the
  // quoted URL is appended. An already quoted "%1" is not quoted twice. An unterminated quote
  // takes the rest of the command as the file.
  const Case cases[] = {
      {"", url, ""},
      {"   ", url, ""},
      {"\"C:\\Program Files\\Browser\\browser.exe\"", "C:\\Program Files\\Browser\\browser.exe",
       "\"http://www.orvanell.example/a?b=1\""},
      {"\"C:\\Program Files\\Browser\\browser.exe\" -nohome",
       "C:\\Program Files\\Browser\\browser.exe", "-nohome \"http://www.orvanell.example/a?b=1\""},
      {"winebrowser \"%1\"", "winebrowser", "\"http://www.orvanell.example/a?b=1\""},
      {"browser.exe -new %1 -x", "browser.exe", "-new \"http://www.orvanell.example/a?b=1\" -x"},
      {"C:\\browser.exe", "C:\\browser.exe", "\"http://www.orvanell.example/a?b=1\""},
      {"\"C:\\unterminated\\browser.exe", "C:\\unterminated\\browser.exe",
       "\"http://www.orvanell.example/a?b=1\""},
  };
  for (const Case& c : cases) {
    auto command = BrowserCommand(c.command, url);
    ASSERT_TRUE(command.has_value()) << c.command;
    EXPECT_EQ(command->file, c.file) << c.command;
    EXPECT_EQ(command->parameters, c.parameters) << c.command;
  }
}

TEST(BrowserCommand, LongUrlsArePassedWhole) {
  std::string url = "https://www.orvanell.example/" + std::string(5000, 'x');
  // A 5000-character path is passed without truncation.
  auto command = BrowserCommand("browser.exe", url);
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->parameters, "\"" + url + "\"");
}

TEST(BrowserCommand, RefusesWhatIsNoWebUrl) {
  // A URL refused by the web check gives no command at all, whatever the browser command.
  for (const char* url : {"file:///etc/passwd", "cmd.exe /c del *", "http://x/\" & calc"}) {
    EXPECT_FALSE(BrowserCommand("browser.exe", url).has_value()) << url;
  }
}

}  // namespace
}  // namespace formlib
