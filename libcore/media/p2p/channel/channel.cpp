/*
 * Drives one media link from connect() to Disconnected: web API replies lead to a rendezvous
 * connection, the peer's Ready leads to a transport channel, and a connected ICE state lets
 * pictures and sound through to the client. Set-up runs as a chain of callbacks on the channel's
 * thread, where each step starts the next one and a failing step reports through didFailWithError.
 * Transport callbacks arrive on other threads: states, errors and candidates are re-emitted as
 * queued signals, while frames go straight to the client under the mutex. A failure only records
 * and reports its code; the state does not change until the owner calls disconnect().
 */
#include "libcore/media/p2p/channel/channel.h"

#include "libcore/audio/helpers.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/p2p/channel/commands.h"
#include "libcore/media/p2p/channel/sdp_modifier.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/media/remote_control/i_client.h"
#include "libcore/misc/identity.h"
#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/create_channel_command.h"
#include "libcore/network/web/api/get_stun_hosts_command.h"
#include "libcore/network/web/service/i_service_host.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace core::media::p2p {

namespace {

constexpr vz::log::Channel kChannelLog = vz::log::Channel::Media;
namespace api = core::network::web::api;
namespace rendezvous = core::network::p2p;

// The host of a STUN or TURN address as it may be logged: without any user information before an '@'.
QString loggableIceHost(QString const& host)
{
    // The last '@' counts, since a credential may contain one itself: "user:a@b@host" is logged as
    // "host".
    int const at = host.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? host : host.mid(at + 1);
}

// Compact form puts the whole command on one line; the same text serves for commands sent directly
// and for local candidates passed on through a signal.
QString compactText(channel::BaseCommand const& command)
{
    return QString::fromUtf8(QJsonDocument(command.toJSON()).toJson(QJsonDocument::Compact));
}

} // namespace

namespace channel {

// A device that announces 11 starts at 11, one that announces 20 starts at 15. The peer's Ready
// may lower the result later but never raise it.
int initialProtocolVersion(int remoteApiVersion)
{
    return remoteApiVersion == 0 ? 2 : std::min(remoteApiVersion, kLocalProtocolVersion);
}

// The three description and format errors become one code, because the client is told only that
// the two sides could not agree on the media.
channel::IClient::ErrorCode errorCodeForTransportError(unsigned error)
{
    switch (error) {
    case PocketStageErrorSystem:
        return channel::IClient::SystemError;
    case PocketStageErrorRemoteDescription:
    case PocketStageErrorLocalDescription:
    case PocketStageErrorMediaFormat:
        return channel::IClient::InvalidFormat;
    case PocketStageErrorNetwork:
        return channel::IClient::NetworkError;
    default:
        // An error of a kind this side does not know is still a failure.
        return channel::IClient::SystemError;
    }
}

// Callers test for api::Success first, so a value that reaches the default is an error without a
// counterpart in IClient.
channel::IClient::ErrorCode errorCodeForWebApiError(int error)
{
    switch (error) {
    case api::NetworkError:
        return channel::IClient::NetworkError;
    case api::AccessDenied:
        return channel::IClient::AccessDenied;
    case api::CyclicConnection:
        return channel::IClient::CyclicConnection;
    case api::ChannelExpired:
        return channel::IClient::ChannelExpired;
    default:
        return channel::IClient::InvalidFormat;
    }
}

// SocketFailed keeps a code of its own because didFailWithError treats it specially: it must not
// hide an earlier, more telling error. Network problems and an inactive client both reach the
// owner as RemoteLost.
channel::IClient::ErrorCode errorCodeForRendezvousError(rendezvous::CommandError error)
{
    switch (error) {
    case rendezvous::Unknown:
        return channel::IClient::SystemError;
    case rendezvous::NetworkProblems:
    case rendezvous::InactivityClient:
        return channel::IClient::RemoteLost;
    case rendezvous::UserClosed:
        return channel::IClient::ClosedByRemote;
    case rendezvous::InvalidCommand:
        return channel::IClient::InvalidFormat;
    case rendezvous::LimitExceededConnections:
        return channel::IClient::DeviceLimitExceeded;
    case rendezvous::NoSecondDevice:
        return channel::IClient::NoSecondDevice;
    case rendezvous::AuthorizationFailed:
        return channel::IClient::AccessDenied;
    case rendezvous::SocketFailed:
        return channel::IClient::SocketFailed;
    default:
        return channel::IClient::InvalidFormat;
    }
}

} // namespace channel

