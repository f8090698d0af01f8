/*
 * Takes the screen count and the primary screen's size once in the constructor and keeps them for
 * later reports, while generate() asks for the dots per inch again each time. With no primary
 * screen the size and the densities come out as 0, so the report has the same members either way.
 */
#include "libcore/metrics/monitor_stats.h"

#include <json/value.h>

#include <QGuiApplication>
#include <QScreen>

namespace core::metrics {

MonitorStats::MonitorStats()
{
    m_screenCount = QGuiApplication::screens().size();
    if (QScreen* const primary = QGuiApplication::primaryScreen()) {
        // geometry() is in device-independent pixels: a panel of 2880 by 1800 at a device pixel
        // ratio of 2 gives 1440 and 900.
        m_primaryWidth = primary->geometry().width();
        m_primaryHeight = primary->geometry().height();
    }
}

void MonitorStats::generate(Json::Value& report)
{
    report["monitorCount"] = m_screenCount;
    Json::Value size(Json::arrayValue);
    size.append(m_primaryWidth);
    size.append(m_primaryHeight);
    report["primaryMonitorSize"] = size;

    // Fetched anew instead of kept from the constructor, because Qt deletes a QScreen when its
    // display goes away.
    QScreen* const primary = QGuiApplication::primaryScreen();
    Json::Value logical(Json::objectValue);
    logical["x"] = primary ? primary->logicalDotsPerInchX() : 0.0;
    logical["y"] = primary ? primary->logicalDotsPerInchY() : 0.0;
    Json::Value physical(Json::objectValue);
    physical["x"] = primary ? primary->physicalDotsPerInchX() : 0.0;
    physical["y"] = primary ? primary->physicalDotsPerInchY() : 0.0;
    // Indexing a missing member creates it, so the nested objects need no setup.
    report["primaryMonitor"]["dpi"]["logical"] = logical;
    report["primaryMonitor"]["dpi"]["physical"] = physical;
}

} // namespace core::metrics

#include "moc_monitor_stats.cpp"
