#include "ui/platform/notifications/notification_manager.h"

#include "libcore/log/log_wrapper.h"
#include "platform/desktop/desktop_notifications.h"
#include "ui/helpers/dpi.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <deque>
#include <vector>

namespace ui::platform {

QImage roundPicture(QImage const& picture)
{
    int const w = picture.width();
    int const h = picture.height();
    QImage round(w, h, QImage::Format_ARGB32_Premultiplied);
    if (round.isNull())
        return round;
    round.fill(Qt::transparent);
    int const m = std::min(w, h);
    QPainterPath circle;
    circle.addEllipse(QRectF((w - m) / 2, (h - m) / 2, m, m));
    {
        QPainter painter(&round);
        painter.setClipPath(circle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawImage(QPoint(0, 0), picture);
    }
    round.setDevicePixelRatio(ui::helpers::devicePixelRatio());
    return round;
}

class NotificationManager::Impl : public QObject
{
public:
    struct Waiting
    {
        QString title;
        QString text;
        QImage picture;
        NotificationInfo info;
    };

    explicit Impl(NotificationManager* owner) : owner(owner)
    {
        connect(&client, &::platform::desktop::DesktopNotifications::shown, this, [this](quint64 request, quint32 id) {
            auto const found = requested.find(request);
            if (found == requested.end())
                return;
            NotificationInfo const info = found.value();
            requested.erase(found);
            if (info.type == messagingType) {
                quint32 const earlier = shownOfContact.value(info.id, 0);
                if (earlier != 0 && earlier != id) {
                    // The server put it beside the one it was to replace: the earlier one goes.
                    forget(earlier);
                    client.close(earlier);
                }
                shownOfContact.insert(info.id, id);
            }
            remember(id, info);
            replayEarlySignals(id);
            if (info.type == messagingType)
                answered(info.id);
        });
        connect(&client, &::platform::desktop::DesktopNotifications::failed, this, [this](quint64 request) {
            auto const found = requested.find(request);
            if (found == requested.end())
                return;
            NotificationInfo const info = found.value();
            requested.erase(found);
            if (requested.isEmpty())
                early.clear();
            if (info.type == messagingType)
                answered(info.id);
        });
        connect(&client, &::platform::desktop::DesktopNotifications::actionInvoked, this, &Impl::onActionInvoked);
        connect(&client, &::platform::desktop::DesktopNotifications::closed, this, [this](quint32 id, quint32) {
            if (!forget(id))
                keepEarly({id, true, QString()});
        });
    }

    void onActionInvoked(quint32 id, QString const& action)
    {
        auto const found = shown.find(id);
        // The server tells every client of every notification's actions: the ids not ours belong to others.
        if (found == shown.end()) {
            VZ_LOG(P7::Debug, vz::log::Channel::Ui) << "An action of notification " << id << " that is not ours";
            keepEarly({id, false, action});
            return;
        }
        if (action != QLatin1String("default"))
            return;
        NotificationInfo const info = found.value();
        forget(id);
        client.close(id);
        owner->notifyAboutClicked(info);
    }

    // Keeps a notification the server showed; the oldest is forgotten (a click on it then does nothing) when more
    // than `mostShown` are kept, as a server may drop notifications without telling.
    void remember(quint32 id, NotificationInfo const& info)
    {
        if (!shown.contains(id))
            shownOrder.push_back(id);
        shown.insert(id, info);
        while (shownOrder.size() > mostShown)
            forget(shownOrder.front());
    }

    // False when the notification was not kept.
    bool forget(quint32 id)
    {
        auto const found = shown.find(id);
        if (found == shown.end())
            return false;
        if (found->type == messagingType && shownOfContact.value(found->id) == id)
            shownOfContact.remove(found->id);
        shown.erase(found);
        shownOrder.erase(std::find(shownOrder.begin(), shownOrder.end(), id));
        return true;
    }

    // A contact's notifications go one at a time: while one waits for the server's answer, only the newest of
    // those that come meanwhile is kept, and it goes with the answer, in the place of the one then on the screen.
    // So each contact has at most one request out and one waiting, however fast its messages come.
    void post(Waiting const& notification)
    {
        NotificationInfo const& info = notification.info;
        bool const contact = info.type == messagingType;
        if (contact && inFlight.contains(info.id)) {
            waiting.insert(info.id, notification);
            return;
        }
        quint32 const replaces = contact ? shownOfContact.value(info.id, 0) : 0;
        quint64 const request = client.notify(notification.title, notification.text, notification.picture, replaces);
        requested.insert(request, info);
        if (contact)
            inFlight.insert(info.id);
    }

    void answered(int contact)
    {
        inFlight.remove(contact);
        auto const next = waiting.find(contact);
        if (next == waiting.end())
            return;
        Waiting const notification = next.value();
        waiting.erase(next);
        post(notification);
    }

    // Nothing orders the server's signals and its answers: a click or a close can come before the answer that
    // gives its notification's id. While answers are outstanding, the signals of ids not known are kept (a closed
    // notification too), and replayed in their order once an answer gives one of them.
    struct EarlySignal
    {
        quint32 id;
        bool closed;
        QString action;
    };

    void keepEarly(EarlySignal const& signal)
    {
        if (requested.isEmpty())
            return;
        // Others' notifications come through here too; only the latest few are kept.
        constexpr std::size_t most = 64;
        if (early.size() >= most)
            early.erase(early.begin());
        early.push_back(signal);
    }

    void replayEarlySignals(quint32 id)
    {
        std::vector<EarlySignal> mine;
        for (auto it = early.begin(); it != early.end();) {
            if (it->id == id) {
                mine.push_back(*it);
                it = early.erase(it);
            } else {
                ++it;
            }
        }
        if (requested.isEmpty())
            early.clear();
        for (EarlySignal const& signal : mine) {
            if (!shown.contains(id))
                return;
            if (signal.closed)
                forget(id);
            else
                onActionInvoked(id, signal.action);
        }
    }

    // Messaging notifications: one per contact on the screen, a newer one taking the place of the older.
    static constexpr int messagingType = 0;
    static constexpr std::size_t mostShown = 256;

    NotificationManager* const owner;
    ::platform::desktop::DesktopNotifications client;
    // Sent and not yet answered, by request; then on the screen, by the server's id, oldest first in shownOrder.
    // Requests end with the server's answer or the call's time limit, so both stay bounded.
    QHash<quint64, NotificationInfo> requested;
    QHash<quint32, NotificationInfo> shown;
    std::deque<quint32> shownOrder;
    // By contact id: whether a request is out, the newest notification waiting for its answer, and the
    // notification on the screen.
    QSet<int> inFlight;
    QHash<int, Waiting> waiting;
    QHash<int, quint32> shownOfContact;
    std::vector<EarlySignal> early;
};

NotificationManager::NotificationManager() : d(std::make_unique<Impl>(this))
{
    qRegisterMetaType<ui::platform::NotificationInfo>();
}

NotificationManager::~NotificationManager() = default;

void NotificationManager::showNotification(QString const& title, QString const& text, QImage const& picture,
                                           NotificationInfo const& info)
{
    d->post({title, text, picture.isNull() ? QImage() : roundPicture(picture), info});
}

void NotificationManager::showNotification(PopupNotification*) {}

void NotificationManager::notifyAboutClicked(NotificationInfo const& info)
{
    emit notificationClicked(info);
}

} // namespace ui::platform

#include "moc_notification_manager.cpp"