// Being a QObject, it can be the receiver of the queued signals and of the web API replies, and Qt
// cuts those connections when it is destroyed. It is also the handler the transport calls and the
// client object that the remote-control server callback is given.
class Channel::Impl : public QObject, public PocketStageChannelHandler, public core::media::remote_control::IClient
{
    Q_OBJECT

public:
    // A null host is accepted here and leaves webClient null; connect() then reports SystemError.
    Impl(Channel* owner, network::web::service::IServiceHost* host, channel::IClient* client,
         QString const& fromDeviceId, QString const& toDeviceId, int remoteApiVersion, bool notOpenGL,
         remote_control::IServerCallback* serverCallback)
        : owner(owner), client(client), serverCallback(serverCallback), fromDeviceId(fromDeviceId),
          toDeviceId(toDeviceId), webClient(host ? host->webClient() : nullptr),
          protocolVersion(channel::initialProtocolVersion(remoteApiVersion)), notOpenGL(notOpenGL)
    {
        context.id = -1;
        // The transport reaches this object through the context, so the object must stay at one
        // address until removeTransportChannel() has run.
        context.handler = this;
        VZ_LOG(P7::Info, kChannelLog) << "Protocol version, result: " << protocolVersion.load()
                                      << ", remote: " << remoteApiVersion
                                      << ", local: " << channel::kLocalProtocolVersion;
    }

    ~Impl() override = default;

    // PocketStageChannelHandler, on the transport's threads.
    void onICEStateChanged(uint32_t state) override { emit owner->onICEStateChangedSignal(state); }
    // Only carries the value across: the constructor connects this signal queued, so the failure
    // is handled on the channel's thread and not inside the transport's callback.
    void onError(uint32_t error) override { emit owner->onErrorSignal(error); }
    void onVideoFrame(PocketStageVideoFrame const* frame) override;
    uint8_t* videoFrameBuffer(int32_t width, int32_t height) override;
    void onAudioFrame(PocketStageAudioFrame const* frame) override;
    void onICECandidate(PocketStageICECandidate const* candidate) override;

    // remote_control::IClient: an answer of the remote-control API to the peer.
    void sendCommand(QString const& text) override { sendCommandObject(channel::RemoteControlCommand(text, 1)); }

    void connect();
    void disconnect();
    void dropConnection();
    void removeTransportChannel();
    void leaveRemoteControl();
    void setPreviewMode(bool on);
    void signalNeedSamplesCount(unsigned frames);
    bool isConnected() const
    {
        std::lock_guard<std::recursive_mutex> locker(mutex);
        // Both tests are needed, since an error leaves the state at Connected until disconnect()
        // is called.
        return state == channel::IClient::Connected && errorCode == channel::IClient::NoError;
    }

    Channel* const owner;
    channel::IClient* const client;
    remote_control::IServerCallback* const serverCallback;
    // The transport gets this by address, and getContext() hands the same address to senders, so
    // it must never be copied or moved while a channel is made.
    PocketStageChannelContext context{};
    QString const fromDeviceId;
    QString const toDeviceId;
    api::Client* const webClient;
    // Owned here and used on the channel's thread; null before the rendezvous step and after
    // dropConnection(), which makes sending do nothing.
    rendezvous::Connection* connection = nullptr;
    // The peer's last description: the transport reads it through these while it is set.
    QByteArray remoteSdpType;
    QByteArray remoteSdp;

    // Guards state, errorCode and lastVideoFrameMs. Recursive because the client is called while
    // it is held, and may ask isConnected() from inside that call.
    mutable std::recursive_mutex mutex;
    // Nothing sets this back to Idle, which is why a channel can be connected only once.
    channel::IClient::State state = channel::IClient::Idle;
    channel::IClient::ErrorCode errorCode = channel::IClient::NoError;
    // Time of the last picture passed on, in the transport's milliseconds; -1 means none yet, so
    // the first picture is never dropped for coming too early.
    int64_t lastVideoFrameMs = -1;
    // The sound of one transport call as the owner takes it; used under the mutex.
    std::vector<float> audioBuffer;

    // Atomic because signalNeedSamplesCount() reads it on the audio thread while a Ready may lower
    // it on the channel's thread.
    std::atomic<int> protocolVersion;
    // Opens the way for the peer's candidates and descriptions, and keeps a second Ready from
    // making a second transport channel.
    bool readyReceived = false;
    // Set once a Ready from another device than toDeviceId came: nothing more of the peer is taken.
    bool peerRefused = false;
    bool const notOpenGL;
    // True between the server callback's connected and disconnected calls, so that the two stay
    // paired.
    bool remoteControlClient = false;
    // Pictures per second, -1 for no limit. Atomic because setPreviewMode() writes it without the
    // mutex while onVideoFrame() reads it on a transport thread.
    std::atomic<int> fpsLimit{-1};
    std::atomic<bool> previewMode{false};
    // Spent over the whole life of the channel; nothing here refills it.
    channel::RemoteCandidateBudget candidateBudget;

