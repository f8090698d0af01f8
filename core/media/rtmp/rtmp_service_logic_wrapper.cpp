/*
 * Turns logins, lookups and stream events into one status and a few signals. A start has two
 * halves: activateStream() notes the wish in streamActive and asks the service for its server
 * info; serviceClientFinished() later reads that flag to decide whether to list the server and
 * open its stream. From then on the stream's state changes drive everything through
 * streamStateChanged(). The status is computed on demand from the stream and requestStatus, and
 * updateStatus() announces it only when it has changed.
 */
#include "core/media/rtmp/rtmp_service_logic_wrapper.h"

#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "libcore/network/web/service/base_rtmp_server_info.h"
#include "libcore/network/web/service/error.h"
#include "libcore/network/web/service/facebook/facebook_rtmp_server_info.h"
#include "libcore/network/web/service/twitch/twitch_rtmp_server_info.h"
#include "libcore/network/web/service/youtube/youtube_rtmp_server_info.h"
#include "libcore/settings/rtmp_server_info.h"

#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace core::media::rtmp {

using core::network::web::service::BaseRtmpServerInfo;

// A QObject so that it can be the context of the connections and be watched by a QPointer; its
// connections end when it is destroyed with the wrapper.
class RTMPServiceLogicWrapper::Impl : public QObject
{
public:
    Impl(RTMPServiceLogicWrapper* owner, ServiceType type, core::network::web::service::IServiceHost* host,
         BroadcastManager* broadcast);

    void createService();
    IBroadcastStream* findStream() const;
    Status currentStatus() const;
    bool isBusy() const;
    bool isMoving() const;
    void updateStatus();

    void serviceClientFinished();
    void tokenChanged();
    void synchronizeStream();
    void streamStateChanged(IBroadcastStreamState state);
    void setStreamActive(bool active);
    BroadcastManager* manager() const { return broadcast; }

    RTMPServiceLogicWrapper* const owner;
    ServiceType const serviceType;
    core::network::web::service::IServiceHost* const host;
    BroadcastManager* const broadcast;
    std::unique_ptr<BaseRtmpServerInfo> service;
    // Streaming is wanted, which can be well before a stream is open: activateStream() sets it
    // ahead of the lookup, and a stream seen opening sets it too.
    bool streamActive = false;
    // Either 0 or 1, the numbers of Idle and Requesting; currentStatus() falls back to it when no
    // stream is opening, open or closing.
    std::uint8_t requestStatus = 0;
    std::int32_t lastStatus = 0;
    // The stream whose state changes are followed: connected once per stream object.
    QPointer<IBroadcastStream> followed;
};

RTMPServiceLogicWrapper::Impl::Impl(RTMPServiceLogicWrapper* owner, ServiceType type,
                                    core::network::web::service::IServiceHost* host, BroadcastManager* broadcast)
    : owner(owner), serviceType(type), host(host), broadcast(broadcast)
{
    createService();
}

void RTMPServiceLogicWrapper::Impl::createService()
{
    std::unique_ptr<BaseRtmpServerInfo> made;
    switch (serviceType) {
    case YouTube:
        made = std::make_unique<core::network::web::service::YoutubeRtmpServerInfo>(host);
        break;
    case Facebook:
        made = std::make_unique<core::network::web::service::FacebookRtmpServerInfo>();
        break;
    case Twitch:
        made = std::make_unique<core::network::web::service::TwitchRtmpServerInfo>();
        break;
    default:
        throw std::logic_error("Unknown service type");
    }
    service = std::move(made);
    connect(service.get(), &BaseRtmpServerInfo::finished, this, [this]() { serviceClientFinished(); });
    connect(service.get(), &BaseRtmpServerInfo::tokenChanged, this, [this]() { tokenChanged(); });
}

// Matches the uid of the current server info, ignoring case, so "AB1" finds "ab1". Searched anew
// on each call, as the manager's list changes; null without a manager or a match.
IBroadcastStream* RTMPServiceLogicWrapper::Impl::findStream() const
{
    BroadcastManager* const broadcast = manager();
    if (!broadcast)
        return nullptr;
    QString const uid = service->serverInfo().uid;
    for (IBroadcastStream* stream : broadcast->streams())
        if (stream->info().uid.compare(uid, Qt::CaseInsensitive) == 0)
            return stream;
    return nullptr;
}

