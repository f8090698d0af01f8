/*
 * Puts the account, update check, push notification and phone pairing work of the engine behind
 * one QObject. The constructor forwards the engine objects' signals; the queries read the engine's
 * current state, with a fixed fallback when the object asked is null. Requests to the web service
 * build a command, hand it to pushWebCommand with a callback, and answer later through a signal,
 * the returned bool or ticket telling whether one was sent. Version checks take another path: they
 * run on a worker thread and are tracked by ticket in the private state, from which finishing,
 * cancelling and destruction remove them. Small converters keep the engine's enums and records out
 * of what the signals carry, except in the logIn family, which passes the command's own error
 * code.
 */
#include "core/facade/service.h"

#include "core/core/core.h"
#include "core/facade/web_command_p.h"
#include "libcore/auto_login/storage.h"
#include "libcore/misc/check_new_version.h"
#include "libcore/misc/update_checker.h"
#include "libcore/misc/web_api_roots.h"
#include "libcore/network/invite_token_listener.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/get_devices_command.h"
#include "libcore/network/web/api/get_profile_url_command.h"
#include "libcore/network/web/api/get_social_network_tokens_command.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/api/logout_command.h"
#include "libcore/network/web/api/sign_up_command.h"
#include "libcore/network/web/api/social_network_login_command.h"
#include "libcore/network/web/notification/client.h"
#include "libcore/settings/general.h"
#include "libcore/settings/mobile_connect.h"
#include "libcore/settings/settings.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <map>

namespace core::facade {

namespace {

// Unauthorized and a value outside the enum both leave the switch and count as signed out, so an
// unexpected status does not pass for a session.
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

// The version is copied whatever the result, so a receiver must look at the result before it uses
// the text. The switch has no default: an outcome not listed would leave the result that
// VersionCheck starts with.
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

namespace web = core::network::web::api;

// Three codes keep a meaning of their own; the rest fold into Refused. An error code added to the
// web API therefore shows up as Refused until it gets a case here.
AccountError accountErrorOf(web::BaseCommand const& command)
{
    switch (command.error()) {
    case web::Success:
        return AccountError::None;
    case web::NetworkError:
        return AccountError::NoAnswer;
    case web::ErrorToken:
        return AccountError::ExpiredToken;
    default:
        return AccountError::Refused;
    }
}

// A type without a counterpart ends as Unknown, so the device stays in the list instead of being
// dropped.
AccountDevice::Kind deviceKindOf(web::DeviceType type)
{
    switch (type) {
    case web::DeviceType::Android:
        return AccountDevice::Kind::Android;
    case web::DeviceType::Ios:
        return AccountDevice::Kind::Ios;
    case web::DeviceType::Windows:
        return AccountDevice::Kind::Windows;
    case web::DeviceType::Mac:
        return AccountDevice::Kind::Mac;
    case web::DeviceType::Unknown:
        break;
    }
    return AccountDevice::Kind::Unknown;
}

// Phone-app devices: the record with the protocol version the phone reported, which a phone's source needs.
AccountDevice facadeDevice(web::Device const& device)
{
    return {device.name, device.id, deviceKindOf(device.type), device.apiVersion};
}

// Must agree with storedSocialToken: the social login sends the token from there together with the
// network from here, and a mismatch would present one network's token to another. Facebook is the
// fallback in both.
web::SocialNetwork toWeb(SocialNetwork network)
{
    switch (network) {
    case SocialNetwork::Twitter:
        return web::SocialNetwork::Twitter;
    case SocialNetwork::Google:
        return web::SocialNetwork::GooglePlus;
    case SocialNetwork::Facebook:
        break;
    }
    return web::SocialNetwork::Facebook;
}

// Takes a reference, so callers test the client for null first. The result is empty when the
// client holds no token for the network, which is what hasSocialToken tests.
QString storedSocialToken(web::Client const& client, SocialNetwork network)
{
    switch (network) {
    case SocialNetwork::Twitter:
        return client.lastTwitterToken();
    case SocialNetwork::Google:
        return client.lastGooglePlusToken();
    case SocialNetwork::Facebook:
        break;
    }
    return client.lastFacebookToken();
}

} // namespace

// The state behind the service: the engine root, and the bookkeeping that matches late answers to
// the calls that asked for them.
class Service::Impl
{
public:
    explicit Impl(core::Core& root) : root(root) {}

    // One running version check. The flag is shared with the worker task, which may outlast this
    // record; the watcher belongs to the record alone and brings the finish back to the interface
    // thread.
    struct Check
    {
        std::unique_ptr<QFutureWatcher<core::misc::VersionCheckOutcome>> watcher;
        std::shared_ptr<std::atomic<bool>> canceled;
    };

