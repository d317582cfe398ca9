// The start-up news check: may open the news banner along the top of the
// screen when news is switched on for the language.
#pragma once
#include <string>

namespace formlib {

// Called by the welcome splash. Shows nothing yet: the news banner and its
// news file come with the Internet services.
void CheckInternetMessage(const std::string& language, const std::string& product, const std::string& version);

}  // namespace formlib
