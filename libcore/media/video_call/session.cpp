/*
 * Runs the signalling and the transport of one call. The caller's side creates the call through
 * the web API and joins the channel it gets; the answering side joins the channel of the
 * invitation and says Ready first. Once the peer's Ready has come the transport channel is made,
 * and descriptions and ICE candidates pass over the signalling channel until ICE connects. A
 * failure goes through stop(), which records the first cause and tells the client; the tear-down
 * itself is disconnect(). Transport events are queued to the session's thread, while frames reach
 * the client directly on the transport's.
 */
#include "libcore/media/video_call/session.h"

#include "libcore/audio/helpers.h"
#include "libcore/im/message.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/p2p/channel/commands.h"
#include "libcore/media/p2p/channel/sdp_modifier.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/misc/identity.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/get_stun_hosts_command.h"
#include "libcore/network/web/api/im/create_video_call_command.h"
#include "libcore/network/webSocket/i_channel_client.h"
#include "libcore/network/webSocket/i_channel_provider.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace core::media::video_call {

namespace {

constexpr vz::log::Channel kModule = vz::log::Channel::WebApi;

namespace api = core::network::web::api;
namespace ws = core::network::web_socket;
namespace channel = core::media::p2p::channel;
namespace transport = core::media::p2p::channel::transport;

QString compact(QJsonObject const& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The status code of a web API error: the request itself failed, access was denied, anything else.
int codeOfWebApiError(int error)
{
    switch (error) {
    case api::NetworkError:
        return 3;
    case api::AccessDenied:
        return 4;
    default:
        return 2;
    }
}

// The status code of a transport error; 0 for one the transport does not name.
int codeOfTransportError(unsigned error)
{
    // An error outside these cases gives 0, which stop() logs and otherwise ignores, so the call
    // goes on.
    switch (error) {
    case PocketStageErrorSystem:
        return 1;
    case PocketStageErrorRemoteDescription:
    case PocketStageErrorLocalDescription:
    case PocketStageErrorMediaFormat:
        return 2;
    case PocketStageErrorNetwork:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// Takes the callbacks of both the transport and the channel provider. As a QObject it is also the
// receiver of the queued signals and of the web commands' finished signals, so its destruction
// cuts those connections.
class Session::Impl final : public QObject, public PocketStageChannelHandler, public ws::IChannelClient
{
public:
    Impl(Session* owner, api::Client* api, ws::IChannelProvider* provider, ISessionClient* client, bool gpuAccelerated,
         ReplyTimerFactory replyTimers)
        : owner(owner), client(client), api(api), provider(provider), gpuAccelerated(gpuAccelerated),
          replyTimers(replyTimers ? std::move(replyTimers) : ReplyTimerFactory(&makeQtReplyTimer))
    {
        context.id = -1;
        // Set before the context goes to addChannel, since the transport's callbacks are to arrive
        // at this object.
        context.handler = this;
    }

    // ---- the transport's callbacks, on its threads

    void onICEStateChanged(uint32_t iceState) override { emit owner->onICEStateChangedSignal(iceState); }
    // Only emits: the queued connection made in the Session constructor moves the handling off the
    // transport's thread, where a tear-down would have to wait for this very callback.
    void onError(uint32_t error) override { emit owner->onErrorSignal(error); }

    void onVideoFrame(PocketStageVideoFrame const* frame) override
    {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            // Only the first picture sets the size. If 640 x 480 comes first and 1280 x 720 later,
            // videoFrameSize() still says 640 x 480.
            if (frameSize.width() < 0 || frameSize.height() < 0)
                frameSize = QSize(frame->width, frame->height);
        }
        // Called after the lock is released. The hub takes its own lock in here, and its addSink
        // holds that one while it asks for state(), so keeping ours would let the two threads
        // block each other.
        client->onVideoFrame(frame);
    }

    void onAudioFrame(PocketStageAudioFrame const* frame) override
    {
        if (!frame->samples || frame->channels == 0 || frame->samplesPerChannel == 0)
            return;
        // The client gets stereo whatever the peer sends: 480 samples of one channel become 960
        // values.
        std::size_t const values = std::size_t(frame->samplesPerChannel) * 2;
        // The buffer is kept between callbacks and resized only when the block length changes.
        if (audioScratch.size() != values)
            audioScratch.resize(values);
        core::audio::helpers::convert(audioScratch.data(), frame->samplesPerChannel, 2, frame->samples,
                                      frame->samplesPerChannel, frame->channels);
        client->onAudioFrame(audioScratch.data(), frame->samplesPerChannel, 2, frame->sampleRate);
    }

    void onICECandidate(PocketStageICECandidate const* candidate) override
    {
        // Null strings become empty ones. The command holds copies, so nothing points into the
        // transport's candidate when the queued signal is handled later.
        channel::ICECandidateCommand const command(QString::fromUtf8(candidate->mid ? candidate->mid : ""),
                                                   QString::fromUtf8(candidate->candidate ? candidate->candidate : ""),
                                                   candidate->mLineIndex);
        emit owner->onICECandidate(compact(command.toJSON()));
    }

    // ---- the signalling channel's callbacks, on the UI thread

    void onChannelMessage(core::im::Message const& message) override;
    void onLeaveChannel() override
    {
        // The tear-down still leaves the channel: that is what ends the messaging core's registration of it.
        VZ_LOG(P7::Info, kModule) << "onLeaveChannel";
        stop(8);
    }
    void onUserLeftChannel(QString const& userId, QString const& reason) override;
    void onUserJoinedChannel(QString const& userId) override
    {
        VZ_LOG(P7::Info, kModule) << "onUserJoinedChannel " << userId;
    }
    void onChannelError(ws::ErrorCode code) override
    {
        VZ_LOG(P7::Error, kModule) << "Websocket error: " << int(code);
        // A refusal gets the same code as a peer that never answered, any other channel error that
        // of a network failure.
        stop(code == ws::Refused ? 6 : 3);
    }

    // ---- the call

    void setState(State next)
    {
        // The client hears the change under the lock, so that no frame passes while it reacts.
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // Stored before the client is told, so that a client asking for the state from its
        // callback gets the new one. The mutex is recursive, which lets it ask, and lets callers
        // hold the lock already.
        state = next;
        client->setState(int(next));
    }

    bool over() const
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // Only a tear-down counts. A call that has a status code but was not disconnected yet is
        // not over.
        return state == Disconnecting || state == Disconnected;
    }

    void stop(int code);
    bool updateStunAndTurnHosts();
    void onStunAndTurnHosts(api::GetStunHostsCommand* command);
    bool createOutgoingVideoCall();
    void onOutgoingVideoCallCreated(api::im::CreateVideoCallCommand* command);
    void onWebApiError(int error, char const* what);
    void joinChannel();
    void sendReadyCommand();
    void sendCommand(channel::BaseCommand const& command);
    void processCommand(QJsonObject const& object);
    void handleReadyCommand(channel::ReadyCommand const& command);
    void handleSdpCommand(channel::SDPCommand const& command);
    void handleIceCandidateCommand(channel::ICECandidateCommand const& command);
    void createTransport();
    void onIceStateChangedMainThread(unsigned iceState);
    void onErrorMainThread(unsigned error);
    void sendSdpCommand();
    void removeTransport();

    Session* const owner;
    ISessionClient* const client;
    // Its address is handed to addChannel and to each later transport call, so it has to stay in
    // place until removeChannel.
    PocketStageChannelContext context{};
    // Comes from the web API's answer for an outgoing call and from the invitation for an incoming
    // one. While it is empty sendCommand() sends nothing.
    QString channelId;
    api::Client* const api;
    ws::IChannelProvider* const provider;
    // The transport reads the peer's description from these while it is set.
    std::string remoteSdp;
    std::string remoteSdpType;
    // A standard one, whose ordering ThreadSanitizer sees.
    mutable std::recursive_mutex mutex;
    // Under the mutex.
    State state = Idle;
    // 0 until the call has a cause to end. It is never set back, so a session serves a single
    // call.
    int statusCode = 0;
    QSize frameSize{-1, -1};

    // Starts at the local version and can only go down, when the peer's Ready names a lower one.
    int protocolVersion = kProtocolVersion;
    QString remoteUserId;
    bool isOutgoing = false;
    bool const gpuAccelerated;
    // Whether the signalling channel is joined, the peer's Ready came and the transport channel is made.
    bool joined = false;
    bool readyReceived = false;
    bool transportMade = false;
    // Used by the audio callback alone, hence outside the mutex.
    std::vector<float> audioScratch;
    channel::RemoteCandidateBudget candidateBudget;
    ReplyTimerFactory const replyTimers;
    // Null until joinChannel() makes it.
    std::unique_ptr<IReplyTimer> replyTimer;
};

// Records why the call ends and tells the client, but leaves the state, the channel and the
// transport as they are. From here on isConnected() is false and nothing more is sent to the peer;
// the rest ends with disconnect().
void Session::Impl::stop(int code)
{
    VZ_LOG(P7::Info, kModule) << "stop with status: " << code;
    if (code == 0)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // The first cause wins; later ones are only logged.
        if (statusCode != 0)
            return;
        statusCode = code;
    }
    // Outside the lock, because the client may answer with disconnect(), and removing the
    // transport waits for callbacks that may want this mutex.
    client->setStatusCode(code);
}

// ---- the web API

bool Session::Impl::updateStunAndTurnHosts()
{
    // The answer arrives in onStunAndTurnHosts(), which goes on with the call from where
    // callUser() or acceptIncomingCallFromUser() left it.
    auto* const command = new api::GetStunHostsCommand(api->accessToken());
    QObject::connect(command, &api::BaseCommand::finished, this, [this, command] { onStunAndTurnHosts(command); });
    if (!api->pushCommand(command)) {
        // A command that was not queued never finishes, so it is deleted here.
        delete command;
        stop(3);
        return false;
    }
    return true;
}

void Session::Impl::onStunAndTurnHosts(api::GetStunHostsCommand* command)
{
    if (command->error() != api::Success) {
        onWebApiError(command->error(), "update ice servers");
        return;
    }
    // A call torn down meanwhile goes no further.
    if (over())
        return;
    api::Host const stun = command->stunHost();
    api::Host const turn = command->turnHost();
    // The TURN server's user name and credential stay out of the log.
    VZ_LOG(P7::Info, kModule) << "Got ICE Servers " << stun.host << " " << turn.host;
    transport::setStunHost(stun.host);
    // Without a TURN host the transport's TURN setting is left alone.
    if (!turn.host.isEmpty())
        transport::setTurnHost(turn.host, turn.user, turn.pwd);
    // The incoming call has joined its channel by now and only owes its Ready; the outgoing one
    // has no channel yet.
    if (isOutgoing)
        createOutgoingVideoCall();
    else
        sendReadyCommand();
}

bool Session::Impl::createOutgoingVideoCall()
{
    VZ_LOG(P7::Info, kModule) << "Creating outgoing video call";
    // The answer to this command brings the id of the channel to join.
    auto* const command = new api::im::CreateVideoCallCommand(api->accessToken(), remoteUserId);
    QObject::connect(command, &api::BaseCommand::finished, this,
                     [this, command] { onOutgoingVideoCallCreated(command); });
    if (!api->pushCommand(command)) {
        delete command;
        stop(3);
        return false;
    }
    return true;
}

void Session::Impl::onOutgoingVideoCallCreated(api::im::CreateVideoCallCommand* command)
{
    if (command->error() != api::Success) {
        onWebApiError(command->error(), "create video call");
        return;
    }
    // A call torn down before the server answered joins nothing: no one would leave the channel again.
    if (over()) {
        VZ_LOG(P7::Info, kModule) << "The call ended before it was created";
        return;
    }
    channelId = command->channelId();
    VZ_LOG(P7::Info, kModule) << "Created video call, channel id: " << channelId;
    // A successful answer without an id is a failure too: there would be no channel to join, and
    // each command would be dropped unsent.
    if (channelId.isEmpty()) {
        stop(2);
        return;
    }
    joinChannel();
}

void Session::Impl::onWebApiError(int error, char const* what)
{
    VZ_LOG(P7::Error, kModule) << "onWebAPIError: " << error << " " << what;
    stop(codeOfWebApiError(error));
}

// ---- the signalling channel

void Session::Impl::joinChannel()
{
    // Set before the join, which may call onChannelError() at once. A client that then disconnects
    // leaves the channel only if this is set.
    joined = true;
    provider->joinChannel(channelId, this);
    // The join may have failed at once, and the client torn the call down from its callback.
    if (over())
        return;
    replyTimer = replyTimers();
    // The timer repeats, but only a first timeout has an effect, as the status code is set
    // afterwards. The peer's Ready or disconnect() stops it.
    replyTimer->start(kReplyTimeoutMs, [this] { owner->onReplyTimeout(); });
}

void Session::Impl::sendCommand(channel::BaseCommand const& command)
{
    if (channelId.isEmpty())
        return;
    provider->sendMessage(channelId, compact(command.toJSON()));
}

void Session::Impl::sendReadyCommand()
{
    VZ_LOG(P7::Info, kModule) << "sendReadyCommand";
    sendCommand(channel::ReadyCommand(core::misc::userId(), protocolVersion));
}

void Session::Impl::onChannelMessage(core::im::Message const& message)
{
    QString const text = message.text();
    // The text may hold a session description with its credentials: its size only.
    VZ_LOG(P7::Info, kModule) << "onWebSocketMessageReceived: " << text.size() << " characters";
    // Checked before the text is parsed, so that another member of the channel can neither steer
    // the call nor give it a description.
    if (message.senderUserId() != remoteUserId) {
        VZ_LOG(P7::Warning, kModule) << "Ignored a channel message from another member than the call's peer";
        return;
    }
    QJsonDocument const document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        VZ_LOG(P7::Warning, kModule) << "Invalid web socket message: " << text.size() << " characters";
        return;
    }
    processCommand(document.object());
}

