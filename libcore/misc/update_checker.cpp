#include "libcore/misc/update_checker.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/check_new_version.h"
#include "libcore/misc/update_checker_log.h"
#include "libcore/misc/update_checker_p.h"
#include "libcore/misc/version.h"
#include "libcore/settings/general.h"

#include <QTextStream>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <limits>
#include <stdexcept>

namespace core::misc {

namespace {

// QTimer counts in int milliseconds.
constexpr std::chrono::milliseconds kLongestDelay{std::numeric_limits<int>::max()};

void checkDelay(std::chrono::milliseconds delay, char const* which)
{
    if (delay.count() < 0 || delay > kLongestDelay) {
        throw std::invalid_argument(std::string("The ") + which + " delay of the update checker is out of range");
    }
}

// An unset host is the normal state of the program, not a fault.
void logNoUpdateHost()
{
    P7::LogWrapper(P7::Info, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
        << "No update host is set: updates are not checked";
}

} // namespace

UpdateCheckerImpl::UpdateCheckerImpl(UpdateChecker* owner, core::settings::General* settings,
                                     UpdateCheckDelays checkDelays)
    : checker(owner), general(settings), delays(checkDelays)
{
    chainTimer.setSingleShot(true);
    connect(&chainTimer, &QTimer::timeout, this, &UpdateCheckerImpl::onTimer);
    connect(&watcher, &QFutureWatcher<QString>::finished, this, &UpdateCheckerImpl::onLastVersion);
}

bool UpdateCheckerImpl::areUpdateNotificationsWanted() const
{
    if (!general->isNotificationAboutNewVersionEnabled()) {
        return false;
    }
    auto const ui = core::feature::manager()->uiFeatureManager();
    core::feature::IHiddenFeatures const* hidden = ui ? ui->hiddenFeatures() : nullptr;
    return !(hidden && hidden->hideUpdateNotificationOption());
}

void UpdateCheckerImpl::startCheckerIfNeaded()
{
    // One chain is enough: once it is armed it runs until the update host is cleared, so turning the setting on
    // again must not start another one beside it.
    if (chainTimer.isActive() || watcher.isRunning()) {
        return;
    }
    try {
        if (general->updateHost().trimmed().isEmpty()) {
            logNoUpdateHost();
            return;
        }
        if (areUpdateNotificationsWanted()) {
            chainTimer.setTimerType(Qt::PreciseTimer);
            chainTimer.start(static_cast<int>(delays.first.count()));
        }
    } catch (std::exception const& e) {
        P7::LogWrapper(P7::Error, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
            << "Cannot schedule the update check: " << e.what();
    }
}

void UpdateCheckerImpl::onTimer()
{
    // Read here, on the settings' thread; the check on the pool gets its own copy.
    QString const host = general->updateHost();
    if (host.trimmed().isEmpty()) {
        // The host was cleared while the chain waited: the chain ends, and setting a host starts a new one.
        logNoUpdateHost();
        return;
    }
    // The watcher follows only the newest check; a result still on its way from an older one is not reported.
    watcher.setFuture(QtConcurrent::run([host] { return checkNewVersion(host); }));
    chainTimer.setTimerType(Qt::CoarseTimer);
    chainTimer.start(static_cast<int>(delays.repeat.count()));
}

void UpdateCheckerImpl::onLastVersion()
{
    try {
        if (!areUpdateNotificationsWanted()) {
            return;
        }
        QString const version = watcher.future().resultCount() > 0 ? watcher.result() : QString();
        if (version.isEmpty()) {
            return;
        }
        if (isValidVersion(version)) {
            emit checker->newVersionAvailable(version);
        } else {
            P7::LogWrapper(P7::Debug, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
                << "Received invalid Vezmora version: " << version;
        }
    } catch (std::exception const& e) {
        P7::LogWrapper(P7::Error, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
            << "Cannot report the update check: " << e.what();
    } catch (...) {
        P7::LogWrapper(P7::Error, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
            << "Cannot report the update check";
    }
}

UpdateChecker::UpdateChecker(core::settings::General* general, UpdateCheckDelays delays)
{
    if (!general) {
        throw std::invalid_argument("The update checker needs the general settings");
    }
    checkDelay(delays.first, "first");
    checkDelay(delays.repeat, "repeat");
    d = std::make_unique<UpdateCheckerImpl>(this, general, delays);
    d->startCheckerIfNeaded();
    connect(general, &core::settings::General::notificationAboutNewVersionEnabledChanged, d.get(),
            &UpdateCheckerImpl::startCheckerIfNeaded);
    connect(general, &core::settings::General::updateHostChanged, d.get(), &UpdateCheckerImpl::startCheckerIfNeaded);
}

UpdateChecker::~UpdateChecker() = default;

} // namespace core::misc

#include "moc_update_checker.cpp"
#include "moc_update_checker_p.cpp"