    // Whether the transport has the channel (between addChannel and removeChannel). Taken for reading around
    // every call that passes the context from another thread, for writing around making and removing it, and
    // never while the mutex is held: the transport calls back under its own lock, which comes before the mutex.
    std::shared_mutex transportLock;
    // Guarded by transportLock, not by the mutex.
    bool transportMade = false;

public slots:
    void onICEStateChangedMainThread(unsigned state);
    void onErrorMainThread(unsigned error);
    void onICECandidateMainThread(QString const& candidate);

private:
    // Asked by the web API replies: one that arrives after disconnect() must not carry the set-up
    // further.
    bool stillConnecting() const
    {
        std::lock_guard<std::recursive_mutex> locker(mutex);
        return state == channel::IClient::Connecting;
    }
    bool tornDown() const
    {
        std::lock_guard<std::recursive_mutex> locker(mutex);
        return state == channel::IClient::Disconnecting || state == channel::IClient::Disconnected;
    }

    void fetchIceServers();
    void onUpdateStunAndTurnHostsFinished(api::GetStunHostsCommand* command);
    void createWebAPIChannel();
    void onCreateWebAPIChannelFinished(api::CreateChannelCommand* command);
    void createWebSocketChannel(rendezvous::ConnectionInfo const& info);
    // Takes over the command: after a refusal it is deleted and the channel fails, so callers must
    // not touch it afterwards.
    bool push(api::BaseCommand* command);

    void onWebSocketStatusChanged();
    void onWebSocketMessageReceived(QString const& text);
    void onWebSocketFailed(rendezvous::CommandError error);
    void processWebSocketMessage(channel::BaseCommand const& command);
    void handleICECandidateCommand(channel::ICECandidateCommand const& command);
    void handleReadyCommand(channel::ReadyCommand const& command);
    void handleSDPCommand(channel::SDPCommand const& command);
    void createP2PTransport();

    void sendReadyCommand();
    void sendMediaConstraintsCommand();
    void sendSDPCommand();
    void sendCommandObject(channel::BaseCommand const& command);

    void onWebAPIError(api::Error error);
    void didFailWithError(channel::IClient::ErrorCode code);
};

void Channel::Impl::connect()
{
    {
        std::lock_guard<std::recursive_mutex> locker(mutex);
        if (state != channel::IClient::Idle) {
            VZ_LOG(P7::Warning, kChannelLog) << "connect() on a channel that was connected before: ignored";
            return;
        }
        state = channel::IClient::Connecting;
        // Told under the same lock that changed the state, so the client hears state changes in
        // the order they happen.
        client->setState(channel::IClient::Connecting);
    }
    // Checked after the move to Connecting, so the client sees the attempt begin before it hears
    // of the error.
    if (!webClient) {
        VZ_LOG(P7::Error, kChannelLog) << "No web API client";
        didFailWithError(channel::IClient::SystemError);
        return;
    }
    // Without a need for ICE servers the chain starts one step later, at the web API channel.
    if (channel::transport::needICEServers())
        fetchIceServers();
    else
        createWebAPIChannel();
}

bool Channel::Impl::push(api::BaseCommand* command)
{
    if (webClient->pushCommand(command))
        return true;
    // A refused command will not report finished, so it has to be freed here.
    delete command;
    didFailWithError(channel::IClient::NetworkError);
    return false;
}

void Channel::Impl::fetchIceServers()
{
    // Fails early with AccessDenied: the request is made with the access token of a signed-in
    // session.
    if (webClient->status() != api::Client::Authorized) {
        VZ_LOG(P7::Error, kChannelLog) << "Not signed in: no ICE servers";
        didFailWithError(channel::IClient::AccessDenied);
        return;
    }
    auto* command = new api::GetStunHostsCommand(webClient->accessToken());
    // Passing this as the context object ends the connection with the Impl, so a late reply cannot
    // run the lambda on a destroyed object. The lambda captures the derived pointer because the
    // handler needs the hosts, which the base class signal does not carry.
    QObject::connect(command, &api::BaseCommand::finished, this,
                     [this, command] { onUpdateStunAndTurnHostsFinished(command); });
    push(command);
}

void Channel::Impl::onUpdateStunAndTurnHostsFinished(api::GetStunHostsCommand* command)
{
    if (!stillConnecting())
        return;
    if (command->error() != api::Success) {
        onWebAPIError(command->error());
        return;
    }
    api::Host const stun = command->stunHost();
    api::Host const turn = command->turnHost();
    VZ_LOG(P7::Info, kChannelLog) << "Got ICE Servers " << loggableIceHost(stun.host) << " "
                                  << loggableIceHost(turn.host);
    // Both hosts are set before the next step starts, so they are in place by the time
    // createP2PTransport() makes the channel.
    channel::transport::setStunHost(stun.host);
    channel::transport::setTurnHost(turn.host, turn.user, turn.pwd);
    createWebAPIChannel();
}