void Session::Impl::processCommand(QJsonObject const& object)
{
    std::unique_ptr<channel::BaseCommand> const command(channel::BaseCommand::parse(object));
    if (command->invalid()) {
        VZ_LOG(P7::Warning, kModule) << "Dropped an invalid " << channel::commandTypeToString(command->type())
                                     << " command";
        return;
    }
    // The casts below rely on type() naming the class that parse() made.
    switch (command->type()) {
    case channel::ICECandidate:
        handleIceCandidateCommand(static_cast<channel::ICECandidateCommand const&>(*command));
        break;
    case channel::Ready:
        handleReadyCommand(static_cast<channel::ReadyCommand const&>(*command));
        break;
    case channel::Sdp:
        handleSdpCommand(static_cast<channel::SDPCommand const&>(*command));
        break;
    // Known commands that this session does not act on; they are passed over without the log line
    // for unsupported ones.
    case channel::RemoteControl:
    case channel::MediaConstraints:
        break;
    default:
        VZ_LOG(P7::Info, kModule) << "Unsupported command.";
        break;
    }
}

void Session::Impl::handleReadyCommand(channel::ReadyCommand const& command)
{
    VZ_LOG(P7::Info, kModule) << "handleReadyCommand: " << command.version << " " << command.deviceId;
    // One Ready a call: a second would make a second transport channel over the first.
    if (readyReceived) {
        VZ_LOG(P7::Warning, kModule) << "Ignored a second Ready of the peer";
        return;
    }
    if (over())
        return;
    readyReceived = true;
    if (replyTimer)
        replyTimer->stop();
    // Both sides settle on the lower version. With 10 here and 9 from the peer, the Ready sent
    // below and the transport's configuration carry 9.
    protocolVersion = std::min(protocolVersion, int(command.version));
    // The answering side has sent its Ready already, and that is what the caller replies to here.
    // Without this reply the other side would never make its transport.
    if (isOutgoing)
        sendReadyCommand();
    createTransport();
}

