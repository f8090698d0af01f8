#include "libcore/api/manager.h"

#include "core/core/core.h"
#include "libcore/api/command_processor.h"
#include "libcore/api/i_data_channel.h"
#include "libcore/api/json/notificator.h"
#include "libcore/api/json/parser.h"
#include "libcore/api/json/server.h"
#include "libcore/api/json/websocket_server.h"
#include "libcore/settings/general.h"
#include "libcore/settings/remote_control.h"
#include "libcore/settings/settings.h"

#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QStringList>

#include <json/json.h>

#include <exception>

namespace core::api {

namespace {

// A member of the envelope as text, the empty text when it cannot be read.
std::string memberText(Json::Value const& object, char const* name)
{
    std::string text;
    return json::envelopeText(object, name, text) ? text : std::string();
}

QString styled(Json::Value const& value)
{
    return QString::fromStdString(value.toStyledString());
}

} // namespace

class Manager::Impl : public QObject
{
    Q_OBJECT

public:
    explicit Impl(core::Core* core);
    ~Impl() override;

    bool startServer(QHostAddress const& address, unsigned long port, QString const& hashedAccessKey);
    void stopServer();
    void connectChannel(IDataChannel* channel);
    void disconnectChannel(IDataChannel* channel);

public slots:
    void sendAnswer(QString const& json);
    void broadcastNotification(QString const& json);
    void processExternalRequest(QString const& json);

public:
    core::Core* core;
    CommandProcessor* processor = nullptr;
    json::Parser* parser = nullptr;
    json::Notificator* notificator = nullptr;
    json::WebsocketServer* server = nullptr;
    QHash<QByteArray, IDataChannel*> channels;

private:
    QByteArray tokenOf(IDataChannel* channel) const;
    void answerChannelAccess(IDataChannel* channel);
};

Manager::Impl::Impl(core::Core* core) : core(core)
{
    processor = new CommandProcessor(core);
    parser = new json::Parser(core, processor);
    connect(parser, &json::Parser::returnedResult, this, &Impl::sendAnswer);
    notificator = new json::Notificator(core);
    connect(notificator, &json::Notificator::jsonNotification, this, &Impl::broadcastNotification);
    // The channels hear every notification, the server's sockets once admitted; without either nobody does.
    notificator->setAudience([this] { return !channels.isEmpty() || (server && server->hasAdmittedSockets()); });

    settings::Api* api = settings::globalSettings()->general()->api();
    api->initFromStore();
    if (api->isServerStarted()) {
        // The port goes through its decimal text, as the store might hold it as text.
        unsigned long const port = QString::number(api->port()).toULong();
        startServer(QHostAddress(api->bindingAddress()), port, api->hashedAccessKey());
    }
}

Manager::Impl::~Impl()
{
    channels.clear();
    stopServer();
    delete notificator;
    delete parser;
    delete processor;
}

bool Manager::Impl::startServer(QHostAddress const& address, unsigned long port, QString const& hashedAccessKey)
{
    stopServer();
    auto* next = new json::WebsocketServer(address, port, hashedAccessKey);
    if (!next->isListening()) {
        // The server has said why; a server that accepts nothing does not count as started.
        delete next;
        return false;
    }
    server = next;
    server->setAllowedOrigins(settings::globalSettings()->general()->api()->allowedOrigins());
    connect(server, &json::Server::command, parser, &json::Parser::processCommand);
    connect(notificator, &json::Notificator::jsonNotification, server, &json::Server::broadcastNotification);
    return true;
}

void Manager::Impl::stopServer()
{
    delete server;
    server = nullptr;
}

QByteArray Manager::Impl::tokenOf(IDataChannel* channel) const
{
    for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
        if (it.value() == channel)
            return it.key();
    }
    return {};
}

void Manager::Impl::connectChannel(IDataChannel* channel)
{
    if (!channel)
        return;
    QByteArray token;
    do {
        token = json::generateToken(16).toLatin1();
    } while (channels.contains(token));
    channels.insert(token, channel);
    connect(channel, &IDataChannel::receivedData, this, &Impl::processExternalRequest);
}

