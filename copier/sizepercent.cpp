/*
 * Works out the size change percent from the copy and print paper sizes in millimetres.
 */
#include "copier/sizepercent.h"

namespace copier {

namespace {
// The product is formed in 64 bits, so part * 100 cannot overflow; a zero whole gives 100.
int32_t Percent(int32_t part, int32_t whole) {
  if (whole == 0) return 100;
  int64_t percent = int64_t{part} * 100 / whole;
  if (percent > INT32_MAX) return INT32_MAX;
  if (percent < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(percent);
}
}  // namespace

int32_t NaturalSizePercent(int32_t copyWidthMm, int32_t copyHeightMm, int32_t printWidthMm,
                           int32_t printHeightMm) {
  // A copy width of 210 onto a print width of 297 gives 29700 / 210 = 141.
  if (copyWidthMm != printWidthMm) {
    return Percent(printWidthMm, copyWidthMm);
  }
  if (copyHeightMm != printHeightMm) {
    return Percent(printHeightMm, copyHeightMm);
  }
  return 100;
}

}  // namespace copier