void Session::Impl::handleSdpCommand(channel::SDPCommand const& command)
{
    VZ_LOG(P7::Info, kModule) << "Handling SDP command";
    // The transport does not know the context before addChannel, so there is nothing to give the
    // description to.
    if (!transportMade) {
        VZ_LOG(P7::Warning, kModule) << "Dropped a session description that came before the peer's Ready";
        return;
    }
    remoteSdpType = command.sdpType.toStdString();
    remoteSdp = command.sdp.toStdString();
    VZ_LOG(P7::Info, kModule) << "Set remote SDP (" << command.sdpType << "): " << int(remoteSdp.size()) << " bytes";
    int const result =
        transport::setRemoteSDP(&context, PocketStageSessionDescription{remoteSdpType.c_str(), remoteSdp.c_str()});
    // Here 0 means success, unlike addChannel and setRemoteICECandidate, where it means failure. A
    // refused description ends the call, since no connection can come of it.
    if (result != 0) {
        VZ_LOG(P7::Error, kModule) << "Error setup remote SDP: " << result;
        stop(2);
    }
}

void Session::Impl::handleIceCandidateCommand(channel::ICECandidateCommand const& command)
{
    VZ_LOG(P7::Info, kModule) << "Handling ICE Candidate command";
    if (!transportMade) {
        VZ_LOG(P7::Warning, kModule) << "Dropped an ICE candidate that came before the peer's Ready";
        return;
    }
    // A peer that floods candidates, or sends a line that is no candidate, is not heard past the budget.
    if (!candidateBudget.take(command)) {
        VZ_LOG(P7::Warning, kModule) << "Dropped a remote ICE candidate past the channel's budget or malformed";
        return;
    }
    // The candidate below only points into these strings, so they must live until the call
    // returns.
    std::string const mid = command.mid.toStdString();
    std::string const sdp = command.sdp.toStdString();
    PocketStageICECandidate candidate{mid.c_str(), command.mLineIndex, sdp.c_str()};
    // A refused candidate is only logged: the call may still connect through another one.
    if (!transport::setRemoteICECandidate(&context, &candidate))
        VZ_LOG(P7::Error, kModule) << "Error set remote ICE candidate";
}

