/*
 * Keeps the last four pushed bitmaps in a function-local ring, newest in slot 0. Each push moves
 * the others down one place and reuses the bitmap object that dropped out of slot 3, so at most
 * four are held. PushUndo copies its bitmap, PushUndoTaking takes over its handles, and
 * ClearUndoRing frees every slot.
 */
#include "image/undo.h"

#include <array>
#include <memory>

namespace image {
namespace {

struct UndoRing {
  std::array<std::unique_ptr<Bitmap>, 4> slots;
  // Set by any push, cleared only by ClearUndoRing.
  bool available = false;
};

UndoRing& Ring() {
  static UndoRing ring;
  return ring;
}

}  // namespace

void PushUndo(const Bitmap& bitmap) {
  UndoRing& r = Ring();
  // The oldest drops out; the others move one place down, no copying.
  std::unique_ptr<Bitmap> oldest = std::move(r.slots[3]);
  for (int i = 3; i > 0; --i) r.slots[i] = std::move(r.slots[i - 1]);
  if (!oldest) oldest = std::make_unique<Bitmap>();
  oldest->Assign(bitmap);
  r.slots[0] = std::move(oldest);
  r.available = true;
}

void PushUndoTaking(Bitmap& bitmap) {
  UndoRing& r = Ring();
  std::unique_ptr<Bitmap> oldest = std::move(r.slots[3]);
  for (int i = 3; i > 0; --i) r.slots[i] = std::move(r.slots[i - 1]);
  if (!oldest) oldest = std::make_unique<Bitmap>();
  oldest->Clear();
  oldest->TakeFrom(bitmap);
  r.slots[0] = std::move(oldest);
  r.available = true;
}

const Bitmap* UndoBitmap(int index) {
  if (index < 0 || index > 3) return nullptr;
  return Ring().slots[size_t(index)].get();
}

bool UndoAvailable() { return Ring().available; }

void ClearUndoRing() {
  for (auto& s : Ring().slots) s.reset();
  Ring().available = false;
}

}  // namespace image
