#include "formlib/news.h"

namespace formlib {

void CheckInternetMessage(const std::string&, const std::string&, const std::string&) {}

}  // namespace formlib
