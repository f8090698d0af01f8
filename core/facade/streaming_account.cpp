/*
 * Passes one service's sign-in, stream control and status between the interface and the engine's
 * service wrapper, holding no stream state of its own. Calls go down to the wrapper, and its
 * signals come back up as the account's, with the status converted by number. Without a wrapper,
 * the actions do nothing and the queries answer false, Idle, 0 or empty. YouTube needs extra care:
 * its category signal comes from a lookup object that the wrapper replaces, so the account
 * reconnects to the present one at each point where it may have changed.
 */
#include "core/core/core.h"
#include "core/facade/streaming.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/rtmp_service_logic_wrapper.h"
#include "libcore/network/web/service/base_rtmp_server_info.h"
#include "libcore/network/web/service/error.h"
#include "libcore/network/web/service/twitch/twitch_rtmp_server_info.h"
#include "libcore/network/web/service/youtube/youtube_rtmp_server_info.h"

#include <QPointer>

namespace core::facade {

namespace {

using Wrapper = core::media::rtmp::RTMPServiceLogicWrapper;

// The facade's values are the wrapper's own.
template <typename Facade, typename Engine> constexpr bool sameAsWrapper(Facade facade, Engine engine)
{
    return static_cast<std::int32_t>(facade) == static_cast<std::int32_t>(engine);
}
// statusOf converts by number alone, so a value renumbered on one side only must stop the build
// here.
static_assert(sameAsWrapper(StreamingServiceStatus::Idle, Wrapper::Idle) &&
              sameAsWrapper(StreamingServiceStatus::Requesting, Wrapper::Requesting) &&
              sameAsWrapper(StreamingServiceStatus::Connecting, Wrapper::Connecting) &&
              sameAsWrapper(StreamingServiceStatus::Streaming, Wrapper::Streaming) &&
              sameAsWrapper(StreamingServiceStatus::Disconnecting, Wrapper::Disconnecting));

Wrapper::ServiceType wrapperTypeOf(StreamingService service)
{
    switch (service) {
    case StreamingService::Facebook:
        return Wrapper::Facebook;
    case StreamingService::Twitch:
        return Wrapper::Twitch;
    case StreamingService::YouTube:
        break;
    }
    // YouTube leaves the switch by break and shares this return with any value outside the
    // enumeration.
    return Wrapper::YouTube;
}

StreamingServiceStatus statusOf(Wrapper::Status status)
{
    return static_cast<StreamingServiceStatus>(static_cast<std::int32_t>(status));
}

} // namespace

class StreamingAccount::Impl
{
public:
    Impl(StreamingAccount* owner, core::Core& root, StreamingService service)
        : q(owner), service(service), wrapper(root.broadcaster()->rtmpService(wrapperTypeOf(service)))
    {}

    // The YouTube lookup of the wrapper now: the wrapper makes a new one on every sign-out.
    core::network::web::service::YoutubeRtmpServerInfo* youtube() const
    {
        // Null for the other services too, which lets the category methods skip a service test of
        // their own.
        if (!wrapper || service != StreamingService::YouTube)
            return nullptr;
        return qobject_cast<core::network::web::service::YoutubeRtmpServerInfo*>(wrapper->service());
    }

    // Follows the categories of the wrapper's present YouTube lookup; the connection to a replaced one went with
    // it.
    void followService()
    {
        core::network::web::service::YoutubeRtmpServerInfo* const current = youtube();
        // Following the same lookup twice would deliver each completion twice. The QPointer turns
        // null when its lookup is destroyed, so a new lookup that happens to get the old address
        // still counts as new.
        if (!current || current == followed)
            return;
        followed = current;
        QObject::connect(current, &core::network::web::service::YoutubeRtmpServerInfo::videoCategoriesRequestComplete,
                         q, &StreamingAccount::videoCategoriesRequestComplete);
    }

