// Opens a web address in the browser registered for http.
#pragma once
#include <string>

namespace formlib {

// Runs the registered browser command ("Default" value of
// HKCR\http\shell\open\command) with Url as one argument, or opens the bare
// URL through the shell when that value is absent. Does nothing when the
// key is missing or Url is not an http:// or https:// address.
void OpenUrlInBrowser(const std::string& url);

}  // namespace formlib
