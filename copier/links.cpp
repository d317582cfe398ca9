/*
 * Supplies the branding link and opens links. A function-local opener, set by tests, receives the
 * URLs instead of the browser while it is non-empty.
 */
#include "copier/links.h"

#include <utility>

#include "copier/datafolder.h"
#include "formlib/browser.h"
#include "formlib/maker.h"
#include "gui/inifile.h"

namespace copier {

namespace {
std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}
}  // namespace

std::string BrandingLink() {
  const std::string brandIni = std::string("Tr") + "3" + "Brand.Ini";
  // If the branding file or the key is missing, the maker's web address is returned.
  return gui::IniFile(DataFolder() + brandIni).ReadString("Execute", "Directory", formlib::kMakerWebAddress);
}

void OpenLink(const std::string& url) {
  if (Opener()) {
    Opener()(url);
  } else {
    formlib::OpenUrlInBrowser(url);
  }
}

void SetLinkOpenerForTesting(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }

}  // namespace copier