void Channel::Impl::createWebAPIChannel()
{
    VZ_LOG(P7::Info, kChannelLog) << "Creating web api channel to device: " << toDeviceId;
    auto* command = new api::CreateChannelCommand(webClient->accessToken(), toDeviceId);
    QObject::connect(command, &api::BaseCommand::finished, this,
                     [this, command] { onCreateWebAPIChannelFinished(command); });
    push(command);
}

void Channel::Impl::onCreateWebAPIChannelFinished(api::CreateChannelCommand* command)
{
    // The owner may have disconnected while the request was under way; opening a rendezvous
    // connection now would leave one that disconnect() has already passed by.
    if (!stillConnecting())
        return;
    if (command->error() != api::Success) {
        onWebAPIError(command->error());
        return;
    }
    VZ_LOG(P7::Info, kChannelLog) << "Created WEB API Channel";
    createWebSocketChannel(rendezvous::ConnectionInfo{command->hostForWebSocket(), command->channel(), fromDeviceId});
}

void Channel::Impl::createWebSocketChannel(rendezvous::ConnectionInfo const& info)
{
    VZ_LOG(P7::Info, kChannelLog) << "Creating web socket connection to: " << info.host;
    // Keeps at most one connection: an earlier one is cut off and closed before its pointer is
    // overwritten.
    dropConnection();
    connection = new rendezvous::Connection(info);
    // Connected before open(), so that a status change or failure reported from within open() is
    // not missed.
    QObject::connect(connection, &rendezvous::Connection::statusChanged, this, &Impl::onWebSocketStatusChanged);
    QObject::connect(connection, &rendezvous::Connection::messageRecevied, this, &Impl::onWebSocketMessageReceived);
    QObject::connect(connection, &rendezvous::Connection::failed, this, &Impl::onWebSocketFailed);
    if (!connection->open()) {
        VZ_LOG(P7::Error, kChannelLog) << "The rendezvous connection could not open";
        didFailWithError(channel::IClient::NetworkError);
    }
}

void Channel::Impl::dropConnection()
{
    if (!connection)
        return;
    // The connection may be the sender of the signal being handled: it goes once that has returned.
    QObject::disconnect(connection, nullptr, this, nullptr);
    // The signals were cut first, so whatever the connection emits while closing does not come
    // back as a failure of the channel.
    connection->close();
    connection->deleteLater();
    connection = nullptr;
}

void Channel::Impl::onWebSocketStatusChanged()
{
    // The status is only logged. The channel's own state follows the ICE reports, and a broken
    // connection is reported by its failed signal.
    if (connection)
        VZ_LOG(P7::Info, kChannelLog) << "Rendezvous connection status: " << int(connection->status());
}

void Channel::Impl::onWebSocketMessageReceived(QString const& text)
{
    if (tornDown())
        return;
    QJsonParseError parseError{};
    QJsonDocument const document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // Malformed text yields a null document, which is not an object either, so this one test
    // covers bad JSON as well as a valid array such as [1]. The message is dropped and the channel
    // goes on.
    if (!document.isObject()) {
        VZ_LOG(P7::Error, kChannelLog) << "Invalid web socket message: not a JSON object, " << text.size()
                                       << " characters";
        return;
    }
    // Owned for the length of this call; handlers get a reference and must copy whatever they
    // keep, as handleSDPCommand() does.
    std::unique_ptr<channel::BaseCommand> const command(channel::BaseCommand::parse(document.object()));
    VZ_LOG(P7::Info, kChannelLog) << "Web socket message: " << channel::commandTypeToString(command->type()) << ", "
                                  << text.size() << " characters";
    // Must come before the dispatch, whose handlers use the fields without checking them for
    // validity again.
    if (command->invalid()) {
        VZ_LOG(P7::Error, kChannelLog) << "Invalid " << channel::commandTypeToString(command->type())
                                       << " command dropped";
        return;
    }
    processWebSocketMessage(*command);
}

