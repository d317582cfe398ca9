// The GUI library's names for the conversions of win/text.h.
#pragma once
#include "win/text.h"

namespace gui {

using win::Narrow;
using win::Widen;

}  // namespace gui
