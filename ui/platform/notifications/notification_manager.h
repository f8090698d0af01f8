#pragma once

#include <QMetaType>
#include <QObject>

#include <memory>

class QImage;
class QString;

namespace ui::platform {

class PopupNotification;

// What a notification is about. Type 0: a chat message or contact event, `id` the contact's id; type 1: an effect
// was added, `id` -1. A notification without an identification reads as type 1.
struct NotificationInfo
{
    int type = 1;
    int id = -1;
};

// The picture cut to the largest circle centred in it, transparent outside, at the size of the picture.
QImage roundPicture(QImage const& picture);

// Shows the program's messages as desktop notifications and tells when the user clicks one, which then goes.
class NotificationManager : public QObject
{
    Q_OBJECT

public:
    NotificationManager();
    ~NotificationManager() override;

    void showNotification(QString const& title, QString const& text, QImage const& picture,
                          ui::platform::NotificationInfo const& info);
    // Popups are shown by their presenter; there is nothing to send.
    void showNotification(ui::platform::PopupNotification* notification);

    void notifyAboutClicked(ui::platform::NotificationInfo const& info);

signals:
    void notificationClicked(ui::platform::NotificationInfo const& info);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::platform

Q_DECLARE_METATYPE(ui::platform::NotificationInfo)
