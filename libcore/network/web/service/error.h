#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

#include <cstdint>

namespace core::network::web::service {

// How an ingest lookup or a streaming-service sign-in ended, for the user interface to turn into a message.
struct Error
{
    enum Type : std::int32_t
    {
        None = 0,
        // The web API refused the request for the service's tokens (YouTube, Facebook).
        TokenRequestFailed = 1,
        // The web API passed on an error of the service itself: message and url say what and where.
        ServiceError = 2,
        // The request did not get through, or the web site answered with an HTTP error.
        NetworkError = 3,
        // Anything else, an answer that cannot be used among it; also a refused token request for Twitch.
        OtherError = 4,
    };

    Type type = None;
    // The service's own error text, else empty.
    QString message;
    // A web page the service names with its error, else empty.
    QString url;
};

// The extras of an ingest answer that only one service has. Only the Twitch lookup makes one (its list of ingest
// servers); the default one is of no service.
class SpecificRTMPServerData
{
public:
    enum Kind : std::int32_t
    {
        NoService = 0,
        Facebook = 1,
        Youtube = 2,
        Twitch = 3,
    };

    SpecificRTMPServerData() = default;
    // Twitch's ingest servers: server name -> RTMP URL.
    explicit SpecificRTMPServerData(QMap<QString, QString> const& twitchServers)
        : m_kind(Twitch), m_values(twitchServers)
    {}

    Kind kind() const { return m_kind; }
    bool isFacebook() const { return m_kind == Facebook; }
    bool isYoutube() const { return m_kind == Youtube; }
    bool isTwitch() const { return m_kind == Twitch; }
    QMap<QString, QString> twitchServerList() const { return m_values; }

private:
    Kind m_kind = NoService;
    QMap<QString, QString> m_values;
};

} // namespace core::network::web::service

Q_DECLARE_METATYPE(core::network::web::service::Error)