RTMPServiceLogicWrapper::Status RTMPServiceLogicWrapper::Impl::currentStatus() const
{
    if (IBroadcastStream* stream = findStream()) {
        IBroadcastStreamState const state = stream->state();
        // The cast below counts on Opening, Opened and Closing being 0, 1 and 2: adding 2 then
        // gives Connecting (2), Streaming (3) and Disconnecting (4). A Closed stream counts like
        // none.
        if (state == IBroadcastStreamState::Opening || state == IBroadcastStreamState::Opened ||
            state == IBroadcastStreamState::Closing)
            return static_cast<Status>(static_cast<int>(state) + 2);
    }
    return static_cast<Status>(requestStatus);
}

bool RTMPServiceLogicWrapper::Impl::isBusy() const
{
    IBroadcastStream* stream = findStream();
    return stream && stream->state() != IBroadcastStreamState::Closed;
}

bool RTMPServiceLogicWrapper::Impl::isMoving() const
{
    IBroadcastStream* stream = findStream();
    return stream &&
           (stream->state() == IBroadcastStreamState::Opening || stream->state() == IBroadcastStreamState::Closing);
}

// transStateChanged goes out only when the in-between flag flips, and before statusChanged. From
// Requesting (1) to Connecting (2) both are emitted; from Connecting (2) to Disconnecting (4) only
// statusChanged is.
void RTMPServiceLogicWrapper::Impl::updateStatus()
{
    Status const status = currentStatus();
    if (status == lastStatus)
        return;
    auto const inTransition = [](int value) { return value == Connecting || value == Disconnecting; };
    if (inTransition(status) != inTransition(lastStatus))
        emit owner->transStateChanged(inTransition(status));
    // Stored before the signal, so a slot that leads back here compares with the new status and
    // does not announce it twice.
    lastStatus = status;
    emit owner->statusChanged(status);
}

void RTMPServiceLogicWrapper::Impl::setStreamActive(bool active)
{
    streamActive = active;
    emit owner->streamingStateChanged(active);
}

void RTMPServiceLogicWrapper::Impl::serviceClientFinished()
{
    // The request is over whatever its result; cleared first, so that the updateStatus() calls
    // below no longer report Requesting.
    requestStatus = 0;
    core::network::web::service::Error const error = service->error();
    if (error.type != core::network::web::service::Error::None) {
        updateStatus();
        setStreamActive(false);
        emit owner->requestError(error);
        return;
    }
    // No start is waiting: this was a plain login or lookup, or deactivateStream() called the
    // start off meanwhile. The answer opens nothing.
    if (!streamActive) {
        updateStatus();
        if (service->isNewConnection())
            emit owner->needShowRTMPConnectDialogAfterLogin();
        return;
    }
    if (IBroadcastStream* stream = findStream()) {
        stream->open();
        return;
    }
    if (BroadcastManager* broadcast = manager())
        broadcast->addServer(service->serverInfo());
    // The list is searched again for the stream of the server just added. If there is still none,
    // the start is given up and the wish withdrawn.
    if (IBroadcastStream* stream = findStream()) {
        stream->open();
        return;
    }
    updateStatus();
    setStreamActive(false);
}

void RTMPServiceLogicWrapper::Impl::tokenChanged()
{
    emit owner->tokenStateChanged(service->hasToken());
}

void RTMPServiceLogicWrapper::Impl::synchronizeStream()
{
    IBroadcastStream* stream = findStream();
    if (!stream)
        return;
    // The stream list can change many times while one stream lives; without this test each change
    // would add another connection. The QPointer turns null with its stream, so a successor is
    // connected too.
    if (followed != stream) {
        followed = stream;
        connect(stream, &IBroadcastStream::stateChanged, this,
                [this](IBroadcastStreamState state) { streamStateChanged(state); });
    }
    if ((stream->state() == IBroadcastStreamState::Opening || stream->state() == IBroadcastStreamState::Opened) &&
        !streamActive)
        setStreamActive(true);
    updateStatus();
}

void RTMPServiceLogicWrapper::Impl::streamStateChanged(IBroadcastStreamState state)
{
    switch (state) {
    case IBroadcastStreamState::Opening:
        if (!streamActive)
            setStreamActive(true);
        updateStatus();
        break;
    case IBroadcastStreamState::Opened:
        emit owner->streamOpened();
        updateStatus();
        break;
    case IBroadcastStreamState::Closing:
        // deactivateStream() clears the flag before it closes the stream, so
        // streamingStateChanged(false) is not sent a second time here.
        if (streamActive)
            setStreamActive(false);
        updateStatus();
        break;
    case IBroadcastStreamState::Closed:
        if (BroadcastManager* broadcast = manager())
            broadcast->removeServer(service->serverInfo());
        // Still set when the stream closed without passing through Closing. The flag is cleared
        // directly, not by setStreamActive(), so that statusChanged goes out before
        // streamingStateChanged(false).
        if (streamActive) {
            streamActive = false;
            updateStatus();
            emit owner->streamingStateChanged(false);
        } else {
            updateStatus();
        }
        break;
    }
}

