#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/network/web/api/stream_options.h"

#include <QObject>
#include <QString>

#include <memory>

namespace core::settings::rtmp {

// The user's last YouTube stream request. The RTMP settings own it and bind it to their child object
// "youtube_settings". Used on the UI thread.
class Youtube : public QObject, public core::AppSettingsObject
{
    Q_OBJECT

public:
    explicit Youtube(QObject* parent = nullptr);
    ~Youtube() override;

    QString title() const;
    void setTitle(QString const& title);

    QString description() const;
    void setDescription(QString const& description);

    core::network::web::api::YoutubePrivacy privacy() const;
    void setPrivacy(core::network::web::api::YoutubePrivacy privacy);

    // "-1" while no category is chosen; an empty text is ignored.
    QString videoCategoryId() const;
    void setVideoCategoryId(QString const& id);

    core::network::web::api::YoutubeMadeForKids madeForKids() const;
    void setMadeForKids(core::network::web::api::YoutubeMadeForKids madeForKids);

    QString thumbnailFilename() const;
    void setThumbnailFilename(QString const& filename);

    bool isLowLatency() const;
    void setLowLatency(bool lowLatency);

    bool isDVREnabled() const;
    void setEnableDVR(bool enabled);

    bool isEmbeddingAllowed() const;
    void setAllowEmbedding(bool allowed);

    void resetToDefault();

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void titleChanged(QString const& title);
    void descriptionChanged(QString const& description);
    void privacyChanged(core::network::web::api::YoutubePrivacy privacy);
    void videoCategoryIdChanged(QString const& id);
    void madeForKidsChanged(core::network::web::api::YoutubeMadeForKids madeForKids);
    void thumbnailFilenameChanged(QString const& filename);
    void lowLatencyChanged(bool lowLatency);
    void enableDVRChanged(bool enabled);
    void allowEmbeddingChanged(bool allowed);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings::rtmp
