#pragma once

// The millisecond reading of a running clock, as the benches report their figures.

#include <QElapsedTimer>

namespace bench {

inline double msSince(QElapsedTimer const& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace bench