// The casts rely on type() naming the command's real class, so a new command type needs its own
// case with the matching class.
void Channel::Impl::processWebSocketMessage(channel::BaseCommand const& command)
{
    switch (command.type()) {
    case channel::ICECandidate:
        handleICECandidateCommand(static_cast<channel::ICECandidateCommand const&>(command));
        break;
    case channel::Ready:
        handleReadyCommand(static_cast<channel::ReadyCommand const&>(command));
        break;
    case channel::RemoteControl:
        // Set only after the Ready of the device the channel was made for.
        if (remoteControlClient && serverCallback)
            serverCallback->onRemoteControlClientCommand(
                this, static_cast<channel::RemoteControlCommand const&>(command).data);
        else
            VZ_LOG(P7::Warning, kChannelLog) << "RemoteControl command without a remote-control client: dropped";
        break;
    case channel::Sdp:
        handleSDPCommand(static_cast<channel::SDPCommand const&>(command));
        break;
    // Accepted without effect, and kept apart from the default so that it is not logged as
    // unsupported.
    case channel::MediaConstraints:
        break;
    default:
        VZ_LOG(P7::Warning, kChannelLog) << "Unsupported command.";
        break;
    }
}

void Channel::Impl::handleICECandidateCommand(channel::ICECandidateCommand const& command)
{
    // The transport channel is made while the Ready is handled, so before that there is nothing to
    // give a candidate to.
    if (!readyReceived) {
        VZ_LOG(P7::Error, kChannelLog) << "Error: no ready received";
        return;
    }
    // Charged before the transport sees the candidate, so one that the transport rejects still
    // counts.
    if (!candidateBudget.take(command)) {
        VZ_LOG(P7::Error, kChannelLog) << "Remote ICE candidate over the channel's budget: dropped";
        return;
    }
    VZ_LOG(P7::Info, kChannelLog) << "Remote ICE candidate, m-line " << command.mLineIndex << ", " << command.sdp.size()
                                  << " characters";
    // The candidate holds bare pointers into these two arrays, so they need names that live until
    // the call returns; temporaries would leave the pointers dangling.
    QByteArray const mid = command.mid.toUtf8();
    QByteArray const line = command.sdp.toUtf8();
    PocketStageICECandidate candidate{mid.constData(), command.mLineIndex, line.constData()};
    // No transportLock is needed, as this runs on the same thread that makes and removes the
    // channel. A rejected candidate is only logged, since others may still connect.
    if (!channel::transport::setRemoteICECandidate(&context, &candidate))
        VZ_LOG(P7::Error, kChannelLog) << "Error setup remote ICE Candidate";
}

void Channel::Impl::handleReadyCommand(channel::ReadyCommand const& command)
{
    if (peerRefused) {
        VZ_LOG(P7::Error, kChannelLog) << "Ready after a refused Ready: ignored";
        return;
    }
    if (readyReceived) {
        VZ_LOG(P7::Warning, kChannelLog) << "Error: got ready twice - ignore";
        return;
    }
    VZ_LOG(P7::Info, kChannelLog) << "handleReadyCommand: " << command.version << " " << command.deviceId;
    // Device ids are GUIDs, whose hexadecimal digits may come in either case.
    if (command.deviceId.compare(toDeviceId, Qt::CaseInsensitive) != 0) {
        VZ_LOG(P7::Error, kChannelLog) << "Ready from another device than the channel's: refused";
        // readyReceived stays false as well, so candidates and descriptions from this peer are
        // turned away by their own handlers.
        peerRefused = true;
        didFailWithError(channel::IClient::AccessDenied);
        return;
    }
    readyReceived = true;
    // The version can only go down: at 15, a peer's 11 gives 11 and a peer's 20 leaves 15, while 0
    // or less is taken as not stated. Both the replies below and the transport's configuration
    // depend on the result.
    if (command.version > 0 && command.version < protocolVersion) {
        protocolVersion = command.version;
        VZ_LOG(P7::Info, kChannelLog) << "Protocol version changed: " << protocolVersion.load();
    }
    // Below version 11 the peer gets no Ready in return, and the transport is made straight away.
    if (protocolVersion >= 11) {
        sendReadyCommand();
        sendMediaConstraintsCommand();
    }
    if (command.remoteControlRoles.contains(QStringLiteral("client"), Qt::CaseSensitive)) {
        VZ_LOG(P7::Info, kChannelLog) << "Remote device supports remote control as client";
        // Set before the callback, so that a leaveRemoteControl() called from within it finds the
        // flag and sends the matching disconnect.
        remoteControlClient = true;
        if (serverCallback)
            serverCallback->onRemoteControlClientConnected(this);
    }
    // Comes last, so that the local description this leads to goes out after the Ready and the
    // constraints.
    createP2PTransport();
}

