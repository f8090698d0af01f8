#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QObject>
#include <QString>

#include <memory>

namespace core::settings::rtmp {

// The user's last Twitch stream request: title, game and ingest server. The RTMP settings own it and bind it to
// their child object "twitch_settings". Used on the UI thread.
class Twitch : public QObject, public core::AppSettingsObject
{
    Q_OBJECT

public:
    explicit Twitch(QObject* parent = nullptr);
    ~Twitch() override;

    QString title() const;
    void setTitle(QString const& title);

    QString game() const;
    void setGame(QString const& game);

    QString getServerName() const;
    QString getServerUrl() const;
    // Name and URL are stored together; one signal for both.
    void setServer(QString const& name, QString const& url);

    // Removes the four values from the store and signals each value that had been set.
    void resetToDefault();

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void titleChanged(QString const& title);
    void gameChanged(QString const& game);
    void serverChanged(QString const& name, QString const& url);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings::rtmp