void Session::Impl::onUserLeftChannel(QString const& userId, QString const& reason)
{
    VZ_LOG(P7::Info, kModule) << "onUserLeftChannel: " << reason;
    // Another member's leaving does not end the call with the peer.
    if (!userId.isEmpty() && userId != remoteUserId) {
        VZ_LOG(P7::Warning, kModule) << "Ignored the leaving of another member than the call's peer";
        return;
    }
    // Any other reason, an empty one included, counts as an ordinary hang-up with code 5. An empty
    // user id is taken for the peer.
    if (reason == QLatin1String("rejected"))
        stop(7);
    else if (reason == QLatin1String("failed"))
        stop(1);
    else
        stop(5);
}

// ---- the transport

void Session::Impl::createTransport()
{
    // Runs once a call, after the versions are settled, because the configuration depends on the
    // agreed one.
    VZ_LOG(P7::Info, kModule) << "Creating p2p transport";
    PocketStageChannelConfig config{};
    config.mode = isOutgoing ? PocketStageChannelModeCallOutgoing : PocketStageChannelModeCallIncoming;
    config.protocolVersion = protocolVersion;
    config.sendsVideo = 1;
    config.reserved = 0;
    // Follows the agreed version, not the local one: 10 gives 1, 9 gives 0.
    config.answersReady = protocolVersion >= 10 ? 1 : 0;
    config.gpuUpload = gpuAccelerated ? 1 : 0;
    if (!transport::addChannel(&context, &config)) {
        VZ_LOG(P7::Error, kModule) << "Unable to create p2p transport";
        stop(1);
        return;
    }
    // Set only on success. It lets descriptions, candidates and ICE states through and tells
    // removeTransport() that there is something to remove.
    transportMade = true;
}