RTMPServiceLogicWrapper::RTMPServiceLogicWrapper(ServiceType type, core::network::web::service::IServiceHost* host,
                                                 BroadcastManager* manager)
    : d(std::make_unique<Impl>(this, type, host, manager))
{
    qRegisterMetaType<core::network::web::service::Error>("core::network::web::service::Error");
    // The broadcast manager makes its wrappers while it is being built, before it can list its streams: the
    // stream list is followed from the next turn of the event loop on.
    QPointer<Impl> impl(d.get());
    // The timer has no context object, so the QPointer guards it: if the wrapper is destroyed
    // before it fires, nothing is connected.
    QTimer::singleShot(0, [impl]() {
        if (!impl)
            return;
        if (BroadcastManager* broadcast = impl->manager())
            connect(broadcast, &BroadcastManager::streamListChanged, impl.data(),
                    [impl]() { impl->synchronizeStream(); });
    });
}

RTMPServiceLogicWrapper::~RTMPServiceLogicWrapper() = default;

void RTMPServiceLogicWrapper::login()
{
    if (d->isBusy())
        return;
    // Set before the call: if the service finished inside it, setting this afterwards would
    // overwrite the 0 from serviceClientFinished().
    d->requestStatus = 1;
    d->updateStatus();
    d->service->login(d->host);
}

void RTMPServiceLogicWrapper::requestServerInfo()
{
    if (d->isBusy())
        return;
    d->requestStatus = 1;
    d->updateStatus();
    d->service->requestServerInfo(d->host);
}

void RTMPServiceLogicWrapper::activateStream()
{
    if (d->isMoving() || d->streamActive)
        return;
    // Must precede the lookup, since serviceClientFinished() opens a stream only while this flag
    // is set.
    d->setStreamActive(true);
    // The entry of an earlier lookup goes: every start asks for a fresh ingest.
    if (BroadcastManager* broadcast = d->manager())
        broadcast->removeServer(d->service->serverInfo());
    d->requestStatus = 1;
    d->updateStatus();
    d->service->requestServerInfo(d->host);
}

void RTMPServiceLogicWrapper::deactivateStream()
{
    if (d->isMoving() || !d->streamActive)
        return;
    // During a first lookup there is no stream to close: clearing the flag is what calls the start
    // off, and the status stays Requesting until the answer comes.
    d->setStreamActive(false);
    if (IBroadcastStream* stream = d->findStream()) {
        stream->close();
        d->updateStatus();
    }
}

void RTMPServiceLogicWrapper::clearToken()
{
    if (d->isMoving() || d->streamActive)
        return;
    d->service->clearToken();
    d->createService();
    d->streamActive = false;
    // The old service's connections went with it, so an answer still due cannot reset this;
    // Requesting is taken back here.
    d->requestStatus = 0;
    d->updateStatus();
}

bool RTMPServiceLogicWrapper::isStreamActive() const
{
    return d->streamActive;
}

bool RTMPServiceLogicWrapper::inTransitionState() const
{
    Status const status = d->currentStatus();
    return status == Connecting || status == Disconnecting;
}

// True only once the stream is open, whereas isStreamActive() is true from the moment streaming is
// wanted.
bool RTMPServiceLogicWrapper::streamActualActive() const
{
    return d->currentStatus() == Streaming;
}

RTMPServiceLogicWrapper::Status RTMPServiceLogicWrapper::status() const
{
    return d->currentStatus();
}

bool RTMPServiceLogicWrapper::hasToken() const
{
    return d->service->hasToken();
}

RTMPServiceLogicWrapper::ServiceType RTMPServiceLogicWrapper::serviceType() const
{
    return d->serviceType;
}

BaseRtmpServerInfo* RTMPServiceLogicWrapper::service() const
{
    return d->service.get();
}

std::int64_t RTMPServiceLogicWrapper::duration() const
{
    IBroadcastStream* stream = d->findStream();
    return stream ? stream->duration() : 0;
}

core::network::web::service::SpecificRTMPServerData const& RTMPServiceLogicWrapper::specificData() const
{
    return d->service->specificData();
}

} // namespace core::media::rtmp

#include "moc_rtmp_service_logic_wrapper.cpp"
