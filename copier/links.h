// The web links of the copier: the branding link behind the main form's logo
// and the maker's address behind the About box's logo.
#pragma once
#include <functional>
#include <string>

namespace copier {

// [Execute] "Directory" of "Tr3Brand.Ini" beside the program, or the maker's
// web address when the file or the key is missing.
std::string BrandingLink();

// Opens Url in the browser registered for http (nothing happens when none is).
void OpenLink(const std::string& url);

// Tests: receive the links OpenLink would open; an empty function goes back
// to the browser.
void SetLinkOpenerForTesting(std::function<void(const std::string&)> opener);

}  // namespace copier
