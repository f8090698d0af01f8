#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The nearest-rank percentile, p from 0 (the least) to 1 (the most); 0 for no values.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size() - 1) + 0.5))];
}

} // namespace bench