void Channel::Impl::createP2PTransport()
{
    int const version = protocolVersion;
    VZ_LOG(P7::Info, kChannelLog) << "Creating p2p transport v: " << version;
    // Filled by position, so the order must match the struct. The flag taken from the version is 1
    // for version 15 and 0 for version 9.
    PocketStageChannelConfig config{PocketStageChannelModePhoneLink, int32_t(version),          1, 0,
                                    uint8_t(version >= 11 ? 1 : 0),  uint8_t(notOpenGL ? 1 : 0)};
    bool made = false;
    {
        // Exclusive: waits for a readAudio() under way on another thread, and keeps new ones out
        // until the outcome is recorded.
        std::unique_lock<std::shared_mutex> locker(transportLock);
        made = channel::transport::addChannel(&context, &config);
        transportMade = made;
    }
    // Reported after the lock is released, because a client that answers with disconnect() takes
    // transportLock again, and that lock is not recursive.
    if (!made) {
        VZ_LOG(P7::Error, kChannelLog) << "Unable to create p2p transport";
        didFailWithError(channel::IClient::SystemError);
    }
}

// May be called repeatedly, as the flag lets only the first call after a successful creation
// through. The mutex must not be held here, because a transport callback in progress may be
// waiting for it.
void Channel::Impl::removeTransportChannel()
{
    std::unique_lock<std::shared_mutex> locker(transportLock);
    if (!transportMade)
        return;
    channel::transport::removeChannel(&context);
    transportMade = false;
}

void Channel::Impl::handleSDPCommand(channel::SDPCommand const& command)
{
    VZ_LOG(P7::Info, kChannelLog) << "Handling SDP command";
    if (!readyReceived) {
        // No transport channel yet to take it.
        VZ_LOG(P7::Error, kChannelLog) << "Error: no ready received";
        return;
    }
    // Versions 0 and 1 end the channel rather than just dropping the message, since without a
    // remote description it could not connect.
    if (command.version <= 1) {
        VZ_LOG(P7::Error, kChannelLog) << "Error: too old client";
        didFailWithError(channel::IClient::InvalidFormat);
        return;
    }
    remoteSdpType = command.sdpType.toUtf8();
    remoteSdp = command.sdp.toUtf8();
    VZ_LOG(P7::Info, kChannelLog) << "Set remote SDP (" << command.sdpType << "), " << remoteSdp.size() << " bytes";
    int const result = channel::transport::setRemoteSDP(&context, {remoteSdpType.constData(), remoteSdp.constData()});
    // Zero means success. Unlike a rejected candidate, a rejected description fails the whole
    // channel.
    if (result != 0) {
        VZ_LOG(P7::Error, kChannelLog) << "Error setup remote SDP: " << result;
        didFailWithError(channel::IClient::InvalidFormat);
    }
}

void Channel::Impl::sendReadyCommand()
{
    VZ_LOG(P7::Info, kChannelLog) << "sendReadyCommand";
    // Carries the version already lowered to the peer's, not the highest one this side speaks.
    channel::ReadyCommand ready(core::misc::userId(), protocolVersion);
    // The counterpart of the "client" role that handleReadyCommand() looks for in the peer's list.
    ready.remoteControlRoles = QStringList{QStringLiteral("server")};
    sendCommandObject(ready);
}

void Channel::Impl::sendMediaConstraintsCommand()
{
    // Peers below version 15 are never asked to slow down; for them the limit works only through
    // the dropping in onVideoFrame().
    if (protocolVersion < 15)
        return;
    VZ_LOG(P7::Info, kChannelLog) << "sendMediaConstraintsCommand";
    channel::MediaConstraintsCommand constraints;
    constraints.fpsLimit = fpsLimit;
    sendCommandObject(constraints);
}

// Called once the transport reports its local description ready. Null type or text is sent as an
// empty string, and the text passes through the H264 modifier before it leaves.
void Channel::Impl::sendSDPCommand()
{
    PocketStageSessionDescription const local = channel::transport::getLocalSDP(&context);
    QString const type = QString::fromUtf8(local.type ? local.type : "");
    QString const sdp = channel::SDPModifier(QStringLiteral("H264")).run(QString::fromUtf8(local.sdp ? local.sdp : ""));
    VZ_LOG(P7::Info, kChannelLog) << "sendSDPCommand() " << type << ", " << sdp.size() << " characters";
    sendCommandObject(channel::SDPCommand(sdp, type, protocolVersion));
}

void Channel::Impl::sendCommandObject(channel::BaseCommand const& command)
{
    // Without a connection the command is silently dropped, so callers need not check, for
    // instance when the preview mode changes before the set-up.
    if (connection)
        connection->sendMessage(compactText(command));
}

void Channel::Impl::onICEStateChangedMainThread(unsigned state)
{
    VZ_LOG(P7::Info, kChannelLog) << "onICEStateChanged " << state;
    // A report queued before the channel was torn down.
    if (tornDown())
        return;
    if (state == PocketStageICEStateLocalDescriptionReady) {
        sendSDPCommand();
    } else if (state == PocketStageICEStateConnected) {
        VZ_LOG(P7::Info, kChannelLog) << "ICE Connected!";
        // State and notice change under one lock, so a picture arriving on a transport thread
        // cannot reach the client before it has heard of Connected.
        std::lock_guard<std::recursive_mutex> locker(mutex);
        this->state = channel::IClient::Connected;
        client->setState(channel::IClient::Connected);
    }
}

