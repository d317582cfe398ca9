// Opens a web address in the browser registered for http.
#pragma once
#include <string>

namespace formlib {

// Runs the registered browser command ("Default" value of
// HKCR\http\shell\open\command) with Url as one argument, or opens the bare
// URL through the shell when that value is absent. A bare web address
// (www.example.com) opens as http://www.example.com. Does nothing when the
// key is missing or Url has any scheme but http and https (see WebUrlFor).
void OpenUrlInBrowser(const std::string& url);

}  // namespace formlib
