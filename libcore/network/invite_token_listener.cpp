/*
 * Runs a cycle that keeps one invite token stored: updateInviteGuid() looks at the stored token
 * and either requests a new one or arms the timer, and a usable answer or a timeout leads back to
 * it. A device-list notification or a change to Authorized drops the token and enters the cycle
 * anew, while Unauthorized only drops it. Two flags, one for a request in flight and one for a
 * running timer, keep a repeated call from starting a second request or wait. The flags have no
 * lock and rely on everything running on one thread.
 */
#include "libcore/network/invite_token_listener.h"

#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/get_auth_invite_qr_command.h"
#include "libcore/network/web/delay_filter.h"
#include "libcore/network/web/notification/client.h"
#include "libcore/settings/mobile_connect.h"
#include "libcore/settings/settings.h"

#include <QDebug>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace core::network {

namespace {

char const* text(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// The debug lines name the steps; none of them holds the token.
class InviteTokenListener::Impl : public QObject
{
public:
    Impl(web::api::Client* webClient, web::notification::Client* notificationClient)
        : webClient(webClient), notificationClient(notificationClient),
          mobileConnect(core::settings::globalSettings()->mobileConnect())
    {
        qDebug() << "[TOKEN] InviteTokenListener created";
        connect(notificationClient, &web::notification::Client::updateDeviceList, this,
                [this] { onUpdateDeviceListNotification(); });
        connect(webClient, &web::api::Client::statusChanged, this, [this] { onClientStatusChanged(); });
        // The client may be authorized already, and then no status change would come to start the
        // cycle.
        updateInviteGuid();
    }

    ~Impl() override { resetWaitingExpirationTimer(); }

    void updateInviteGuid()
    {
        // A timeout in any other state ends here with no timer left; the change to Authorized
        // starts the cycle again.
        if (webClient->status() != web::api::Client::Authorized)
            return;
        bool const valid = mobileConnect->isValid();
        qDebug().nospace() << "[TOKEN] updateInviteGuid isInviteGuidValid:" << text(valid)
                           << " _isInviteGuidRequested:" << text(isInviteGuidRequested)
                           << " _isWaitingExpiration:" << text(isWaitingExpiration);
        if (!valid) {
            // The second flag also covers the pause after an unusable answer, so a call from
            // elsewhere does not cut that pause short.
            if (!isInviteGuidRequested && !isWaitingExpiration)
                requestInviteGuid();
            return;
        }
        qDebug() << "[TOKEN] updateInviteGuid current token is:";
        if (!isWaitingExpiration)
            setWaitingExpirationTimer();
    }

    void requestInviteGuid()
    {
        isInviteGuidRequested = true;
        qDebug() << "[TOKEN] requestInviteGuid";
        auto* const command = new web::api::GetAuthInviteQrCommand(webClient->accessToken());
        // Connected first, so that the listener hears the end before the queue lets go of the command.
        connect(command, &web::api::BaseCommand::finished, this,
                [this, command] { onRequestInviteGuidCommandFinished(command); });
        if (!webClient->pushCommand(command))
            delete command;
    }

    void onRequestInviteGuidCommandFinished(web::api::GetAuthInviteQrCommand* command)
    {
        qDebug() << "[TOKEN] onRequestInviteGuidCommandFinished";
        // Cleared before the result is looked at, so that a failed command does not block later
        // requests.
        isInviteGuidRequested = false;
        if (command->error() != web::api::Success)
            return;
        mobileConnect->setExpirationDate(command->expirationDate());
        mobileConnect->setInviteGuid(command->inviteGuid());
        qDebug() << "[TOKEN] onRequestInviteGuidCommandFinished token:";
        if (!mobileConnect->isValid()) {
            // An answer without a usable token (none, or one expired already) is asked for again only after a
            // while: at once, the listener would ask as fast as the service answers, for as long as it does so.
            qDebug() << "[TOKEN] the answer holds no usable token; asking again in" << kRetryMs << "ms";
            armTimer("invite token retry", kRetryMs);
            return;
        }
        // The token is valid now, so this call sends nothing and arms the expiry timer.
        updateInviteGuid();
    }

    void setWaitingExpirationTimer()
    {
        // The product is taken in 64 bits and capped before the cast to int. A token with 30 days
        // left gives 2592000000 ms, more than a 32-bit int holds, and becomes 86400000; one with
        // 90 s left gives 90000. An expiry already past counts as 0.
        qint64 const untilExpiry = std::max<qint64>(0, mobileConnect->expirationTimeSeconds()) * 1000;
        int const interval = int(std::min<qint64>(untilExpiry, kLongestWaitMs));
        qDebug() << "[TOKEN] setWaitingExpirationTimer time:" << interval;
        armTimer("invite token expiry", interval);
    }

    // One wait at a time: the stored token's expiry, or the pause before asking again for one.
    void armTimer(char const* what, int interval)
    {
        isWaitingExpiration = true;
        timer.stop();
        // The old connection goes before a new one is made; otherwise one timeout would run the
        // handler once for every time the timer had been armed.
        disconnect(timerConnection);
        timer.setInterval(web::effectiveDelay(what, interval));
        timerConnection = connect(&timer, &QTimer::timeout, this, [this] { onWaitingTimerExpirationTimeout(); });
        timer.start();
    }

    void resetWaitingExpirationTimer()
    {
        qDebug() << "[TOKEN] resetWaitingExpirationTimer";
        isWaitingExpiration = false;
        timer.stop();
        disconnect(timerConnection);
    }

    void onWaitingTimerExpirationTimeout()
    {
        qDebug() << "[TOKEN] onWaitingTimerExpirationTimeout";
        // QTimer repeats unless told otherwise, so it is stopped here. The flag has to be cleared
        // before the next call too: while it is set, updateInviteGuid() neither requests a token
        // nor arms the timer.
        resetWaitingExpirationTimer();
        updateInviteGuid();
    }

    void dropToken()
    {
        // The wait belonged to the token being dropped, or to the pause before asking for one, and
        // must not hold back a request that follows.
        resetWaitingExpirationTimer();
        mobileConnect->setExpirationDate(QString());
        mobileConnect->setInviteGuid(QString());
    }

    void onUpdateDeviceListNotification()
    {
        qDebug() << "[TOKEN] onUpdateDeviceListNotification token reset";
        dropToken();
        updateInviteGuid();
    }

    void onClientStatusChanged()
    {
        switch (webClient->status()) {
        case web::api::Client::Authorized:
            qDebug() << "[TOKEN] onClientStatusChanged Authorized token reset";
            dropToken();
            updateInviteGuid();
            break;
        case web::api::Client::Unauthorized:
            qDebug() << "[TOKEN] onClientStatusChanged Unauthorized token reset";
            dropToken();
            break;
        // Other states leave the token and its timer as they are.
        default:
            break;
        }
    }

    web::api::Client* const webClient;
    web::notification::Client* const notificationClient;
    core::settings::MobileConnect* const mobileConnect;
    // True while the timer runs, whether for a token's expiry or for the retry pause.
    bool isWaitingExpiration = false;
    QTimer timer;
    QMetaObject::Connection timerConnection;
    bool isInviteGuidRequested = false;
};

InviteTokenListener::InviteTokenListener(web::api::Client* webClient, web::notification::Client* notificationClient)
    : d(std::make_unique<Impl>(webClient, notificationClient))
{}

InviteTokenListener::~InviteTokenListener() = default;

void InviteTokenListener::resetToken(bool requestNew)
{
    // Dropping first also ends a running wait, which would otherwise keep updateInviteGuid() from
    // asking.
    d->dropToken();
    if (requestNew)
        d->updateInviteGuid();
}

} // namespace core::network
