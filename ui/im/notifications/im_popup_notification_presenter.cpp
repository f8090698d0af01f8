#include "ui/im/notifications/im_popup_notification_presenter.h"

#include "core/facade/messaging.h"
#include "libcore/im/message.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/common/types/dpi.h"
#include "ui/im/contacts/contact_renderer.h"
#include "ui/im/messages/message_helper.h"
#include "ui/im/outside_text.h"
#include "ui/platform/notifications/notification_manager.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QImage>
#include <QMetaType>
#include <QPainter>
#include <QVector>
#include <QWidget>

namespace ui::im {

namespace {

// The notifications of this presenter among the notification manager's.
constexpr int messagingNotification = 0;
QString const notifiedRequestsKey = QStringLiteral("contacts_id");
// A notification's title is one line on the desktop: a longer name is cut short with an ellipsis here, as servers
// differ in whether they cut it themselves. A body shows a few lines at most: a longer message is cut as well, so
// that a message of a mebibyte does not travel whole to the desktop.
constexpr int mostTitleCharacters = 100;
constexpr int mostBodyCharacters = 1000;

// At most `most` characters, the ellipsis included.
QString shortened(QString const& text, int most)
{
    return text.size() <= most ? text : cutText(text, most - 1);
}

QString notificationTitle(QString const& name)
{
    return isolatedText(shortened(name, mostTitleCharacters));
}

} // namespace

class ImPopupNotificationPresenter::Impl : public QObject, public common::AppSettingsObject
{
public:
    Impl(ImPopupNotificationPresenter* owner, core::facade::Messaging* messaging,
         platform::NotificationManager* notifications, MessagingWindow window)
        : owner(owner), messaging(messaging), notifications(notifications), window(std::move(window))
    {
        // The store writes the list as a 32-bit count followed by the 32-bit values.
        qRegisterMetaTypeStreamOperators<QVector<int>>("QVector<int>");
        if (notifications)
            connect(notifications, &platform::NotificationManager::notificationClicked, this,
                    &Impl::onNotificationClicked);
        if (messaging) {
            connect(messaging, &core::facade::Messaging::messageReceived, this, &Impl::onMessageReceived);
            connect(messaging, &core::facade::Messaging::contactListChanged, this, &Impl::onContactChanged);
        }
        initFromUIRoot(QStringLiteral("notification_contacts_id_field"));
    }

    void loadFromSettings() override
    {
        QVariant const value = getValue(notifiedRequestsKey, QVariant());
        notifiedRequests = value.canConvert<QVector<int>>() ? value.value<QVector<int>>() : QVector<int>();
    }

    bool saveToSettings(bool) override
    {
        if (notifiedRequests.isEmpty())
            return deleteValue(notifiedRequestsKey);
        return setValue(notifiedRequestsKey, QVariant::fromValue(notifiedRequests));
    }

    void persist()
    {
        // A store that fails keeps the list in memory as it is; the next change tries again.
        save(false);
    }

    // The sender's chat is in front of the user: the messaging window is shown, not minimised, active and on it.
    bool isReadWhereItArrives(std::shared_ptr<core::im::Contact> const& sender) const
    {
        if (!current || current != sender)
            return false;
        QWidget* const shown = window ? window() : nullptr;
        return shown && shown->isVisible() && !shown->isMinimized() && shown->isActiveWindow();
    }

    void onMessageReceived(QString const&, std::shared_ptr<core::im::Message> const& message)
    {
        if (!message || message->isOutgoing())
            return;
        std::shared_ptr<core::im::Contact> const sender = messaging->contactByUserId(message->senderUserId());
        if (!sender || isReadWhereItArrives(sender))
            return;
        notify(sender, helper::messageText(message));
    }

    void onContactChanged(core::im::ContactEvent event, std::shared_ptr<core::im::Contact> const& contact)
    {
        if (!contact || contact->id() == -1)
            return;
        int const id = contact->id();
        if (event == core::im::ContactEvent::Removed) {
            // Saved with the next change that saves.
            notifiedRequests.removeAll(id);
            return;
        }
        bool const pending = contact->status() == core::im::ContactPendingIn;
        if (event == core::im::ContactEvent::Added && pending) {
            // A request added is announced whatever the list says: it may be a new request after a decline. The id
            // is listed once.
            if (!notifiedRequests.contains(id))
                notifiedRequests.append(id);
            persist();
            notifyRequest(contact);
            return;
        }
        if (!pending) {
            if (notifiedRequests.removeAll(id) > 0)
                persist();
            return;
        }
        if (notifiedRequests.contains(id))
            return;
        notifiedRequests.append(id);
        persist();
        notifyRequest(contact);
    }

    void notifyRequest(std::shared_ptr<core::im::Contact> const& contact)
    {
        notify(contact, QCoreApplication::translate("ImWindow", "Add New Contact"));
    }

    void notify(std::shared_ptr<core::im::Contact> const& contact, QString const& text)
    {
        if (!notifications)
            return;
        notifications->showNotification(notificationTitle(contact->name()), shortened(text, mostBodyCharacters),
                                        avatar(*contact),
                                        platform::NotificationInfo{messagingNotification, contact->id()});
    }

    // The contact's avatar alone, as the contact list paints it, on a transparent ground: square, on the vertical
    // scale, since a screen's two scales may differ by a pixel or two and the picture is a circle.
    QImage avatar(core::im::Contact const& contact) const
    {
        int const side = common::types::DPIY(avatarSize);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        ContactRenderInfo info;
        info.contactId = contact.id();
        info.name = contact.name();
        info.avatarOnly = true;
        QPainter painter(&image);
        renderer.render(painter, image.rect(), info);
        return image;
    }

    void onNotificationClicked(platform::NotificationInfo const& info)
    {
        if (info.type != messagingNotification || !messaging)
            return;
        if (std::shared_ptr<core::im::Contact> const contact = messaging->contact(info.id))
            emit owner->requiredContact(contact);
    }

    ImPopupNotificationPresenter* const owner;
    core::facade::Messaging* const messaging;
    platform::NotificationManager* const notifications;
    MessagingWindow const window;
    // In points.
    int const avatarSize = 42;
    ContactRenderer const renderer;
    // The contact requests announced, by contact id, each once.
    QVector<int> notifiedRequests;
    std::shared_ptr<core::im::Contact> current;
};

ImPopupNotificationPresenter::ImPopupNotificationPresenter(core::facade::Messaging* messaging,
                                                           platform::NotificationManager* notifications,
                                                           MessagingWindow window, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, messaging, notifications, std::move(window)))
{}

ImPopupNotificationPresenter::~ImPopupNotificationPresenter() = default;

void ImPopupNotificationPresenter::setContact(std::shared_ptr<core::im::Contact> const& contact)
{
    d->current = contact;
}

} // namespace ui::im

#include "moc_im_popup_notification_presenter.cpp"
