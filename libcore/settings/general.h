#pragma once

#include <QObject>

#include <memory>

namespace core::settings {

// General options of the program, kept in the application's native settings under "/core/settings/general/".
class General : public QObject
{
    Q_OBJECT

public:
    General();
    ~General() override;

    // Whether the user wants to hear of new versions ("version_notification", on by default).
    bool isNotificationAboutNewVersionEnabled() const;
    void setNotificationAboutNewVersionEnabled(bool enabled);

signals:
    void notificationAboutNewVersionEnabledChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
