// The picture history: the last four pictures pushed before a change of
// picture, newest first. Nothing in the program reads them back yet.
#pragma once
#include "image/bitmap.h"

namespace image {

void PushUndo(const Bitmap& bitmap);
// The same for a bitmap about to be replaced: its handles move into the
// ring (no copy) and it is left empty, silently.
void PushUndoTaking(Bitmap& bitmap);
// 0 newest .. 3 oldest; nullptr before anything was pushed there.
const Bitmap* UndoBitmap(int index);
bool UndoAvailable();
void ClearUndoRing();

}  // namespace image
