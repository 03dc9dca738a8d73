#include "RoundToInt.h"

#include <climits>
#include <cmath>

int roundToInt(float x)
{
    if (std::isnan(x))
        return 0;
    // Computed in double, so that x + 0.5 is exact for every float of the
    // int range (0.49999997f stays below 1).
    const double v = x;
    if (v + 0.5 >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v - 1.0 <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (v >= 0.0)
        return static_cast<int>(v + 0.5);
    const int b = static_cast<int>(v - 1.0);
    return b + static_cast<int>(v - b + 0.5);
}