    core::Core& root;
    int nextTicket = 1;
    // Holds the checks still awaited. An entry goes when its check finishes or is cancelled, so a
    // ticket not found here has nothing more to report.
    std::map<int, Check> checks;

    // Phone pairing: the tickets of the device-list requests.
    int nextDeviceListTicket = 1;
};

// The connections are made once, here, and a source that is null at this moment is skipped. The
// engine must therefore have created its clients and settings before the service if their signals
// are to be forwarded.
Service::Service(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(root))
{
    // Queued delivery has to copy the arguments, and Qt can do that only for registered types. The
    // vector is a type of its own and needs its own registration beside its element.
    qRegisterMetaType<AccountStatus>();
    qRegisterMetaType<VersionCheck>();
    qRegisterMetaType<AccountError>();
    qRegisterMetaType<AccountDevice>();
    qRegisterMetaType<QVector<AccountDevice>>();
    // The clients and the daily check live on the interface thread: their reports arrive in the same turn, as the
    // engine gives them; from any other thread they would come queued.
    if (auto* const client = root.webClient())
        connect(client, &core::network::web::api::Client::statusChanged, this,
                [this] { emit accountStatusChanged(accountStatus()); });
    if (auto* const notifications = root.notificationClient())
        connect(notifications, &core::network::web::notification::Client::htmlNotification, this,
                &Service::htmlNotification);
    if (auto* const notifications = root.notificationClient())
        connect(notifications, &core::network::web::notification::Client::serviceNotification, this,
                &Service::serviceMessage);
    if (auto* const notifications = root.notificationClient())
        connect(notifications, &core::network::web::notification::Client::updateDeviceList, this,
                &Service::deviceListChanged);
    if (auto* const checker = root.updateChecker())
        connect(checker, &core::misc::UpdateChecker::newVersionAvailable, this, &Service::newVersionAvailable);
    // Phone pairing: the invite token is kept in the phone-connection settings, which the token listener fills.
    if (auto* const settings = root.settings())
        connect(settings->mobileConnect(), &core::settings::MobileConnect::inviteGuidChanged, this,
                &Service::pairingInviteTokenChanged);
}

Service::~Service()
{
    // Running checks may go on for up to about a second; their outcome is dropped with the watchers.
    for (auto& [ticket, check] : d->checks) {
        // Asks the task to stop without waiting for it. The task holds a share of the flag, so it
        // can still read it after the map is gone.
        check.canceled->store(true);
        // The members are destroyed before the QObject base would cut the connections, so the
        // handler, which uses the map, is detached by hand.
        check.watcher->disconnect(this);
    }
}

// Also read by the statusChanged handler, so accountStatusChanged carries the status as the client
// gives it at that moment.
AccountStatus Service::accountStatus() const
{
    auto* const client = d->root.webClient();
    return client ? toFacade(client->status()) : AccountStatus::SignedOut;
}

// Starts a check and returns at once; versionChecked brings the outcome under the returned ticket.
// Several checks may run side by side, each with its own flag and watcher.
int Service::checkForNewVersion()
{
    int const ticket = d->nextTicket++;
    // Creates the entry. Map nodes do not move, so the reference stays good while the rest is
    // filled in.
    Impl::Check& check = d->checks[ticket];
    check.canceled = std::make_shared<std::atomic<bool>>(false);
    check.watcher = std::make_unique<QFutureWatcher<core::misc::VersionCheckOutcome>>();
    auto* const watcher = check.watcher.get();
    // Connected before the future is set, so that a task that finishes very quickly is not missed.
    // The handler captures the ticket, not the entry, because the entry may be gone by then.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, ticket] {
        auto const found = d->checks.find(ticket);
        if (found == d->checks.end())
            return;
        // Converted into a local copy while the watcher is still in the entry; the signal below
        // needs it after both are gone.
        VersionCheck const outcome = toFacade(found->second.watcher->result());
        // The watcher is this call's sender: it goes in a later turn.
        found->second.watcher.release()->deleteLater();
        // Erased before the signal goes out: a slot may start another check or cancel this ticket,
        // and then finds the map already settled.
        d->checks.erase(found);
        emit versionChecked(ticket, outcome);
    });
    // The host is a setting, read here on the interface thread; the request runs on a worker of the global pool.
    QString const host = d->root.settings() ? d->root.settings()->general()->updateHost() : QString();
    // The task gets copies of the host and of the flag's pointer and nothing of the service, so it
    // can run on after the service is destroyed.
    watcher->setFuture(QtConcurrent::run([host, canceled = std::shared_ptr<std::atomic<bool> const>(check.canceled)] {
        return core::misc::checkNewVersionOutcome(host, canceled);
    }));
    return ticket;
}

