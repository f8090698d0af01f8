#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace core::settings {
class General;
}

namespace core::misc {

class UpdateCheckerImpl;

// How long the checker waits before its first check and between two checks.
struct UpdateCheckDelays
{
    std::chrono::milliseconds first{1000};
    std::chrono::milliseconds repeat{86400000};
};

// Asks the update service once a day whether a newer version exists. The service is the general setting
// "update_host"; while it is empty nothing is asked of anybody. Lives on the UI thread, without a parent.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // The settings group must outlive the checker. When an update host is set, the first check follows the first
    // delay when update notifications are wanted, or that long after they are turned on or a host is set; from
    // then on one check follows another after the repeat delay, whatever the notification setting says, and only
    // their results are held back while notifications are off. A check that finds the host cleared makes no
    // request and ends the chain. Throws std::invalid_argument without a settings group or with a delay outside
    // 0 ms to 24 days.
    explicit UpdateChecker(core::settings::General* general, UpdateCheckDelays delays = {});
    ~UpdateChecker() override;

signals:
    // The version text as the service wrote it.
    void newVersionAvailable(QString const& version);

private:
    std::unique_ptr<UpdateCheckerImpl> d;
};

} // namespace core::misc
