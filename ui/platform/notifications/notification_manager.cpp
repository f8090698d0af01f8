#include "ui/platform/notifications/notification_manager.h"

#include "libcore/log/log_wrapper.h"
#include "platform/desktop/desktop_notifications.h"
#include "ui/helpers/dpi.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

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
    explicit Impl(NotificationManager* owner) : owner(owner)
    {
        connect(&client, &::platform::desktop::DesktopNotifications::shown, this, [this](quint64 request, quint32 id) {
            auto const found = requested.find(request);
            if (found == requested.end())
                return;
            shown.insert(id, found.value());
            requested.erase(found);
            replayEarlySignals(id);
        });
        connect(&client, &::platform::desktop::DesktopNotifications::failed, this, [this](quint64 request) {
            requested.remove(request);
            if (requested.isEmpty())
                early.clear();
        });
        connect(&client, &::platform::desktop::DesktopNotifications::actionInvoked, this, &Impl::onActionInvoked);
        connect(&client, &::platform::desktop::DesktopNotifications::closed, this, [this](quint32 id, quint32) {
            if (shown.remove(id) == 0)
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
        shown.erase(found);
        client.close(id);
        owner->notifyAboutClicked(info);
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
                shown.remove(id);
            else
                onActionInvoked(id, signal.action);
        }
    }

    NotificationManager* const owner;
    ::platform::desktop::DesktopNotifications client;
    // Sent and not yet answered, by request; then on the screen, by the server's id.
    QHash<quint64, NotificationInfo> requested;
    QHash<quint32, NotificationInfo> shown;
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
    QImage const round = picture.isNull() ? QImage() : roundPicture(picture);
    quint64 const request = d->client.notify(title, text, round);
    d->requested.insert(request, info);
}

void NotificationManager::showNotification(PopupNotification*) {}

void NotificationManager::notifyAboutClicked(NotificationInfo const& info)
{
    emit notificationClicked(info);
}

} // namespace ui::platform

#include "moc_notification_manager.cpp"
