#include "core/facade/service.h"

#include "core/core/core.h"
#include "libcore/misc/check_new_version.h"
#include "libcore/misc/update_checker.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/notification/client.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <map>

namespace core::facade {

namespace {

AccountStatus toFacade(core::network::web::api::Client::Status status)
{
    switch (status) {
    case core::network::web::api::Client::Authorized:
        return AccountStatus::SignedIn;
    case core::network::web::api::Client::Authorizing:
        return AccountStatus::SigningIn;
    case core::network::web::api::Client::Unauthorized:
        break;
    }
    return AccountStatus::SignedOut;
}

VersionCheck toFacade(core::misc::VersionCheckOutcome const& outcome)
{
    VersionCheck check;
    check.version = outcome.version;
    switch (outcome.result) {
    case core::misc::VersionCheckOutcome::Result::Newer:
        check.result = VersionCheck::Result::Newer;
        break;
    case core::misc::VersionCheckOutcome::Result::UpToDate:
        check.result = VersionCheck::Result::UpToDate;
        break;
    case core::misc::VersionCheckOutcome::Result::Failed:
        check.result = VersionCheck::Result::Failed;
        break;
    }
    return check;
}

} // namespace

class Service::Impl
{
public:
    explicit Impl(core::Core& root) : root(root) {}

    struct Check
    {
        std::unique_ptr<QFutureWatcher<core::misc::VersionCheckOutcome>> watcher;
        std::shared_ptr<std::atomic<bool>> canceled;
    };

    core::Core& root;
    int nextTicket = 1;
    std::map<int, Check> checks;
};

Service::Service(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(root))
{
    qRegisterMetaType<AccountStatus>();
    qRegisterMetaType<VersionCheck>();
    // The clients and the daily check live on the interface thread: their reports arrive in the same turn, as the
    // engine gives them; from any other thread they would come queued.
    if (auto* const client = root.webClient())
        connect(client, &core::network::web::api::Client::statusChanged, this,
                [this] { emit accountStatusChanged(accountStatus()); });
    if (auto* const notifications = root.notificationClient())
        connect(notifications, &core::network::web::notification::Client::htmlNotification, this,
                &Service::htmlNotification);
    if (auto* const checker = root.updateChecker())
        connect(checker, &core::misc::UpdateChecker::newVersionAvailable, this, &Service::newVersionAvailable);
}

Service::~Service()
{
    // Running checks may go on for up to about a second; their outcome is dropped with the watchers.
    for (auto& [ticket, check] : d->checks) {
        check.canceled->store(true);
        check.watcher->disconnect(this);
    }
}

AccountStatus Service::accountStatus() const
{
    auto* const client = d->root.webClient();
    return client ? toFacade(client->status()) : AccountStatus::SignedOut;
}

int Service::checkForNewVersion()
{
    int const ticket = d->nextTicket++;
    Impl::Check& check = d->checks[ticket];
    check.canceled = std::make_shared<std::atomic<bool>>(false);
    check.watcher = std::make_unique<QFutureWatcher<core::misc::VersionCheckOutcome>>();
    auto* const watcher = check.watcher.get();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, ticket] {
        auto const found = d->checks.find(ticket);
        if (found == d->checks.end())
            return;
        VersionCheck const outcome = toFacade(found->second.watcher->result());
        // The watcher is this call's sender: it goes in a later turn.
        found->second.watcher.release()->deleteLater();
        d->checks.erase(found);
        emit versionChecked(ticket, outcome);
    });
    // The host is a setting, read here on the interface thread; the request runs on a worker of the global pool.
    QString const host = d->root.settings() ? d->root.settings()->general()->updateHost() : QString();
    watcher->setFuture(QtConcurrent::run([host, canceled = std::shared_ptr<std::atomic<bool> const>(check.canceled)] {
        return core::misc::checkNewVersionOutcome(host, canceled);
    }));
    return ticket;
}

void Service::cancelVersionCheck(int ticket)
{
    auto const found = d->checks.find(ticket);
    if (found == d->checks.end())
        return;
    found->second.canceled->store(true);
    found->second.watcher->disconnect(this);
    // The running task keeps its own share of the flag; the watcher lets go of it.
    d->checks.erase(found);
}

} // namespace core::facade

#include "moc_service.cpp"
