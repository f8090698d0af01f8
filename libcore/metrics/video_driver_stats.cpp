/*
 * Follows the camera's clients by application name. Each clientsChanged signal leads to
 * onClientsChanged(), which resolves the process identifiers to names once and feeds them to two
 * records: the running actions, which mirror who is connected now, and the list of names, which
 * only grows until generate() reports it and starts it afresh.
 */
#include "libcore/metrics/video_driver_stats.h"

#include "core/core/core.h"
#include "libcore/metrics/action.h"
#include "libcore/metrics/storage_object.h"
#include "libcore/misc/process.h"

#include <json/value.h>

#include <unordered_map>

namespace core::metrics {

namespace {

QString const kAllUsedClients = QStringLiteral("all_used_clients");
QString const kCategory = QStringLiteral("clientApplications");

} // namespace

VideoDriverStats::VideoDriverStats(Core* core) : m_core(core)
{
    m_clients = StorageObject::metricsObject().getValue(kAllUsedClients).toStringList();
    connect(m_core, &Core::clientsChanged, this, &VideoDriverStats::onClientsChanged);
}

VideoDriverStats::~VideoDriverStats()
{
    StorageObject::metricsObject().setValue(kAllUsedClients, m_clients);
    m_actions.clear();
}

void VideoDriverStats::generate(Json::Value& report)
{
    Json::Value list(Json::arrayValue);
    for (QString const& name : m_clients)
        list.append(name.toUtf8().toStdString());
    report["clientApplications"] = list;
    // Clients still connected are carried over, so the next report lists them even if no change is
    // signalled before it.
    m_clients = driverClients();
}

QStringList VideoDriverStats::clientNames(std::vector<int> const& pids,
                                          std::vector<std::pair<std::uint64_t, QString>> const& processes)
{
    // Only the low 32 bits of a listed identifier are the kernel's.
    std::unordered_map<std::int32_t, QString> names;
    // An identifier of 0x1000002A5 is stored as 0x2A5, that is 677. When two entries share their
    // low bits, emplace() keeps the first.
    for (auto const& [pid, name] : processes)
        names.emplace(std::int32_t(std::uint32_t(pid)), name);
    QStringList result;
    for (int const pid : pids) {
        auto const found = names.find(pid);
        result.append(found == names.end() ? QStringLiteral("Unknown process") : found->second);
    }
    return result;
}

QStringList VideoDriverStats::driverClients() const
{
    std::vector<int> const pids = m_core->clients();
    // Without clients the process list is not enumerated at all.
    if (pids.empty())
        return {};
    return clientNames(pids, misc::process::enumerate());
}

// A name present before and after keeps its action, so its time is not split: going from A, B to
// B, C ends A, leaves B running and starts C. A repeated name finds the action made for its first
// occurrence and gets no second one.
void VideoDriverStats::updateActions(QStringList const& names)
{
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        if (names.contains(it.key(), Qt::CaseSensitive))
            ++it;
        else
            it = m_actions.erase(it);
    }
    for (QString const& name : names)
        if (!m_actions.contains(name))
            m_actions.insert(name, QSharedPointer<Action>::create(name, ActionTrackingType::Duration, kCategory));
}

// Keeps the order in which names were first seen and skips those already listed.
void VideoDriverStats::addClient(QString const& name)
{
    if (!m_clients.contains(name))
        m_clients.append(name);
}

void VideoDriverStats::onClientsChanged()
{
    QStringList const names = driverClients();
    updateActions(names);
    for (QString const& name : names)
        addClient(name);
}

} // namespace core::metrics

#include "moc_video_driver_stats.cpp"
