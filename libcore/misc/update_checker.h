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

// Asks the update service once a day whether a newer version exists. Lives on the UI thread, without a parent.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // The settings group must outlive the checker. The first check follows the first delay when update
    // notifications are wanted, or that long after they are turned on; from then on one check follows another
    // after the repeat delay for the life of the checker, whatever the setting says, and only their results are
    // held back while notifications are off. Throws std::invalid_argument without a settings group or with a
    // delay outside 0 ms to 24 days.
    explicit UpdateChecker(core::settings::General* general, UpdateCheckDelays delays = {});
    ~UpdateChecker() override;

signals:
    // The version text as the service wrote it.
    void newVersionAvailable(QString const& version);

private:
    std::unique_ptr<UpdateCheckerImpl> d;
};

} // namespace core::misc
