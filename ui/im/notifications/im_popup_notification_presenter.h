#pragma once

#include "libcore/im/contact.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace core::facade {
class Messaging;
}
namespace ui::platform {
class NotificationManager;
}

namespace ui::im {

// Desktop notifications of messaging: one for every received message the user is not already reading and one for
// every contact request, each titled with the contact's name and showing its round avatar; a click on one asks for
// the contact's chat (requiredContact). The contact requests already announced are kept in the settings tree
// ("ui_root" / "notification_contacts_id_field", key "contacts_id"), so that a request is announced once, also
// across restarts, until it stops being pending.
//
// The messaging window is named by a function that returns its top-level widget, or null while there is none: a
// message counts as read where it arrives only when that widget is shown, not minimised, the active window and
// showing the sender's chat (setContact).
//
// UI thread only; every argument outlives the presenter.
class ImPopupNotificationPresenter : public QObject
{
    Q_OBJECT

public:
    using MessagingWindow = std::function<QWidget*()>;

    ImPopupNotificationPresenter(core::facade::Messaging* messaging, platform::NotificationManager* notifications,
                                 MessagingWindow window, QObject* parent = nullptr);
    ~ImPopupNotificationPresenter() override;

    // The contact whose chat the messaging window shows; an empty pointer when it shows none.
    void setContact(std::shared_ptr<core::im::Contact> const& contact);

signals:
    void requiredContact(std::shared_ptr<core::im::Contact> const& contact);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
