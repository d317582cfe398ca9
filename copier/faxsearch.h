// Which printer of the printer list is the fax.
#pragma once
#include <string>
#include <vector>

namespace copier {

// True when the printer list entry names a fax: it contains "Fax", "FAX",
// "fax", "FAC", "Fac" or "fac" (so "FACTORY" counts too).
bool LooksLikeFaxPrinter(const std::string& entry);

// Index of the last entry that looks like a fax; -1 when none does.
int FindFaxPrinterIndex(const std::vector<std::string>& printers);

}  // namespace copier