// A cancelled ticket gets no versionChecked. An unknown, finished or already cancelled one is
// ignored, so callers need not track which checks are still running.
void Service::cancelVersionCheck(int ticket)
{
    auto const found = d->checks.find(ticket);
    if (found == d->checks.end())
        return;
    found->second.canceled->store(true);
    // Detached before the erase, so no finish of this watcher reaches the handler any more.
    found->second.watcher->disconnect(this);
    // The running task keeps its own share of the flag; the watcher lets go of it.
    d->checks.erase(found);
}

AccountLogin Service::accountLogin() const
{
    auto* const client = d->root.webClient();
    // With no client the Token type stands in, which leads to Other, the same answer as for a
    // login by token.
    switch (client ? client->authorizationType() : web::AuthorizationType::Token) {
    case web::AuthorizationType::Password:
        return AccountLogin::Password;
    case web::AuthorizationType::Facebook:
        return AccountLogin::Facebook;
    case web::AuthorizationType::Twitter:
        return AccountLogin::Twitter;
    case web::AuthorizationType::GooglePlus:
        return AccountLogin::Google;
    case web::AuthorizationType::Token:
        break;
    }
    return AccountLogin::Other;
}

QString Service::lastLoginName() const
{
    auto* const client = d->root.webClient();
    return client ? client->lastUsernameUsedToLogin() : QString();
}

// Tells that a token is stored, not that the web service would still accept it; an expired one
// shows up as an error of the sign-in itself.
bool Service::hasSocialToken(SocialNetwork network) const
{
    auto* const client = d->root.webClient();
    return client && !storedSocialToken(*client, network).isEmpty();
}

// Reads the stored credentials afresh on each call and looks at the account name alone; the web
// client plays no part.
bool Service::hasAutoLoginAccount() const
{
    return !core::auto_login::Storage().loadCredentials().account.isEmpty();
}

// The false in signInFinished marks a login by name and password; the social login sends true
// through the same signal.
bool Service::signIn(QString const& name, QString const& password)
{
    return pushWebCommand(
        d->root.webClient(), this, new web::LoginCommand(name, password),
        [this](web::LoginCommand const& command) { emit signInFinished(accountErrorOf(command), false); });
}

// The client is needed here to read the stored token, hence the null test before the command is
// built. An empty token is sent as it is; hasSocialToken can be asked first.
bool Service::signInWithSocialToken(SocialNetwork network)
{
    auto* const client = d->root.webClient();
    if (!client)
        return false;
    return pushWebCommand(
        client, this, new web::SocialNetworkLoginCommand(storedSocialToken(*client, network), toWeb(network)),
        [this](web::SocialNetworkLoginCommand const& command) { emit signInFinished(accountErrorOf(command), true); });
}

// First half of a social sign-in: asks for the network's login token, which socialSignInReady
// hands on together with the error. The receiver should look at the error before it uses the
// token.
bool Service::requestSocialSignIn(SocialNetwork network)
{
    return pushWebCommand(d->root.webClient(), this, new web::GetSocialNetworkTokensCommand(toWeb(network)),
                          [this](web::GetSocialNetworkTokensCommand const& command) {
                              emit socialSignInReady(accountErrorOf(command), command.loginToken());
                          });
}

// Reports the devices without the command's error, so an empty list can mean a failure as well as
// no devices. requestDeviceList tells the two apart.
bool Service::requestDevices()
{
    auto* const client = d->root.webClient();
    if (!client)
        return false;
    return pushWebCommand(client, this, new web::GetDevicesCommand(client->accessToken()),
                          [this](web::GetDevicesCommand const& command) {
                              QVector<AccountDevice> devices;
                              for (web::Device const& device : command.devices())
                                  devices.push_back(facadeDevice(device));
                              emit devicesReceived(devices);
                          });
}

bool Service::requestProfileUrl()
{
    auto* const client = d->root.webClient();
    if (!client)
        return false;
    return pushWebCommand(client, this, new web::GetProfileUrlCommand(client->accessToken()),
                          [this](web::GetProfileUrlCommand const& command) {
                              // An empty address stands for a failed request, so the signal needs
                              // no error of its own.
                              emit profileUrlReceived(command.error() == web::Success ? command.url() : QString());
                          });
}

