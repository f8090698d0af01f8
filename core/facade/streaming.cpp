#include "core/facade/streaming.h"

#include "core/core/core.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/get_facebook_stream_destinations_command.h"
#include "libcore/network/web/api/get_twitch_game_name_list.h"
#include "libcore/network/web/api/get_twitch_server_list_command.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>

#include <array>
#include <limits>
#include <optional>

namespace core::facade {

namespace {

namespace web = core::network::web::api;

// The "data" of the command's successful answer as the answer held it; nothing when the body is not an answer
// object.
std::optional<QJsonObject> answerData(web::BaseCommand const& command)
{
    QJsonDocument const document = QJsonDocument::fromJson(command.replyData());
    if (!document.isObject())
        return std::nullopt;
    QJsonValue const result = document.object().value(QStringLiteral("result"));
    if (!result.isObject())
        return std::nullopt;
    QJsonValue const data = result.toObject().value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    return data.toObject();
}

// A list member of an answer: missing or null is an empty list, an array is itself, anything else is no list.
std::optional<QJsonArray> listOf(QJsonObject const& data, QString const& key)
{
    QJsonValue const value = data.value(key);
    if (value.isUndefined() || value.isNull())
        return QJsonArray();
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

// A text member of an object: missing or null is empty; false for any other type.
bool isTextOrAbsent(QJsonObject const& object, QString const& key)
{
    QJsonValue const value = object.value(key);
    return value.isUndefined() || value.isNull() || value.isString();
}

bool facebookAnswerIsWhole(QJsonObject const& data)
{
    for (char const* key : {"groups", "events", "accounts"}) {
        std::optional<QJsonArray> const list = listOf(data, QLatin1String(key));
        if (!list)
            return false;
        for (QJsonValue const& element : *list) {
            if (!element.isObject())
                return false;
            QJsonObject const object = element.toObject();
            if (!isTextOrAbsent(object, QStringLiteral("id")) || !isTextOrAbsent(object, QStringLiteral("name")))
                return false;
        }
    }
    return true;
}

bool gamesAnswerIsWhole(QJsonObject const& data)
{
    std::optional<QJsonArray> const games = listOf(data, QStringLiteral("games"));
    if (!games)
        return false;
    for (QJsonValue const& game : *games)
        if (!game.isString())
            return false;
    return true;
}

// An ingest address the broadcast can publish to: RTMP or RTMPS, a host, and no user name or password in it (the
// stream key is the service's only secret, and it does not travel in the address).
bool isIngestUrl(QString const& text)
{
    QUrl const url(text, QUrl::StrictMode);
    QString const scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("rtmp") || scheme == QLatin1String("rtmps")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool serversAnswerIsWhole(QJsonObject const& data)
{
    std::optional<QJsonArray> const servers = listOf(data, QStringLiteral("servers"));
    if (!servers)
        return false;
    for (QJsonValue const& element : *servers) {
        if (!element.isObject())
            return false;
        QJsonObject const server = element.toObject();
        QJsonValue const name = server.value(QStringLiteral("name"));
        QJsonValue const url = server.value(QStringLiteral("url"));
        if (!name.isString() || !url.isString() || !isIngestUrl(url.toString()))
            return false;
    }
    return true;
}

// The command's outcome once its answer was checked whole: its own error, or InvalidServerResponse for an answer
// whose shape the check refuses.
int outcomeOf(web::BaseCommand const& command, bool (*isWhole)(QJsonObject const&), char const* what)
{
    if (command.error() != web::Success)
        return command.error();
    std::optional<QJsonObject> const data = answerData(command);
    if (data && isWhole(*data))
        return web::Success;
    VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "The answer to the " << what << " request is not usable";
    return web::InvalidServerResponse;
}

// A secret of this run that keys the account hash: equal tokens give equal keys within the run, and a key
// cannot be checked against guessed tokens outside it.
QByteArray const& accountKeySalt()
{
    static QByteArray const salt = [] {
        std::array<quint32, 8> words{};
        QRandomGenerator::system()->fillRange(words.data(), int(words.size()));
        return QByteArray(reinterpret_cast<char const*>(words.data()), int(sizeof(words)));
    }();
    return salt;
}

} // namespace

class Streaming::Impl
{
public:
    Impl(Streaming* owner, core::Core& root)
        : q(owner), root(root), facebookAccount(new StreamingAccount(root, StreamingService::Facebook, owner)),
          youtubeAccount(new StreamingAccount(root, StreamingService::YouTube, owner)),
          twitchAccount(new StreamingAccount(root, StreamingService::Twitch, owner)),
          youtube(new YoutubeDescription(root, owner)), facebook(new FacebookDescription(root, owner)),
          twitch(new TwitchDescription(root, owner))
    {}

    core::settings::Rtmp& rtmp() const { return *root.settings()->rtmp(); }

    // Hands a new command to the web client; a refused one is deleted here and answers 0, an accepted one tells
    // its end to onFinished under the ticket answered.
    template <typename Command, typename OnFinished> int push(Command* command, OnFinished onFinished)
    {
        std::unique_ptr<Command> owned(command);
        web::Client* const client = root.webClient();
        if (!client || !client->pushCommand(owned.get()))
            return 0;
        int const ticket = nextTicket;
        nextTicket = nextTicket == std::numeric_limits<int>::max() ? 1 : nextTicket + 1;
        Command* const accepted = owned.release();
        // The queue deletes the command later, after this.
        QObject::connect(accepted, &web::BaseCommand::finished, q,
                         [accepted, ticket, onFinished] { onFinished(ticket, *accepted); });
        return ticket;
    }

    Streaming* const q;
    core::Core& root;
    // Children of the facade, in the order the lists show them.
    StreamingAccount* const facebookAccount;
    StreamingAccount* const youtubeAccount;
    StreamingAccount* const twitchAccount;
    YoutubeDescription* const youtube;
    FacebookDescription* const facebook;
    TwitchDescription* const twitch;
    int nextTicket = 1;
};

Streaming::Streaming(core::Core& root, QObject* parent) : QObject(parent)
{
    qRegisterMetaType<StreamingServiceStatus>("core::facade::StreamingServiceStatus");
    qRegisterMetaType<YoutubePrivacy>("core::facade::YoutubePrivacy");
    qRegisterMetaType<YoutubeMadeForKids>("core::facade::YoutubeMadeForKids");
    qRegisterMetaType<FacebookDestinationType>("core::facade::FacebookDestinationType");
    qRegisterMetaType<FacebookPrivacy>("core::facade::FacebookPrivacy");
    qRegisterMetaType<FacebookDestination>("core::facade::FacebookDestination");
    qRegisterMetaType<FacebookDestinations>("core::facade::FacebookDestinations");
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
    d = std::make_unique<Impl>(this, root);
}

Streaming::~Streaming() = default;

QVector<StreamingAccount*> Streaming::accounts() const
{
    return {d->facebookAccount, d->youtubeAccount, d->twitchAccount};
}

StreamingAccount& Streaming::account(StreamingService service) const
{
    switch (service) {
    case StreamingService::Facebook:
        return *d->facebookAccount;
    case StreamingService::Twitch:
        return *d->twitchAccount;
    case StreamingService::YouTube:
        break;
    }
    return *d->youtubeAccount;
}

YoutubeDescription& Streaming::youtube() const
{
    return *d->youtube;
}

FacebookDescription& Streaming::facebook() const
{
    return *d->facebook;
}

TwitchDescription& Streaming::twitch() const
{
    return *d->twitch;
}

int Streaming::requestFacebookDestinations()
{
    return d->push(new web::GetFacebookStreamDestinationsCommand(d->rtmp().facebookToken()),
                   [this](int ticket, web::GetFacebookStreamDestinationsCommand const& command) {
                       int const error = outcomeOf(command, facebookAnswerIsWhole, "Facebook destinations");
                       FacebookDestinations destinations;
                       if (error == web::Success) {
                           for (auto const& [type, list] : command.result()) {
                               QVector<FacebookDestination> entries;
                               for (web::facebook::StreamDestination const& destination : list)
                                   if (!destination.id.isEmpty())
                                       entries.append(FacebookDestination{destination.id, destination.name});
                               destinations.append(
                                   {static_cast<FacebookDestinationType>(static_cast<std::int32_t>(type)), entries});
                           }
                       }
                       emit facebookDestinationsReceived(ticket, error, destinations);
                   });
}

int Streaming::requestTwitchGames(QString const& namePart)
{
    return d->push(new web::GetTwitchGameNameListCommand(d->rtmp().twitchToken(), namePart),
                   [this](int ticket, web::GetTwitchGameNameListCommand const& command) {
                       int const error = outcomeOf(command, gamesAnswerIsWhole, "Twitch games");
                       QStringList games;
                       if (error == web::Success)
                           for (QString const& game : command.games())
                               if (!game.isEmpty())
                                   games.append(game);
                       emit twitchGamesReceived(ticket, error, command.gameNamePart(), games);
                   });
}

int Streaming::requestTwitchServers()
{
    return d->push(new web::GetTwitchServerListCommand(d->rtmp().twitchToken()),
                   [this](int ticket, web::GetTwitchServerListCommand const& command) {
                       int const error = outcomeOf(command, serversAnswerIsWhole, "Twitch servers");
                       QMap<QString, QString> servers;
                       if (error == web::Success) {
                           servers = command.getServerList();
                           // A server without a name cannot be offered.
                           servers.remove(QString());
                       }
                       emit twitchServersReceived(ticket, error, servers);
                   });
}

QByteArray Streaming::twitchAccountKey() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(accountKeySalt());
    hash.addData(d->rtmp().twitchToken().toUtf8());
    return hash.result();
}

} // namespace core::facade

#include "moc_streaming.cpp"
