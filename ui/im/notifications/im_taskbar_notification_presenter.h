#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

// The number of unread messages of all conversations together, as the badge of the program's icon: the decimal
// total while it is 1 or more, no badge (the empty text) otherwise. The counts come from the message storage's
// unread counts as they change, so the badge starts empty at every start.
//
// The desktops of this platform give a program's icon no badge to set: the badge is kept here (badgeText()) and
// the platform's part of setting it does nothing.
//
// UI thread only; the facade outlives the presenter.
class ImTaskbarNotificationPresenter : public QObject
{
    Q_OBJECT

public:
    explicit ImTaskbarNotificationPresenter(core::facade::Messaging* messaging, QObject* parent = nullptr);
    ~ImTaskbarNotificationPresenter() override;

    QString badgeText() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
