#pragma once

#include "libcore/metrics/stats.h"

#include <QString>

namespace core::metrics {

// "osVersion": the operating system as the machine information names it, read once.
class OsStats : public Stats
{
    Q_OBJECT

public:
    OsStats();

    bool isEnabled() const override { return true; }
    void generate(Json::Value& report) override;

private:
    QString m_osVersion;
};

} // namespace core::metrics