void Session::Impl::onIceStateChangedMainThread(unsigned iceState)
{
    VZ_LOG(P7::Info, kModule) << "onICEStateChanged: " << iceState;
    // The event was queued, so it may arrive after the transport was removed; the context must not
    // be used then.
    if (!transportMade)
        return;
    if (iceState == PocketStageICEStateLocalDescriptionReady) {
        sendSdpCommand();
    } else if (iceState == PocketStageICEStateConnected) {
        VZ_LOG(P7::Info, vz::log::Channel::Network) << "ICE Connected!";
        // Held over the check and the change, so that no other thread sees or makes a change in
        // between. Only a connecting call becomes connected: a repeated report, or one during the
        // tear-down, changes nothing.
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (state == Connecting)
            setState(Connected);
    }
}

void Session::Impl::sendSdpCommand()
{
    PocketStageSessionDescription const local = transport::getLocalSDP(&context);
    QString const type = QString::fromUtf8(local.type ? local.type : "");
    // The modifier works on a copy of the text, which is what the peer gets. A null description
    // becomes an empty string.
    QString const sdp = channel::SDPModifier(QStringLiteral("H264")).run(QString::fromUtf8(local.sdp ? local.sdp : ""));
    // The description carries the ICE credentials and the DTLS fingerprint: its type and size only.
    VZ_LOG(P7::Info, kModule) << "Send SDP: " << type << " " << sdp.size() << " characters";
    sendCommand(channel::SDPCommand(sdp, type, protocolVersion));
}

