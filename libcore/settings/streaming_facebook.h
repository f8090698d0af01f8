#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/network/web/api/stream_options.h"

#include <QObject>
#include <QString>

#include <memory>

namespace core::settings::rtmp {

// The user's last Facebook stream request: title, description, audience and destination. The RTMP settings own
// it and bind it to their child object "facebook_settings". Used on the UI thread.
class Facebook : public QObject, public core::AppSettingsObject
{
    Q_OBJECT

public:
    explicit Facebook(QObject* parent = nullptr);
    ~Facebook() override;

    QString streamTitle() const;
    void setStreamTitle(QString const& title);

    QString streamDescription() const;
    void setStreamDescription(QString const& description);

    core::network::web::api::facebook::Privacy privacy() const;
    void setPrivacy(core::network::web::api::facebook::Privacy privacy);

    core::network::web::api::facebook::StreamDestinationType currentDestinationType() const;
    // Throws std::logic_error for a type outside the four known ones; nothing is written then.
    void setCurrentDestinationType(core::network::web::api::facebook::StreamDestinationType type);

    core::network::web::api::facebook::StreamDestination currentDestination() const;
    void setCurrentDestination(core::network::web::api::facebook::StreamDestination const& destination);

    void resetToDefault();

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void streamTitleChanged(QString const& title);
    void descriptionChanged(QString const& description);
    void privacyChanged(core::network::web::api::facebook::Privacy privacy);
    void destinationTypeChanged(core::network::web::api::facebook::StreamDestinationType type);
    void destinationChanged(core::network::web::api::facebook::StreamDestination const& destination);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings::rtmp
