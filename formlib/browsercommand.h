// Opening a web address with the browser registered for http: which URLs
// are opened and how the browser's command line is put together.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace formlib {

// An absolute http:// or https:// address (scheme in any case) with a host,
// and no blank, quote or control character anywhere.
bool IsWebUrl(std::string_view url);

// The address to open for Url: an http:// or https:// address as it
// stands, a bare web address without a scheme ("www.example.com/news",
// "host:8080") with "http://" put in front; nothing for any other scheme
// ("file:", "mailto:", "C:\...") or for what IsWebUrl then refuses.
std::optional<std::string> WebUrlFor(std::string_view url);

struct ShellCommand {
  std::string file;        // the program, or the URL itself when no browser is registered
  std::string parameters;  // the browser's own arguments and the URL as one argument
};

// The command that opens Url with the registered browser command text
// (for example "\"C:\\Program Files\\Browser\\browser.exe\" -nohome" or
// "winebrowser \"%1\""). The URL is always one quoted argument: it replaces a
// "%1" placeholder (quoted or not) or is appended. An empty command opens the
// URL itself through the shell. Nothing for a URL that WebUrlFor refuses.
std::optional<ShellCommand> BrowserCommand(std::string_view commandText, std::string_view url);

}  // namespace formlib