void Session::Impl::onErrorMainThread(unsigned error)
{
    VZ_LOG(P7::Error, kModule) << "onError: " << error;
    stop(codeOfTransportError(error));
}

void Session::Impl::removeTransport()
{
    if (!transportMade)
        return;
    // Cleared first, so that the destructor after a disconnect() does not remove the channel
    // twice. Callers must not hold the mutex, as the removal waits for callbacks that take it.
    transportMade = false;
    transport::removeChannel(&context);
}

// ---- Session

Session::Session(api::Client* api, ws::IChannelProvider* provider, ISessionClient* client, bool gpuAccelerated,
                 ReplyTimerFactory replyTimers)
    : d(std::make_unique<Impl>(this, api, provider, client, gpuAccelerated, std::move(replyTimers)))
{
    VZ_LOG(P7::Info, kModule) << "Local protocol version = " << kProtocolVersion;
    // These signals are emitted on the transport's threads. Queued to the Impl, they run on its
    // thread, one after another, and those still waiting when it is destroyed are dropped.
    connect(
        this, &Session::onICEStateChangedSignal, d.get(),
        [this](uint32_t iceState) { d->onIceStateChangedMainThread(iceState); }, Qt::QueuedConnection);
    connect(
        this, &Session::onErrorSignal, d.get(), [this](uint32_t error) { d->onErrorMainThread(error); },
        Qt::QueuedConnection);
    connect(
        this, &Session::onICECandidate, d.get(),
        [this](QString const& candidate) {
            // A candidate still in the queue after the tear-down is not sent: the channel has been
            // left by then.
            if (d->transportMade)
                d->provider->sendMessage(d->channelId, candidate);
        },
        Qt::QueuedConnection);
}

Session::~Session()
{
    // Nothing may call back into a session that is gone: not the transport's threads, not the channel provider.
    d->removeTransport();
    // After disconnect() joined is false, so the channel is left once. A session deleted without
    // it still leaves here, but reports no state to the client.
    if (d->joined && !d->channelId.isEmpty())
        d->provider->leaveChannel(d->channelId);
}

