/*
 * Starts the suite's binding; shutdown empties the undo ring, then ends it.
 */
#include "image/unit.h"

#include "image/imagelib.h"
#include "image/undo.h"

namespace image {

void UnitStartup() { StartBinding(); }

void UnitShutdown() {
  ClearUndoRing();
  EndBinding();
}

}  // namespace image
