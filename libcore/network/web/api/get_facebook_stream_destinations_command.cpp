#include "libcore/network/web/api/get_facebook_stream_destinations_command.h"

#include "libcore/network/web/api/streaming_command_body.h"

namespace core::network::web::api {

using facebook::StreamDestinationType;

GetFacebookStreamDestinationsCommand::GetFacebookStreamDestinationsCommand(QString const& token)
    : BaseCommand(GetFacebookStreamDestinations), m_token(token)
{}

GetFacebookStreamDestinationsCommand::GetFacebookStreamDestinationsCommand(QString const& token,
                                                                           StreamDestinationType type)
    : BaseCommand(GetFacebookStreamDestinations), m_token(token), m_all(false), m_type(type)
{}

GetFacebookStreamDestinationsCommand::~GetFacebookStreamDestinationsCommand() = default;

GetFacebookStreamDestinationsCommand::Result GetFacebookStreamDestinationsCommand::result() const
{
    return m_result;
}

QJsonObject GetFacebookStreamDestinationsCommand::generateRequestBody() const
{
    QString type = m_all ? QStringLiteral("all")
                         : streaming::webWord([this] { return facebook::destinationToWebApiValue(m_type); });
    if (type.isNull()) {
        // The timeline is asked for by an empty word, never by a null, which would go out as JSON null.
        type = QLatin1String("");
    }
    QJsonObject const data{{QStringLiteral("token"), m_token}, {QStringLiteral("type"), type}};
    return streaming::requestBody(commandObject(QStringLiteral("get_social_pages"), data));
}

void GetFacebookStreamDestinationsCommand::parseReplyData(QJsonValue const& data)
{
    m_result.clear();
    QJsonObject const answer = data.toObject();
    for (StreamDestinationType type :
         {StreamDestinationType::Groups, StreamDestinationType::Events, StreamDestinationType::Accounts}) {
        if (!m_all && type != m_type)
            continue;
        Destinations destinations;
        for (QJsonValue const& element : answer.value(facebook::destinationToWebApiValue(type)).toArray()) {
            QJsonObject const object = element.toObject();
            QString const id = object.value(QStringLiteral("id")).toString();
            // A destination without an id cannot be streamed to.
            if (id.isEmpty())
                continue;
            destinations.append({id, object.value(QStringLiteral("name")).toString()});
        }
        m_result.append(qMakePair(type, destinations));
    }
}

} // namespace core::network::web::api

#include "moc_get_facebook_stream_destinations_command.cpp"
