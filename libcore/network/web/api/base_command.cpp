#include "libcore/network/web/api/base_command.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/version.h"
#include "libcore/misc/web_api_roots.h"
#include "libcore/network/curl_poster.h"
#include "libcore/network/manager.h"

#include <QDebug>
#include <QHash>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace core::network::web::api {

namespace {

QString const kDeviceType = QStringLiteral("mac");
int const kApiVersion = 15;

QHash<QString, Error> const& statusTable()
{
    static QHash<QString, Error> const table{
        {QStringLiteral("success"), Success},
        {QStringLiteral("access_denied"), AccessDenied},
        {QStringLiteral("invalid_command"), InvalidCommand},
        {QStringLiteral("cyclic_connection"), CyclicConnection},
        {QStringLiteral("channel_expired"), ChannelExpired},
        {QStringLiteral("error_token"), ErrorToken},
        {QStringLiteral("youtube_error"), YoutubeError},
        {QStringLiteral("facebook_error"), FacebookError},
        {QStringLiteral("twitch_error"), TwitchError},
        {QStringLiteral("not_authorized"), NotAuthorized},
    };
    return table;
}

// Members whose values must not reach the log: secrets, and what a person wrote or is reached at. Compared
// without regard to case; a key containing one of these words counts too ("facebook_token", "auth_cookie").
bool isSecretKey(QString const& key)
{
    static char const* const words[] = {"token", "password", "cookie", "hmac", "secret",
                                        "key",   "guid",     "email",  "text", "phone"};
    QString const lower = key.toLower();
    for (char const* word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QJsonValue masked(QJsonValue const& value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (isSecretKey(it.key()) && !it.value().isObject() && !it.value().isArray())
                it.value() = QStringLiteral("***");
            else
                it.value() = masked(it.value());
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = masked(*it);
        return array;
    }
    return value;
}

} // namespace

Error parseStatus(QString const& status)
{
    return statusTable().value(status, InvalidServerResponse);
}

QByteArray serializeEnvelope(QJsonObject const& envelope)
{
    return QJsonDocument(envelope).toJson(QJsonDocument::Indented);
}

QJsonObject clientBlock()
{
    QJsonObject client;
    client.insert(QStringLiteral("device_id"), core::misc::userId());
    client.insert(QStringLiteral("device_name"), QHostInfo::localHostName());
    client.insert(QStringLiteral("api_version"), kApiVersion);
    client.insert(QStringLiteral("device_type"), kDeviceType);
    client.insert(QStringLiteral("client_version"), core::misc::applicationVersion());
    client.insert(QStringLiteral("app_name"), QString::fromStdWString(core::feature::manager()->appNameSystem()));
    client.insert(QStringLiteral("machine_id"), core::misc::machineId());
    return client;
}

namespace {

// The command's part of the envelope with the client block added.
QJsonObject envelopeOf(QJsonObject body)
{
    body.insert(QStringLiteral("client"), clientBlock());
    return body;
}

} // namespace

void registerMetaTypes()
{
    qRegisterMetaType<Error>("core::network::web::api::Error");
    qRegisterMetaType<CommandType>("core::network::web::api::CommandType");
}

QString maskedForLog(QByteArray const& body)
{
    QJsonParseError parseError{};
    QJsonDocument const document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || document.isNull())
        return QStringLiteral("(%1 bytes, not JSON)").arg(body.size());
    QJsonValue const value = masked(document.isObject() ? QJsonValue(document.object()) : document.array());
    QJsonDocument const out = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    return QString::fromUtf8(out.toJson(QJsonDocument::Compact));
}

struct BaseCommand::Impl
{
    CommandType type;
    bool running = false;
    Error error = Success;
    Error suberror = Success;
    QVariant userData;
    std::unique_ptr<core::network::CurlTransfer> reply;
    QTimer deadline;
    int deadlineMs = kAnswerDeadlineMs;
};

BaseCommand::BaseCommand(CommandType type) : d(std::make_unique<Impl>())
{
    d->type = type;
    d->deadline.setSingleShot(true);
    connect(&d->deadline, &QTimer::timeout, this, [this] {
        if (!d->running || !d->reply)
            return;
        // Ends a transfer that keeps moving a byte now and then, which the stall time-out never catches.
        disconnect(d->reply.get(), nullptr, this, nullptr);
        d->reply->abort();
        d->error = NetworkError;
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "Network reply error: no whole answer within " << d->deadlineMs
                                                    << " ms for request type: " << int(d->type);
        d->running = false;
        emit finished();
    });
}

BaseCommand::~BaseCommand() = default;

CommandType BaseCommand::type() const
{
    return d->type;
}

bool BaseCommand::start(core::network::Manager* manager)
{
    if (d->running)
        return false;
    d->running = true;
    QByteArray const body = requestPostData();
    QUrl const url(requestUrl(), QUrl::TolerantMode);
    QString const scheme = url.scheme().toLower();
    if (!manager || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // No web site is set (or the command has no address of its own): nothing is sent. The end comes from the
        // event loop, as it would for a request, so that callers see the same order of events.
        d->reply.reset();
        // No web site is a service the user has not set up, not a failure: said at the debug level.
        bool const configured = !core::urls::webAPI().isEmpty();
        QTimer::singleShot(0, this, [this, configured] {
            d->error = NetworkError;
            VZ_LOG(configured ? P7::Error : P7::Debug, vz::log::Channel::WebApi)
                << "Network reply error: no web API address for request type: " << int(d->type);
            d->running = false;
            emit finished();
        });
        return true;
    }

    // Posted through libcurl on this thread: one kept-alive connection, headers and body in one write, and no
    // hand-off to another thread and back, which the commands (run one after another) would each pay.
    QList<QPair<QByteArray, QByteArray>> const headers{
        {"User-Agent", core::misc::commonUserAgent().toUtf8()},
        {"Content-Type", requestContentType().toUtf8()},
    };
    // The earlier reply goes first; the new one is kept until the next run or the command's end.
    d->reply.reset();
    d->reply.reset(manager->poster()->post(url, body, headers));
    d->reply->setMaxBodySize(kMaxAnswerBytes);
    connect(d->reply.get(), &core::network::CurlTransfer::finished, this, &BaseCommand::onReplyFinished);
    d->deadline.start(d->deadlineMs);
    return true;
}