    StreamingAccount* const q;
    StreamingService const service;
    Wrapper* const wrapper;
    QPointer<core::network::web::service::YoutubeRtmpServerInfo> followed;
};

StreamingAccount::StreamingAccount(core::Core& root, StreamingService service, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, root, service))
{
    Wrapper* const wrapper = d->wrapper;
    if (!wrapper)
        return;
    // The wrapper lives and signals on the interface thread.
    connect(wrapper, &Wrapper::tokenStateChanged, this, &StreamingAccount::tokenStateChanged);
    connect(wrapper, &Wrapper::transStateChanged, this, &StreamingAccount::transStateChanged);
    connect(wrapper, &Wrapper::streamingStateChanged, this, &StreamingAccount::streamingStateChanged);
    connect(wrapper, &Wrapper::statusChanged, this, [this](Wrapper::Status status) {
        // Reconnects before the status goes out, so a listener that asks for categories in
        // response already gets their completion signal.
        d->followService();
        emit statusChanged(statusOf(status));
    });
    // Covers the lookup that exists from the start, before any status change.
    d->followService();
}

StreamingAccount::~StreamingAccount() = default;

StreamingService StreamingAccount::service() const
{
    return d->service;
}

bool StreamingAccount::hasToken() const
{
    return d->wrapper && d->wrapper->hasToken();
}

void StreamingAccount::login()
{
    // Both tests count: streaming may be wanted while the status still reads Idle, and a sign-in
    // under way shows only in the status.
    if (!d->wrapper || d->wrapper->isStreamActive() || d->wrapper->status() != Wrapper::Idle)
        return;
    d->wrapper->login();
}

void StreamingAccount::clearToken()
{
    if (!d->wrapper)
        return;
    d->wrapper->clearToken();
    // Must come after clearToken, which replaces the lookup; called earlier, it would find the old
    // one already followed and return.
    d->followService();
}

bool StreamingAccount::isStreamActive() const
{
    return d->wrapper && d->wrapper->isStreamActive();
}

StreamingServiceStatus StreamingAccount::status() const
{
    return d->wrapper ? statusOf(d->wrapper->status()) : StreamingServiceStatus::Idle;
}

void StreamingAccount::activateStream()
{
    if (d->wrapper)
        d->wrapper->activateStream();
}

void StreamingAccount::deactivateStream()
{
    if (d->wrapper)
        d->wrapper->deactivateStream();
}

qint64 StreamingAccount::durationMs() const
{
    // The wrapper's duration is read only in the Streaming state, so Connecting and Disconnecting
    // give 0.
    if (!d->wrapper || d->wrapper->status() != Wrapper::Streaming)
        return 0;
    // A negative duration is reported as 0.
    return qMax<qint64>(0, d->wrapper->duration());
}

QMap<QString, QString> StreamingAccount::twitchServers() const
{
    if (!d->wrapper || d->service != StreamingService::Twitch)
        return {};
    // The lookup's own list wins when it has entries. An empty list, or a service object of
    // another type, falls through to the list in the wrapper's specific data.
    if (auto const* const twitch =
            qobject_cast<core::network::web::service::TwitchRtmpServerInfo const*>(d->wrapper->service())) {
        QMap<QString, QString> servers = twitch->serverList();
        if (!servers.isEmpty())
            return servers;
    }
    core::network::web::service::SpecificRTMPServerData const& data = d->wrapper->specificData();
    // That data may belong to another service, so its kind is checked before the Twitch list is
    // read.
    return data.isTwitch() ? data.twitchServerList() : QMap<QString, QString>();
}

QMap<QString, QString> StreamingAccount::videoCategories() const
{
    auto const* const youtube = d->youtube();
    return youtube ? youtube->videoCategories() : QMap<QString, QString>();
}

void StreamingAccount::requestVideoCategories()
{
    // Connects before asking, so that even a request that completes at once is reported.
    d->followService();
    if (auto* const youtube = d->youtube())
        youtube->requestVideoCategories();
}

} // namespace core::facade
