#include "libcore/network/web/api/get_facebook_stream_info_command.h"

#include "libcore/network/web/api/streaming_command_body.h"

namespace core::network::web::api {

namespace {

QStringList readTexts(QJsonValue const& array)
{
    QStringList texts;
    for (QJsonValue const& element : array.toArray())
        texts.append(element.toString());
    return texts;
}

} // namespace

GetFacebookStreamInfoCommand::GetFacebookStreamInfoCommand(QString const& token, StreamParams const& params)
    : BaseServiceCommand(GetFacebookStreamInfo), m_token(token), m_params(params)
{}

GetFacebookStreamInfoCommand::~GetFacebookStreamInfoCommand() = default;

QString GetFacebookStreamInfoCommand::id() const
{
    return m_id;
}

QString GetFacebookStreamInfoCommand::streamUrl() const
{
    return m_streamUrl;
}

QString GetFacebookStreamInfoCommand::secureStreamUrl() const
{
    return m_secureStreamUrl;
}

QStringList GetFacebookStreamInfoCommand::streamSecondaryUrls() const
{
    return m_streamSecondaryUrls;
}

QStringList GetFacebookStreamInfoCommand::secureStreamSecondaryUrls() const
{
    return m_secureStreamSecondaryUrls;
}

QJsonObject GetFacebookStreamInfoCommand::generateRequestBody() const
{
    QJsonObject data{{QStringLiteral("token"), m_token},
                     {QStringLiteral("streaming_service"), QStringLiteral("facebook")},
                     {QStringLiteral("title"), m_params.title},
                     {QStringLiteral("description"), m_params.description}};
    if (m_params.destinationType != facebook::StreamDestinationType::Timeline) {
        // A group, event or page decides who sees the broadcast itself.
        data.insert(QStringLiteral("type"), streaming::webWord([this] {
                        return facebook::destinationToWebApiValue(m_params.destinationType);
                    }));
        data.insert(QStringLiteral("page_id"), m_params.destination.id);
    } else {
        data.insert(QStringLiteral("privacy"),
                    streaming::webWord([this] { return facebook::privacyToWebApiValue(m_params.privacy); }));
    }
    return streaming::requestBody(commandObject(QStringLiteral("get_stream_info"), data));
}

void GetFacebookStreamInfoCommand::parseReplyData(QJsonValue const& data)
{
    QJsonObject const answer = data.toObject();
    m_id = answer.value(QStringLiteral("id")).toString();
    m_streamUrl = answer.value(QStringLiteral("stream_url")).toString();
    m_secureStreamUrl = answer.value(QStringLiteral("secure_stream_url")).toString();
    m_streamSecondaryUrls = readTexts(answer.value(QStringLiteral("stream_secondary_urls")));
    m_secureStreamSecondaryUrls = readTexts(answer.value(QStringLiteral("secure_stream_secondary_urls")));
}

} // namespace core::network::web::api

#include "moc_get_facebook_stream_info_command.cpp"
