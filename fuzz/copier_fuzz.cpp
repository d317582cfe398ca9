// Fuzz target for the texts the copier and the shared form library take
// from files and the registry: the browser command with a URL, profile
// integers, paper size files and capability reports.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "copier/capsreport.h"
#include "copier/papersizes.h"
#include "formlib/browsercommand.h"
#include "tests/copier/fakeprofile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t split = text.find('\n');
  std::string command = text.substr(0, split);
  std::string url = split == std::string::npos ? std::string() : text.substr(split + 1);
  if (auto shell = formlib::BrowserCommand(command, url)) {
    // What goes to the browser is the address WebUrlFor makes of it, whole
    // and as one quoted argument.
    const std::optional<std::string> web = formlib::WebUrlFor(url);
    if (!web || !formlib::IsWebUrl(*web)) __builtin_trap();
    if (shell->parameters.find("\"" + *web + "\"") == std::string::npos && !shell->parameters.empty()) __builtin_trap();
  }
  copier::ParseDecimal(text);
  copier::testing::FakeProfile profile(text);
  copier::PaperSizes sizes = copier::LoadPaperSizes(profile, "eng");
  for (size_t item = 0; item < sizes.offered.size(); ++item) {
    const copier::PaperSizeSlot* slot = sizes.SlotOfItem(static_cast<int>(item));
    if (!slot || slot->widthMm <= 0 || slot->heightMm <= 0) __builtin_trap();
  }
  (void)sizes.DefaultItem();
  copier::ScannerCaps caps = copier::ReadScannerCaps(&profile);
  if (caps.contrastRangeKnown && (caps.contrastStep <= 0 || caps.contrastSteps < 1)) __builtin_trap();
  return 0;
}
