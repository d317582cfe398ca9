// The size change percent that maps the copy size onto the print size.
#pragma once
#include <cstdint>

namespace copier {

// printW * 100 / copyW when the widths differ, else printH * 100 / copyH when
// the heights differ, else 100; integer division toward zero. A copy size of
// 0 mm (no size offered) gives 100.
int32_t NaturalSizePercent(int32_t copyWidthMm, int32_t copyHeightMm, int32_t printWidthMm,
                           int32_t printHeightMm);

}  // namespace copier
