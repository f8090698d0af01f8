#pragma once

#include "libcore/metrics/stats.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace core {
class Core;
}

namespace core::metrics {

class Action;

// The applications that have used the virtual camera: "clientApplications" lists every one seen since the last
// report, in the order first seen, and a "clientApplications" duration action runs per application name while it
// has the camera open. The list seen survives restarts in the metrics store ("all_used_clients"). UI thread.
class VideoDriverStats : public Stats
{
    Q_OBJECT

public:
    // The root must outlive this collector.
    explicit VideoDriverStats(Core* core);
    // Stores the list seen, then ends the running actions, which records their durations.
    ~VideoDriverStats() override;

    bool isEnabled() const override { return true; }
    // The list seen; afterwards the list starts again from the clients connected now.
    void generate(Json::Value& report) override;

    // The names of the current clients, in the root's order; names may repeat.
    QStringList driverClients() const;
    // Ends the actions of names no longer among these and starts one for each new name.
    void updateActions(QStringList const& names);
    void addClient(QString const& name);

    // The name of each process identifier in the process list, "Unknown process" for one not in it.
    static QStringList clientNames(std::vector<int> const& pids,
                                   std::vector<std::pair<std::uint64_t, QString>> const& processes);

public slots:
    void onClientsChanged();

private:
    QMap<QString, QSharedPointer<Action>> m_actions;
    QStringList m_clients;
    Core* m_core;
};

} // namespace core::metrics