void Channel::Impl::onErrorMainThread(unsigned error)
{
    VZ_LOG(P7::Error, kChannelLog) << "onError " << error;
    // An error queued before or during the teardown is of no more use to an owner who has already
    // disconnected.
    if (tornDown())
        return;
    didFailWithError(channel::errorCodeForTransportError(error));
}

// The text is already a complete command, built on the transport's thread, so it is sent as it is.
void Channel::Impl::onICECandidateMainThread(QString const& candidate)
{
    VZ_LOG(P7::Info, kChannelLog) << "send ICE Candidate cmd: " << candidate.size() << " characters";
    if (connection && !tornDown())
        connection->sendMessage(candidate);
}

void Channel::Impl::onWebSocketFailed(rendezvous::CommandError error)
{
    VZ_LOG(P7::Error, kChannelLog) << "onWebSocketFailed: " << rendezvous::commandErrorToString(error);
    didFailWithError(channel::errorCodeForRendezvousError(error));
}

void Channel::Impl::onWebAPIError(api::Error error)
{
    VZ_LOG(P7::Error, kChannelLog) << "onWebAPIError " << int(error);
    didFailWithError(channel::errorCodeForWebApiError(error));
}

void Channel::Impl::didFailWithError(channel::IClient::ErrorCode code)
{
    VZ_LOG(P7::Error, kChannelLog) << "didFailWithError " << int(code);
    {
        std::lock_guard<std::recursive_mutex> locker(mutex);
        // A socket often fails as a result of an earlier error. After RemoteLost, for example, a
        // SocketFailed is ignored and the client keeps RemoteLost; any other code replaces the
        // earlier one.
        if (code == channel::IClient::SocketFailed && errorCode != channel::IClient::NoError) {
            VZ_LOG(P7::Debug, kChannelLog) << "Ignore socket failed error";
            return;
        }
        errorCode = code;
    }
    // Called without the mutex: a client that answers with disconnect() goes on to take
    // transportLock, which must never be taken while the mutex is held.
    client->setErrorCode(code);
}

void Channel::Impl::onVideoFrame(PocketStageVideoFrame const* frame)
{
    if (!frame)
        return;
    std::lock_guard<std::recursive_mutex> locker(mutex);
    if (state != channel::IClient::Connected)
        return;
    int64_t const ms = frame->timestampNs / 1000000;
    int const limit = fpsLimit;
    // At a limit of 5 the gap is 1000 / 5 = 200 ms: after a picture at 1000, one at 1150 is
    // dropped and one at 1200 passes.
    if (limit > 0 && lastVideoFrameMs != -1 && lastVideoFrameMs + 1000 / limit > ms)
        return;
    // Only pictures passed on move the mark, so dropped ones do not put off the next.
    lastVideoFrameMs = ms;
    // Runs under the mutex, so disconnect() waits for a picture in progress, and none follows once
    // the client has heard Disconnecting.
    client->onVideoFrame(frame);
}

uint8_t* Channel::Impl::videoFrameBuffer(int32_t width, int32_t height)
{
    std::lock_guard<std::recursive_mutex> locker(mutex);
    // A null buffer is the answer whenever the channel is not Connected, in step with
    // onVideoFrame(), which drops pictures in those states.
    if (state != channel::IClient::Connected)
        return nullptr;
    return client->videoFrameBuffer(width, height);
}

void Channel::Impl::onAudioFrame(PocketStageAudioFrame const* frame)
{
    // An empty frame has nothing to convert, and a channel count of zero would give the conversion
    // no source.
    if (!frame || !frame->samples || frame->channels == 0 || frame->samplesPerChannel == 0)
        return;
    std::lock_guard<std::recursive_mutex> locker(mutex);
    if (state != channel::IClient::Connected)
        return;
    unsigned const frames = frame->samplesPerChannel;
    // Two floats per frame, so 480 frames need 960. The cast comes before the multiplication to
    // keep it from wrapping in unsigned, and the vector keeps its capacity, so calls of equal size
    // do not allocate again.
    audioBuffer.resize(std::size_t(frames) * 2);
    core::audio::helpers::convert(audioBuffer.data(), frames, 2, frame->samples, frames, frame->channels);
    // The buffer is stereo whatever the frame's channel count was.
    client->onAudioFrame(audioBuffer.data(), frames, 2, frame->sampleRate);
}