bool BaseCommand::isRunning() const
{
    return d->running;
}

Error BaseCommand::error() const
{
    return d->error;
}

Error BaseCommand::suberror() const
{
    return d->suberror;
}

void BaseCommand::setError(Error error)
{
    d->error = error;
}

void BaseCommand::setSuberror(Error error)
{
    d->suberror = error;
}

QByteArray BaseCommand::requestData() const
{
    return serializeEnvelope(envelopeOf(generateRequestBody()));
}

QByteArray BaseCommand::replyData() const
{
    return d->reply ? d->reply->loadedData() : QByteArray();
}

void BaseCommand::setUserData(QVariant const& data)
{
    d->userData = data;
}

QVariant BaseCommand::userData() const
{
    return d->userData;
}

void BaseCommand::setAnswerDeadline(int milliseconds)
{
    d->deadlineMs = qMax(1, milliseconds);
}

QJsonObject BaseCommand::generateRequestBody() const
{
    return QJsonObject();
}

void BaseCommand::parseErrorData(QJsonValue const& result)
{
    Q_UNUSED(result);
}

void BaseCommand::parseServerAnswer(QByteArray const& body)
{
    QJsonDocument const document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        qDebug() << "InvalidServerResponse";
        d->error = InvalidServerResponse;
        return;
    }
    QJsonObject const root = document.object();
    QJsonObject const result = root.value(QStringLiteral("result")).toObject();
    QString const status = result.value(QStringLiteral("status")).toString();
    QString const substatus = result.value(QStringLiteral("substatus")).toString();
    if (!substatus.isEmpty())
        d->suberror = parseStatus(substatus);

    Error const outcome = parseStatus(status);
    if (outcome != Success) {
        d->error = outcome;
        // The answer is traced with its secrets masked: failed answers may echo tokens back.
        VZ_LOG(P7::Trace, vz::log::Channel::WebApi) << "Error parsing reply: '" << maskedForLog(body) << "'";
        parseErrorData(root.value(QStringLiteral("result")));
        return;
    }
    parseReplyData(result.value(QStringLiteral("data")));
}

QString BaseCommand::requestUrl() const
{
    switch (d->type) {
    case UpdateAccountInfo:
    case WebSocketAuth:
    case ResendActivationLink:
    case CreateVideoCall:
    case EndVideoCall:
        return core::urls::webAPI2();
    case MessagesGet:
    case SendMessage:
    case ActionMessage:
    case ShareContact:
        return core::urls::webAPI2Messaging();
    case GetContactlist:
    case ContactlistCommon:
        return core::urls::webAPI2Contacts();
    default:
        return core::urls::webAPI();
    }
}

QString BaseCommand::requestContentType() const
{
    return QStringLiteral("application/json");
}

QByteArray BaseCommand::requestPostData() const
{
    // The command's part is made once, for the record and for the body.
    QJsonObject const body = generateRequestBody();
    VZ_LOG(P7::Info, vz::log::Channel::WebApi)
        << "Send command type: "
        << body.value(QStringLiteral("command")).toObject().value(QStringLiteral("type")).toString();
    return serializeEnvelope(envelopeOf(body));
}

QJsonObject BaseCommand::commandObject(QString const& word)
{
    return QJsonObject{{QStringLiteral("type"), word}};
}

QJsonObject BaseCommand::commandObject(QString const& word, QJsonObject const& data)
{
    return QJsonObject{{QStringLiteral("type"), word}, {QStringLiteral("data"), data}};
}

void BaseCommand::onReplyFinished()
{
    d->deadline.stop();
    if (d->reply->error() != 0) {
        d->error = NetworkError;
        VZ_LOG(P7::Error, vz::log::Channel::WebApi)
            << "Network reply error: " << int(d->reply->error()) << " for request type: " << int(d->type);
    } else {
        parseServerAnswer(d->reply->loadedData());
    }
    d->running = false;
    emit finished();
}

BaseServiceCommand::BaseServiceCommand(CommandType type) : BaseCommand(type) {}

BaseServiceCommand::~BaseServiceCommand() = default;

QString BaseServiceCommand::errorMessage() const
{
    return m_errorMessage;
}

QString BaseServiceCommand::errorUrl() const
{
    return m_errorUrl;
}

void BaseServiceCommand::parseErrorData(QJsonValue const& result)
{
    QJsonObject const data = result.toObject().value(QStringLiteral("data")).toObject();
    QJsonValue const message = data.value(QStringLiteral("message"));
    if (message.isString())
        m_errorMessage = message.toString();
    QJsonValue const url = data.value(QStringLiteral("url"));
    if (url.isString())
        m_errorUrl = url.toString();
}

} // namespace core::network::web::api

#include "moc_base_command.cpp"
