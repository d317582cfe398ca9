// The paper size slots of "Trc3.Lng" and the radio items that offer them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "copier/profile.h"

namespace copier {

struct PaperSizeSlot {
  std::string id;    // "A4"
  std::string name;  // display name, the radio item text
  int32_t widthMm = 0;
  int32_t heightMm = 0;
};

constexpr int kPaperSlotCount = 5;

struct PaperSizes {
  // Slot N of the file is slots[N - 1]; a slot that is not offered keeps
  // zero sizes.
  std::array<PaperSizeSlot, kPaperSlotCount> slots;
  // Radio item index -> slot index (0-based). Empty ids after the first and
  // sizes that are zero or negative are not offered, so items and slots may
  // differ. The first slot is read even with an empty id (its name and size
  // then take their defaults).
  std::vector<int> offered;
  // "DefaultSize" - 1, as the file gives it.
  int32_t defaultSizeIndex = 1;

  // The slot a radio item shows; nullptr outside the offered items.
  const PaperSizeSlot* SlotOfItem(int item) const;
  // The radio item selected at start-up: the item of the default slot, else
  // the nearest offered slot before it, else the first item; -1 when none
  // is offered.
  int DefaultItem() const;
  // Display names of the offered slots, in item order.
  std::vector<std::string> ItemNames() const;
};

// Reads the slots of section Language; a missing file reads as one A4 slot.
PaperSizes LoadPaperSizes(const ProfileReader& file, const std::string& language);

}  // namespace copier
