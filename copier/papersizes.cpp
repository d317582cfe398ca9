/*
 * Loads the paper-size slots from a profile and maps radio items to slots. The offered list holds
 * slot indexes in ascending order, so items keep the file's slot order. The item-based lookups all
 * go through that list.
 */
#include "copier/papersizes.h"

namespace copier {

const PaperSizeSlot* PaperSizes::SlotOfItem(int item) const {
  if (item < 0 || item >= static_cast<int>(offered.size())) return nullptr;
  return &slots[offered[item]];
}

int PaperSizes::DefaultItem() const {
  if (offered.empty()) return -1;
  int chosen = 0;
  for (int item = 0; item < static_cast<int>(offered.size()); ++item) {
    // Since offered is ascending, the last slot at or before the default wins. Example: offered
    // {0, 2, 4} with default index 3 selects item 1, which is slot 2. A default below every
    // offered slot keeps item 0.
    if (offered[item] <= defaultSizeIndex) chosen = item;
  }
  return chosen;
}

std::vector<std::string> PaperSizes::ItemNames() const {
  std::vector<std::string> names;
  for (int slot : offered) names.push_back(slots[slot].name);
  return names;
}

PaperSizes LoadPaperSizes(const ProfileReader& file, const std::string& language) {
  PaperSizes sizes;
  for (int n = 1; n <= kPaperSlotCount; ++n) {
    std::string id = file.ReadString(language, "Size." + std::to_string(n), n == 1 ? "A4" : "");
    // An empty id skips any slot except the first, which is then read with id "" and gets the
    // default name and size.
    if (id.empty() && n != 1) continue;  // the first slot is always offered
    PaperSizeSlot slot;
    slot.id = id;
    slot.name = file.ReadString("Paper Name", id, "A4");
    int32_t width = file.ReadInteger("Paper Size", id + "Width", 210);
    int32_t height = file.ReadInteger("Paper Size", id + "Height", 296);
    // Non-positive sizes drop the slot, including the first, so offered can end up empty.
    if (width <= 0 || height <= 0) continue;
    slot.widthMm = width;
    slot.heightMm = height;
    sizes.slots[n - 1] = slot;
    sizes.offered.push_back(n - 1);
  }
  int32_t defaultSize = file.ReadInteger(language, "DefaultSize", 2);
  // INT32_MIN is kept as it is, because subtracting 1 from it would overflow.
  sizes.defaultSizeIndex = defaultSize == INT32_MIN ? INT32_MIN : defaultSize - 1;
  return sizes;
}

}  // namespace copier
