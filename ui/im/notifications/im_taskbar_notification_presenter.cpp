/*
 * Keeps the latest unread count of each channel and sums them again whenever the facade signals a
 * change. The badge text is made at that moment, so badgeText() only reads it. With a null facade
 * nothing is connected and the text stays empty.
 */
#include "ui/im/notifications/im_taskbar_notification_presenter.h"

#include "core/facade/messaging.h"

#include <QHash>

namespace ui::im {

class ImTaskbarNotificationPresenter::Impl : public QObject
{
public:
    void onUnreadCountChanged(QString const& channel, int unread)
    {
        if (unread <= 0)
            unreadByChannel.remove(channel);
        else
            unreadByChannel.insert(channel, unread);
        // Summed anew because a report replaces its channel's earlier count: 2 and then 5 for one
        // channel give 5.
        total = 0;
        for (int count : qAsConst(unreadByChannel))
            total += count;
        badge = total >= 1 ? QString::number(total) : QString();
    }

    // By channel, each count above 0.
    QHash<QString, int> unreadByChannel;
    int total = 0;
    QString badge;
};

ImTaskbarNotificationPresenter::ImTaskbarNotificationPresenter(core::facade::Messaging* messaging, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    if (messaging)
        connect(messaging, &core::facade::Messaging::unreadCountChanged, d.get(), &Impl::onUnreadCountChanged);
}

ImTaskbarNotificationPresenter::~ImTaskbarNotificationPresenter() = default;

QString ImTaskbarNotificationPresenter::badgeText() const
{
    return d->badge;
}

} // namespace ui::im

#include "moc_im_taskbar_notification_presenter.cpp"
