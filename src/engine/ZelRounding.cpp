#include "ZelRounding.h"

#include <climits>
#include <cmath>

namespace ZelCore {

int roundToInt(float value)
{
    // Worked in double: x + 0.5 in float can round up across an integer
    // (0.49999997f + 0.5f is 1.0f).
    const double x = value;
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (x >= 0.0)
        return static_cast<int>(x + 0.5);
    // b is a whole number below x, so x - b + 0.5 is positive and truncation
    // rounds it down.
    const double b = std::trunc(x - 1.0);
    return static_cast<int>(b + std::trunc(x - b + 0.5));
}

} // namespace ZelCore