bool Session::callUser(QString userId)
{
    VZ_LOG(P7::Info, kModule) << "callUser: " << userId;
    d->remoteUserId = std::move(userId);
    d->isOutgoing = true;
    // Set before any request goes out, so that the client has heard Connecting by the time a
    // failure is reported.
    d->setState(Connecting);
    if (transport::needICEServers())
        return d->updateStunAndTurnHosts();
    // true means only that the first command was queued; how the call goes on reaches the client
    // through its callbacks.
    return d->createOutgoingVideoCall();
}

bool Session::acceptIncomingCallFromUser(QString userId, QString channelId)
{
    VZ_LOG(P7::Info, kModule) << "accept call user: " << userId << " channel: " << channelId;
    d->remoteUserId = std::move(userId);
    d->isOutgoing = false;
    d->channelId = std::move(channelId);
    d->setState(Connecting);
    // Joins before the servers are asked for, so the wait for the peer's Ready includes the time
    // that request takes.
    d->joinChannel();
    // The join failed at once and the client has torn the call down from its callback: no Ready
    // may follow.
    if (d->over())
        return false;
    if (transport::needICEServers())
        return d->updateStunAndTurnHosts();
    d->sendReadyCommand();
    return true;
}

void Session::disconnect()
{
    {
        // The check and the change to Disconnecting are one step. A second call, or one the client
        // makes from the state callback, returns at the check.
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        if (d->state == Disconnecting || d->state == Disconnected)
            return;
        d->setState(Disconnecting);
    }
    if (d->joined && !d->channelId.isEmpty()) {
        // Cleared before leaving, so that neither a callback from the provider nor the destructor
        // leaves again.
        d->joined = false;
        d->provider->leaveChannel(d->channelId);
    }
    if (d->replyTimer)
        d->replyTimer->stop();
    // Outside the lock: the transport's threads may be waiting for it in a callback that removal waits for.
    d->removeTransport();
    // Comes last, so that a client hearing Disconnected knows the channel is left, the timer
    // stopped and the transport removed.
    d->setState(Disconnected);
}

bool Session::isConnected() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    // After a failure this is false at once, while state() goes on saying Connected until
    // disconnect().
    return d->state == Connected && d->statusCode == 0;
}

int Session::state() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->state;
}

int Session::statusCode() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->statusCode;
}

QSize Session::videoFrameSize() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->frameSize;
}

QString Session::channelId() const
{
    // Read without the mutex, unlike the state and the status code, so it belongs to the thread
    // that runs the signalling.
    return d->channelId;
}

int Session::protocolVersion() const
{
    return d->protocolVersion;
}

void Session::readAudio(unsigned frames)
{
    // Not under the lock: the transport calls back from here under its own lock, which its threads hold when
    // they call onVideoFrame, which takes this one. The state only tells that the transport channel is there.
    if (state() == Connected)
        transport::readAudio(&d->context, frames);
}

void Session::sendAudio(PocketStageAudioFrame const* frame)
{
    // Held while sending. disconnect() needs the same lock to leave Connected before it removes
    // the transport, so no send is under way at the removal and none starts after it.
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    if (d->state == Connected && d->statusCode == 0)
        transport::sendAudio(&d->context, frame);
}

void Session::sendVideo(PocketStageVideoFrame const* frame)
{
    // The lock keeps the transport channel in place during the call, as in sendAudio().
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    if (d->state == Connected && d->statusCode == 0)
        transport::sendVideo(&d->context, frame);
}

void Session::onReplyTimeout()
{
    VZ_LOG(P7::Info, kModule) << "reply timeout";
    // The timer goes on firing until it is stopped; with a cause recorded there is nothing left to
    // report.
    if (statusCode() == 0)
        d->stop(6);
}

} // namespace core::media::video_call

#include "moc_session.cpp"
