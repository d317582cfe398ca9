/*
 * Finds the fax in the printer list by matching text fragments against each entry.
 */
#include "copier/faxsearch.h"

namespace copier {

bool LooksLikeFaxPrinter(const std::string& entry) {
  for (const char* word : {"Fax", "FAX", "fax", "FAC", "Fac", "fac"}) {
    if (entry.find(word) != std::string::npos) return true;
  }
  return false;
}

int FindFaxPrinterIndex(const std::vector<std::string>& printers) {
  int found = -1;
  for (int i = 0; i < static_cast<int>(printers.size()); ++i) {
    // The loop does not stop at the first match, so a later matching entry replaces an earlier
    // one.
    if (LooksLikeFaxPrinter(printers[i])) found = i;
  }
  return found;
}

}  // namespace copier