void Channel::Impl::onICECandidate(PocketStageICECandidate const* candidate)
{
    if (!candidate)
        return;
    // The strings are copied here, so nothing refers to the transport's memory once the queued
    // signal is delivered.
    channel::ICECandidateCommand const command(QString::fromUtf8(candidate->mid ? candidate->mid : ""),
                                               QString::fromUtf8(candidate->candidate ? candidate->candidate : ""),
                                               candidate->mLineIndex);
    emit owner->onICECandidate(compactText(command));
}

// The state is set to Disconnecting first, which stops frames and makes queued reports and late
// replies return early while the parts are taken down. A second call, also one made from the
// client's own setState(), returns at the test.
void Channel::Impl::disconnect()
{
    {
        std::lock_guard<std::recursive_mutex> locker(mutex);
        if (state == channel::IClient::Disconnecting || state == channel::IClient::Disconnected)
            return;
        state = channel::IClient::Disconnecting;
        client->setState(channel::IClient::Disconnecting);
    }
    // Done while the connection may still exist, so that a last answer sent from the callback can
    // go out.
    leaveRemoteControl();
    dropConnection();
    // Outside the mutex, because the transport takes its own lock before a callback asks for the
    // mutex; the reverse order here could deadlock.
    removeTransportChannel();
    {
        std::lock_guard<std::recursive_mutex> locker(mutex);
        // Announced last: by the time the client hears it, the connection has been dropped and the
        // transport channel removed.
        state = channel::IClient::Disconnected;
        client->setState(channel::IClient::Disconnected);
        lastVideoFrameMs = -1;
    }
    fpsLimit = -1;
    previewMode = false;
}

void Channel::Impl::leaveRemoteControl()
{
    if (!remoteControlClient)
        return;
    // Cleared before the callback, so that a disconnect from within it does not report the same
    // client twice.
    remoteControlClient = false;
    if (serverCallback)
        serverCallback->onRemoteControlClientDisconnected(this);
}

void Channel::Impl::setPreviewMode(bool on)
{
    // Stored before the constraints are sent, because sendMediaConstraintsCommand() reads the
    // limit from here.
    fpsLimit = on ? 5 : -1;
    // exchange() returns the earlier setting, so repeating the same value sends nothing. A change
    // made before the set-up is not lost, as the Ready reply carries the limit in force at that
    // time.
    if (previewMode.exchange(on) != on)
        sendMediaConstraintsCommand();
}

void Channel::Impl::signalNeedSamplesCount(unsigned frames)
{
    if (protocolVersion < 3)
        return;
    // Shared, so several readers may run at once, yet the channel cannot be removed in the middle
    // of the call. The caller must not hold the mutex.
    std::shared_lock<std::shared_mutex> locker(transportLock);
    if (transportMade)
        channel::transport::readAudio(&context, frames);
}

Channel::Channel(network::web::service::IServiceHost* host, channel::IClient* client, QString const& fromDeviceId,
                 QString const& toDeviceId, int remoteApiVersion, bool notOpenGL,
                 remote_control::IServerCallback* serverCallback)
    : d(std::make_unique<Impl>(this, host, client, fromDeviceId, toDeviceId, remoteApiVersion, notOpenGL,
                               serverCallback))
{
    // Queued explicitly, so the slot runs from the event loop and never inside the transport's
    // callback, whichever thread emitted the signal.
    QObject::connect(this, &Channel::onICEStateChangedSignal, d.get(), &Impl::onICEStateChangedMainThread,
                     Qt::QueuedConnection);
    QObject::connect(this, &Channel::onErrorSignal, d.get(), &Impl::onErrorMainThread, Qt::QueuedConnection);
    QObject::connect(this, &Channel::onICECandidate, d.get(), &Impl::onICECandidateMainThread, Qt::QueuedConnection);
}

// Takes the parts down without changing the state or telling the client, unlike disconnect();
// after a disconnect() each of the three steps finds nothing left to do.
Channel::~Channel()
{
    // An owner that did not disconnect: the remote-control API must not keep this channel as its client.
    d->leaveRemoteControl();
    d->dropConnection();
    // An owner that did not disconnect: the transport must not call into a freed handler.
    d->removeTransportChannel();
}

void Channel::connect()
{
    d->connect();
}

void Channel::disconnect()
{
    d->disconnect();
}

bool Channel::isConnected() const
{
    return d->isConnected();
}

void Channel::setPreviewMode(bool on)
{
    d->setPreviewMode(on);
}

void Channel::signalNeedSamplesCount(unsigned frames)
{
    d->signalNeedSamplesCount(frames);
}

// The pointer is good for as long as the Channel lives, but does not tell whether the transport
// has a channel for it at the moment.
PocketStageChannelContext* Channel::getContext()
{
    return &d->context;
}

} // namespace core::media::p2p

#include "channel.moc"
#include "moc_channel.cpp"