bool Service::signOut()
{
    auto* const client = d->root.webClient();
    if (!client)
        return false;
    // The callback is empty: a sign-out has no finished signal, and a change of the client's
    // status arrives through accountStatusChanged.
    return pushWebCommand(client, this, new web::LogoutCommand(client->accessToken()),
                          [](web::LogoutCommand const&) {});
}

void Service::connectPushService()
{
    auto* const notifications = d->root.notificationClient();
    // A client in another state than Connected, one still connecting included, is told to connect
    // at once; an existing connection is left alone.
    if (notifications && notifications->state() != core::network::web::notification::Client::Connected)
        notifications->forceConnect();
}

// Sign-up and the prompt at start-up.

bool Service::hasWebSite() const
{
    return !core::urls::webAPI().isEmpty();
}

bool Service::signUp(QString const& firstName, QString const& lastName, QString const& mail, QString const& password,
                     bool newsletter)
{
    return pushWebCommand(
        d->root.webClient(), this, new web::SignUpCommand(firstName, lastName, mail, password, newsletter),
        [this](web::SignUpCommand const& command) {
            // The mail and password errors travel beside the general one, so a form can mark the
            // field that was turned down.
            emit signUpFinished(accountErrorOf(command), command.mailError(), command.passwordError());
        });
}

// Sends the same command as signIn but answers through logInFinished with the command's own error
// code. A code that signIn would fold into Refused stays distinct here.
bool Service::logIn(QString const& name, QString const& password)
{
    return pushWebCommand(d->root.webClient(), this, new web::LoginCommand(name, password),
                          [this](web::LoginCommand const& command) { emit logInFinished(command.error()); });
}

// The counterpart of signInWithSocialToken for the logIn family; the two differ in the signal and
// in the unconverted error.
bool Service::logInWithSocialToken(SocialNetwork network)
{
    auto* const client = d->root.webClient();
    if (!client)
        return false;
    return pushWebCommand(
        client, this, new web::SocialNetworkLoginCommand(storedSocialToken(*client, network), toWeb(network)),
        [this](web::SocialNetworkLoginCommand const& command) { emit logInFinished(command.error()); });
}

bool Service::requestSocialLogIn(SocialNetwork network)
{
    return pushWebCommand(d->root.webClient(), this, new web::GetSocialNetworkTokensCommand(toWeb(network)),
                          [this](web::GetSocialNetworkTokensCommand const& command) {
                              // A signal separate from socialSignInReady, so that the start-up
                              // prompt and the account pages do not take each other's answers.
                              emit socialLogInReady(command.error(), command.loginToken());
                          });
}

// Phone pairing by QR code.

QString Service::pairingInviteToken() const
{
    auto* const settings = d->root.settings();
    return settings ? settings->mobileConnect()->inviteGuid() : QString();
}

// Returns nothing: a token that changes as a result is announced by pairingInviteTokenChanged,
// once it is in the settings.
void Service::renewPairingInviteToken(bool requestNew)
{
    if (auto* const listener = d->root.inviteTokenListener())
        listener->resetToken(requestNew);
}

// Returns the ticket that deviceListReceived will carry, or 0 when nothing was sent. Tickets start
// at 1, so 0 cannot be mistaken for one.
int Service::requestDeviceList()
{
    auto* const client = d->root.webClient();
    if (!client)
        return 0;
    // Read without being raised yet, because the callback must capture the number before it is
    // known whether the command goes out.
    int const ticket = d->nextDeviceListTicket;
    bool const sent = pushWebCommand(client, this, new web::GetDevicesCommand(client->accessToken()),
                                     [this, ticket](web::GetDevicesCommand const& command) {
                                         QVector<AccountDevice> devices;
                                         for (web::Device const& device : command.devices())
                                             devices.push_back(facadeDevice(device));
                                         AccountError error = accountErrorOf(command);
                                         // The answer lists this device first when it is usable at all.
                                         if (error == AccountError::None && devices.isEmpty())
                                             error = AccountError::Refused;
                                         // A receiver gets either devices or an error, not both: a
                                         // list that came with an expired token, say, is emptied
                                         // before the signal.
                                         if (error != AccountError::None)
                                             devices.clear();
                                         emit deviceListReceived(ticket, error, devices);
                                     });
    if (!sent)
        return 0;
    // Raised after a successful send. If the first request is not sent, the caller gets 0 and the
    // next one still has ticket 1; once that is sent, the following one has 2.
    ++d->nextDeviceListTicket;
    return ticket;
}

} // namespace core::facade

#include "moc_service.cpp"