void Manager::Impl::disconnectChannel(IDataChannel* channel)
{
    disconnect(channel, &IDataChannel::receivedData, this, &Impl::processExternalRequest);
    QByteArray const token = tokenOf(channel);
    if (!token.isEmpty())
        channels.remove(token);
}

void Manager::Impl::sendAnswer(QString const& json)
{
    Json::Value answer;
    if (!json::parseStrictObject(json, answer)) {
        qDebug() << "Can't parse json";
        return;
    }
    QByteArray const token = QByteArray::fromStdString(memberText(answer, "session_token"));
    if (token.isEmpty()) {
        qDebug() << "Session token is empty";
        return;
    }
    if (IDataChannel* channel = channels.value(token)) {
        channel->sendData(json);
        return;
    }
    if (server)
        server->sendAnswer(json);
}

void Manager::Impl::broadcastNotification(QString const& json)
{
    // Without a channel nobody receives it: no reading and restyling it, which a scene change asks for every time
    // (an import of 200 scenes asked 200 times, each for the text of all of them).
    if (channels.isEmpty())
        return;
    Json::Value notification;
    if (!json::parseStrictObject(json, notification)) {
        qDebug() << "Can't parse json";
        return;
    }
    notification["command"] = "notification";
    QString const text = styled(notification);
    // A channel's sendData may disconnect channels; go over a copy.
    auto const receivers = channels.values();
    for (IDataChannel* channel : receivers)
        channel->sendData(text);
}

void Manager::Impl::answerChannelAccess(IDataChannel* channel)
{
    Json::Value answer(Json::objectValue);
    answer["command"] = "request_for_access";
    answer["status"] = "success";
    answer["session_token"] = tokenOf(channel).toStdString();
    channel->sendData(styled(answer));

    QString const presets = styled(json::makePresetsNotification(core ? core->videoCore() : nullptr));
    qDebug().noquote() << "[API] sending notification:" << presets;
    broadcastNotification(presets);
}

void Manager::Impl::processExternalRequest(QString const& json)
{
    // The sender is known while the call runs: a channel emitting from another thread reaches here queued.
    QPointer<IDataChannel> channel = qobject_cast<IDataChannel*>(sender());
    if (!channel)
        return;
    QStringList roots;
    if (!json::splitMultipleJsonRoots(json, roots)) {
        qDebug() << "Can't split json roots!";
        return;
    }
    for (QString const& root : roots) {
        // Answering an earlier root may have ended the channel.
        if (!channel)
            return;
        Json::Value request;
        if (!json::parseStrictObject(root, request))
            continue;
        // A command or token that is an object or an array makes the root unreadable, as on the server.
        std::string command;
        std::string token;
        if (!json::envelopeText(request, "command", command) || !json::envelopeText(request, "session_token", token))
            continue;
        if (command == "request_for_access") {
            answerChannelAccess(channel);
            continue;
        }
        // A token is honoured only from the channel it was given to.
        QByteArray const key = QByteArray::fromStdString(token);
        if (!key.isEmpty() && channels.value(key) == channel.data()) {
            parser->processCommand(root);
            continue;
        }
        qDebug() << "Expired session token";
        channel->sendData(styled(json::expiredSessionAnswer(command, token)));
    }
}

Manager::Manager(core::Core* core) : d(std::make_unique<Impl>(core)) {}

Manager::~Manager() = default;

bool Manager::startServer(QHostAddress const& address, unsigned long port, QString const& hashedAccessKey)
{
    return d->startServer(address, port, hashedAccessKey);
}

void Manager::stopServer()
{
    d->stopServer();
}

bool Manager::isServerStarted() const
{
    return d->server != nullptr;
}

void Manager::connectChannel(IDataChannel* channel)
{
    d->connectChannel(channel);
}

void Manager::disconnectChannel(IDataChannel* channel)
{
    d->disconnectChannel(channel);
}

} // namespace core::api

#include "manager.moc"
