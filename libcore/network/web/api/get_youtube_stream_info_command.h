#pragma once

#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/api/stream_options.h"

namespace core::network::web::api {

// The ingest address, stream key and video of a new YouTube broadcast, for the YouTube ingest lookup.
class GetYoutubeStreamInfoCommand : public BaseServiceCommand
{
    Q_OBJECT

public:
    explicit GetYoutubeStreamInfoCommand(QString const& token);
    ~GetYoutubeStreamInfoCommand() override;

    // Title and description are sent when not empty.
    void setTitle(QString const& title);
    void setDescription(QString const& description);
    void setPrivacy(YoutubePrivacy privacy);
    // Not sent when empty or "-1", the id of "no category chosen".
    void setVideoCategoryId(QString id);
    void setMadeForKids(YoutubeMadeForKids madeForKids);
    void setLowLatency(bool lowLatency);
    void setDVREnabled(bool enabled);
    void setAllowEmbedding(bool allow);

    QString streamUrl() const;
    QString streamKey() const;
    // The broadcast's video, which the thumbnail upload names.
    QString streamVideoId() const;
    bool isLowLatency() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_token;
    QString m_title;
    QString m_description;
    YoutubePrivacy m_privacy = YoutubePrivacy::Public;
    QString m_categoryId;
    YoutubeMadeForKids m_madeForKids = YoutubeMadeForKids::NotSpecified;
    bool m_lowLatency = false;
    bool m_dvr = false;
    bool m_allowEmbedding = false;
    QString m_streamUrl;
    QString m_streamKey;
    QString m_videoId;
};

} // namespace core::network::web::api
