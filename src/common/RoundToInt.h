#pragma once

// Nearest integer with halves rounded upward (floor(x + 0.5)): 2.5 gives 3,
// -2.5 gives -2. NaN gives 0; values beyond the int range give the nearest
// representable int.
int roundToInt(float x);
