/*
 * Reads the system version once at construction and writes that same text, as UTF-8, into each
 * report.
 */
#include "libcore/metrics/os_stats.h"

#include "libcore/misc/machine_info.h"

#include <json/value.h>

namespace core::metrics {

OsStats::OsStats() : m_osVersion(misc::osVersion()) {}

void OsStats::generate(Json::Value& report)
{
    report["osVersion"] = m_osVersion.toUtf8().toStdString();
}

} // namespace core::metrics

#include "moc_os_stats.cpp"
#include "moc_stats.cpp"
