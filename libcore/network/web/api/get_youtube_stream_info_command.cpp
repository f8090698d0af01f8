#include "libcore/network/web/api/get_youtube_stream_info_command.h"

#include "libcore/network/web/api/streaming_command_body.h"

namespace core::network::web::api {

GetYoutubeStreamInfoCommand::GetYoutubeStreamInfoCommand(QString const& token)
    : BaseServiceCommand(GetYoutubeStreamInfo), m_token(token)
{}

GetYoutubeStreamInfoCommand::~GetYoutubeStreamInfoCommand() = default;

void GetYoutubeStreamInfoCommand::setTitle(QString const& title)
{
    m_title = title;
}

void GetYoutubeStreamInfoCommand::setDescription(QString const& description)
{
    m_description = description;
}

void GetYoutubeStreamInfoCommand::setPrivacy(YoutubePrivacy privacy)
{
    m_privacy = privacy;
}

void GetYoutubeStreamInfoCommand::setVideoCategoryId(QString id)
{
    m_categoryId = std::move(id);
}

void GetYoutubeStreamInfoCommand::setMadeForKids(YoutubeMadeForKids madeForKids)
{
    m_madeForKids = madeForKids;
}

void GetYoutubeStreamInfoCommand::setLowLatency(bool lowLatency)
{
    m_lowLatency = lowLatency;
}

void GetYoutubeStreamInfoCommand::setDVREnabled(bool enabled)
{
    m_dvr = enabled;
}

void GetYoutubeStreamInfoCommand::setAllowEmbedding(bool allow)
{
    m_allowEmbedding = allow;
}

QString GetYoutubeStreamInfoCommand::streamUrl() const
{
    return m_streamUrl;
}

QString GetYoutubeStreamInfoCommand::streamKey() const
{
    return m_streamKey;
}

QString GetYoutubeStreamInfoCommand::streamVideoId() const
{
    return m_videoId;
}

bool GetYoutubeStreamInfoCommand::isLowLatency() const
{
    return m_lowLatency;
}

QJsonObject GetYoutubeStreamInfoCommand::generateRequestBody() const
{
    QJsonObject data{{QStringLiteral("token"), m_token},
                     {QStringLiteral("streaming_service"), QStringLiteral("youtube")}};
    if (!m_title.isEmpty())
        data.insert(QStringLiteral("title"), m_title);
    if (!m_description.isEmpty())
        data.insert(QStringLiteral("description"), m_description);
    switch (m_privacy) {
    case YoutubePrivacy::Public:
        data.insert(QStringLiteral("privacy"), QStringLiteral("public"));
        break;
    case YoutubePrivacy::Unlisted:
        data.insert(QStringLiteral("privacy"), QStringLiteral("unlisted"));
        break;
    case YoutubePrivacy::Private:
        data.insert(QStringLiteral("privacy"), QStringLiteral("private"));
        break;
    }
    if (!m_categoryId.isEmpty() && m_categoryId != QLatin1String("-1"))
        data.insert(QStringLiteral("category"), m_categoryId);
    switch (m_madeForKids) {
    case YoutubeMadeForKids::NotSpecified:
        break;
    case YoutubeMadeForKids::MadeForKids:
        data.insert(QStringLiteral("made_for_kids"), true);
        break;
    case YoutubeMadeForKids::NotMadeForKids:
        data.insert(QStringLiteral("made_for_kids"), false);
        break;
    }
    data.insert(QStringLiteral("low_latency"), m_lowLatency);
    data.insert(QStringLiteral("enable_dvr"), m_dvr);
    data.insert(QStringLiteral("allow_embedding"), m_allowEmbedding);
    return streaming::requestBody(commandObject(QStringLiteral("get_stream_info"), data));
}

void GetYoutubeStreamInfoCommand::parseReplyData(QJsonValue const& data)
{
    QJsonObject const answer = data.toObject();
    m_streamUrl = answer.value(QStringLiteral("stream_url")).toString();
    m_streamKey = answer.value(QStringLiteral("stream_key")).toString();
    m_videoId = answer.value(QStringLiteral("stream_video_id")).toString();
}

} // namespace core::network::web::api

#include "moc_get_youtube_stream_info_command.cpp"
