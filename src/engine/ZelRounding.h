// Rounding of colour components and sizes to whole numbers.
#pragma once

namespace ZelCore {

// The nearest integer, halves rounded upward (2.5 -> 3, -2.5 -> -2).
// Values beyond the int range give the nearest end of the range; NaN gives 0.
int roundToInt(float x);

} // namespace ZelCore
