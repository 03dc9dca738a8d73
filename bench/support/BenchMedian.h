// The median of a set of timings: the figure the benchmarks that compare
// against a reference report, steady on a busy machine.
#pragma once

#include <algorithm>
#include <vector>

namespace zelbench {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace zelbench
