#pragma once

#include "libcore/metrics/stats.h"

namespace core::metrics {

// The displays: their number and the primary one's size, read once when made, and the primary one's logical and
// physical dots per inch, read for every report. Without a screen every figure is 0. UI thread.
class MonitorStats : public Stats
{
    Q_OBJECT

public:
    MonitorStats();

    bool isEnabled() const override { return true; }
    void generate(Json::Value& report) override;

private:
    int m_screenCount = 0;
    int m_primaryWidth = 0;
    int m_primaryHeight = 0;
};

} // namespace core::metrics
