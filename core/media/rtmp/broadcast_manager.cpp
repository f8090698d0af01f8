/*
 * Turns the opening and closing of single streams into adds and removes on one broadcaster, and
 * the broadcaster's reports back into stream states. A stream's opening signal leads to
 * streamOpening, which refreshes the encoder options and hands the server over; later reports find
 * the stream again by its ServerInfo and move it on. After such a move updateState derives one
 * overall state from the listed streams and locks or unlocks the stored server list. Queue length
 * reports take a separate path, which grades the backlog and pauses or resumes the broadcast.
 */
#include "core/media/rtmp/broadcast_manager.h"

#include "core/media/rtmp/broadcast_stream.h"
#include "core/media/rtmp/broadcaster.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/metrics/action.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "libcore/video/interfaces/i_core.h"

#include <QSize>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace core::media::rtmp {

namespace {

constexpr vz::log::Channel kManagerModule = vz::log::Channel::Streaming;

} // namespace

// A QObject so that it can be the context of the connections below: reports emitted on the
// broadcaster's threads are queued to this object's thread, and the connections end with it.
class BroadcastManager::Impl : public QObject
{
public:
    Impl(BroadcastManager* owner, core::settings::Rtmp* settings, core::video::ICore* video,
         core::network::web::service::IServiceHost* host);
    ~Impl() override;

    void addServer(ServerInfo const& info);
    void removeServer(ServerInfo const& info);
    void updateStreams();
    void updateEncoderOptions();
    void streamOpening(ServerInfo const& info);
    void streamClosing(ServerInfo const& info);
    void broadcasterError();
    void errorBeginningBroadcasting(ServerInfo const& info);
    void broadcastingBegins(ServerInfo const& info);
    void broadcastingEnds(ServerInfo const& info);
    void onBroadcastingQueueLengthChanged(unsigned long long length);
    void updateState();
    BroadcastStream* findStream(ServerInfo const& info) const;

    BroadcastManager* const owner;
    core::settings::Rtmp* const settings;
    core::video::ICore* const video;
    // Owned through raw pointers: each is deleted by updateStreams or the destructor, or handed to
    // `removed`.
    std::vector<BroadcastStream*> streams;
    // Streams taken out of the list; they live on until the manager goes.
    std::vector<std::unique_ptr<BroadcastStream>> removed;
    std::unique_ptr<Broadcaster> broadcaster;
    // Derived from the streams by updateState alone; a stream's own state can change before this
    // value follows.
    IBroadcastStreamState state = IBroadcastStreamState::Closed;
    // The status announced last, against which the next queue length report is compared.
    BroadcastingStatus queueStatus = BroadcastingStatus::Normal;
    std::map<RTMPServiceLogicWrapper::ServiceType, std::unique_ptr<RTMPServiceLogicWrapper>> services;

private:
    core::settings::Rtmp* rtmpSettings() const { return settings; }
};

BroadcastManager::Impl::Impl(BroadcastManager* owner, core::settings::Rtmp* settings, core::video::ICore* video,
                             core::network::web::service::IServiceHost* host)
    : owner(owner), settings(settings), video(video)
{
    // Checked before the first connection, because everything below uses these pointers. The
    // exception leaves the manager's constructor as well, so no half-made manager remains.
    if (!settings || !video || !host)
        throw std::invalid_argument(
            "The broadcast manager needs the RTMP settings, the video engine and a service host");
    // Both types are signal arguments, and a queued connection can only copy arguments whose type
    // is registered under the name used in the signal.
    qRegisterMetaType<ServerInfo>("core::media::rtmp::ServerInfo");
    qRegisterMetaType<BroadcastingStatus>("core::media::rtmp::BroadcastingStatus");

    broadcaster = std::make_unique<Broadcaster>();
    connect(broadcaster.get(), &Broadcaster::error, this, [this]() { broadcasterError(); });
    connect(broadcaster.get(), &Broadcaster::errorBeginningBroadcasting, this,
            [this](ServerInfo const& info) { errorBeginningBroadcasting(info); });
    connect(broadcaster.get(), &Broadcaster::broadcastingBegins, this,
            [this](ServerInfo const& info) { broadcastingBegins(info); });
    connect(broadcaster.get(), &Broadcaster::broadcastingEnds, this,
            [this](ServerInfo const& info) { broadcastingEnds(info); });
    // The length may be reported while the broadcaster holds its encoder lock, and the handler
    // calls setPauseStreaming, which takes the same lock. Queued delivery keeps the handler out of
    // that call on whichever thread it is made.
    connect(
        broadcaster.get(), &Broadcaster::queueLengthChanged, this,
        [this](unsigned long long length) { onBroadcastingQueueLengthChanged(length); }, Qt::QueuedConnection);

    connect(rtmpSettings(), &core::settings::Rtmp::listServerInfoChanged, this, [this]() {
        // The settings refuse a new list while any stream is live, so this only guards against a caller that
        // writes the store past them.
        try {
            updateStreams();
        } catch (std::exception const& e) {
            // Stopped here because an exception must not pass from a slot into Qt's signal code.
            // The old streams are still in place then, as updateStreams checks before it deletes.
            VZ_LOG(P7::Error, kManagerModule) << "The server list changed during a broadcast: " << e.what();
        }
    });
    updateStreams();

    core::settings::Encoder* encoder = rtmpSettings()->getEncoderSettings();
    // One refresh serves all these signals; the options are not set here, since streamOpening does
    // so before a server is added.
    auto const refresh = [this]() { updateEncoderOptions(); };
    connect(encoder, &core::settings::Encoder::videoEncoderTypeChanged, this, refresh);
    connect(encoder, &core::settings::Encoder::videoBitrateChanged, this, refresh);
    connect(encoder, &core::settings::Encoder::presetChanged, this, refresh);
    connect(encoder, &core::settings::Encoder::audioBitrateChanged, this, refresh);
    connect(encoder, &core::settings::Encoder::useRecommendedVideoBitratesChanged, this, refresh);
    connect(video, &core::video::ICore::frameSizeChanged, this, refresh);
    connect(video, &core::video::ICore::fpsUpdated, this, refresh);

    for (auto const type :
         {RTMPServiceLogicWrapper::YouTube, RTMPServiceLogicWrapper::Facebook, RTMPServiceLogicWrapper::Twitch})
        services[type] = std::make_unique<RTMPServiceLogicWrapper>(type, host, owner);
}

BroadcastManager::Impl::~Impl()
{
    // The broadcaster goes first: while ending it can still report the end of a broadcast directly
    // to broadcastingEnds, which walks the streams, so they must be alive until it is gone.
    broadcaster.reset();
    for (BroadcastStream* stream : streams)
        delete stream;
    streams.clear();
    removed.clear();
    services.clear();
}

BroadcastStream* BroadcastManager::Impl::findStream(ServerInfo const& info) const
{
    for (BroadcastStream* stream : streams)
        if (stream->info() == info)
            return stream;
    return nullptr;
}

void BroadcastManager::Impl::addServer(ServerInfo const& info)
{
    // An equal entry would make findStream ambiguous, so a duplicate in the stored list gets no
    // second stream.
    if (findStream(info))
        return;
    auto* stream = new BroadcastStream(info);
    // Direct, so that the server has been handed to the broadcaster and the settings are locked by
    // the time open() returns to its caller.
    connect(
        stream, &BroadcastStream::opening, this, [this](ServerInfo const& opening) { streamOpening(opening); },
        Qt::DirectConnection);
    connect(
        stream, &BroadcastStream::closing, this, [this](ServerInfo const& closing) { streamClosing(closing); },
        Qt::DirectConnection);
    streams.push_back(stream);
    emit owner->streamListChanged();
}

void BroadcastManager::Impl::removeServer(ServerInfo const& info)
{
    BroadcastStream* const stream = findStream(info);
    if (!stream)
        return;
    streams.erase(std::find(streams.begin(), streams.end(), stream));
    // Ownership moves from the list to `removed`, so pointers given out by streams() stay valid.
    // Later reports about this server no longer find the stream and are ignored.
    removed.emplace_back(stream);
    emit owner->streamListChanged();
}

void BroadcastManager::Impl::updateStreams()
{
    // All streams are checked before the first is deleted, so the exception leaves the list as it
    // was.
    for (BroadcastStream* stream : streams)
        if (stream->state() != IBroadcastStreamState::Closed)
            throw std::runtime_error("IBroadcastStream != Closed");
    for (BroadcastStream* stream : streams)
        delete stream;
    streams.clear();
    for (ServerInfo const& info : rtmpSettings()->servers())
        addServer(info);
}

// Collects the current values afresh on every call. The broadcaster returns early when nothing
// differs, so only a real change restarts its encoders.
void BroadcastManager::Impl::updateEncoderOptions()
{
    QSize const size = video->frameSize();
    unsigned int const fps = video->fps();
    core::settings::Encoder* encoder = rtmpSettings()->getEncoderSettings();
    unsigned int const videoBitrate = encoder->videoBitrate();
    core::media::encoder::AACEncoderOptions audio{};
    audio.bitrateType = encoder->audioBitrateType();
    audio.bitRate = encoder->audioBitrate();
    audio.vbrQuality = encoder->audioSoundQualityForVBR();
    VZ_LOG(P7::Debug, kManagerModule) << "setOptions: width = " << size.width() << " height = " << size.height();
    broadcaster->setOptions(videoBitrate, size, fps, audio);
}

void BroadcastManager::Impl::streamOpening(ServerInfo const& info)
{
    // Must come before addServer, which builds the new connection from the options the broadcaster
    // holds at that moment.
    updateEncoderOptions();
    broadcaster->addServer(info);
    updateState();
    int working = 0;
    // One stream Opened and another Opening count as 2. A server that addServer refused at once is
    // already Closed here and is not counted.
    for (BroadcastStream* stream : streams)
        if (stream->state() == IBroadcastStreamState::Opening || stream->state() == IBroadcastStreamState::Opened)
            ++working;
    core::metrics::Action action(QStringLiteral("working_rtmp_servers"), working,
                                 core::metrics::ActionTrackingType::Maximum, QStringLiteral("common"));
}

void BroadcastManager::Impl::streamClosing(ServerInfo const& info)
{
    // The stream stays Closing until the broadcaster lets go of the connection and reports
    // broadcastingEnds. For a server still connecting that report can arrive inside this very
    // call.
    broadcaster->removeServer(info);
}

void BroadcastManager::Impl::broadcastingBegins(ServerInfo const& info)
{
    if (BroadcastStream* stream = findStream(info)) {
        stream->setState(IBroadcastStreamState::Opened);
        updateState();
    }
}

void BroadcastManager::Impl::broadcastingEnds(ServerInfo const& info)
{
    if (BroadcastStream* stream = findStream(info)) {
        stream->setState(IBroadcastStreamState::Closed);
        updateState();
    }
}

void BroadcastManager::Impl::errorBeginningBroadcasting(ServerInfo const& info)
{
    BroadcastStream* stream = findStream(info);
    if (!stream)
        return;
    // The broadcaster has dropped the failed connection itself, but only this call stops the
    // encoders and resets the timeline when no connected server is left.
    broadcaster->removeServer(info);
    stream->setState(IBroadcastStreamState::Closed);
    updateState();
    // Sent last, so a listener finds the stream Closed and can call open() again, which works from
    // no other state.
    emit owner->streamError(info);
}

// An error of the whole broadcast closes every listed stream at once, so updateState arrives at
// Closed and unlocks the server list.
void BroadcastManager::Impl::broadcasterError()
{
    for (BroadcastStream* stream : streams)
        stream->setState(IBroadcastStreamState::Closed);
    updateState();
    emit owner->error();
}

// The most active state wins, in the order Opened, Opening, Closing: one stream Opened and one
// Closing give Opened. Closed needs every stream closed, or an empty list.
void BroadcastManager::Impl::updateState()
{
    auto const any = [this](IBroadcastStreamState wanted) {
        return std::any_of(streams.begin(), streams.end(),
                           [wanted](BroadcastStream* stream) { return stream->state() == wanted; });
    };
    if (any(IBroadcastStreamState::Opened))
        state = IBroadcastStreamState::Opened;
    else if (any(IBroadcastStreamState::Opening))
        state = IBroadcastStreamState::Opening;
    else if (any(IBroadcastStreamState::Closing))
        state = IBroadcastStreamState::Closing;
    else
        state = IBroadcastStreamState::Closed;
    // Runs on every pass, not just on a change, so several lock() calls can come before one
    // unlock().
    if (state == IBroadcastStreamState::Closed)
        rtmpSettings()->unlock();
    else
        rtmpSettings()->lock();
    emit owner->changeState();
}

void BroadcastManager::Impl::onBroadcastingQueueLengthChanged(unsigned long long length)
{
    // The queue length is in milliseconds, the setting in seconds. With a setting of 10 s the
    // limit is 10000, alarm 9000 and warning 5000; the comparisons are strict, so 5000 is still
    // Normal and 5001 is Warning.
    auto const limit = static_cast<std::uint32_t>(core::settings::Rtmp::defaultSamplesQueueLengthS() * 1000.0);
    auto const alarm = static_cast<std::uint32_t>(0.9 * limit);
    auto const warning = static_cast<std::uint32_t>(0.5 * limit);
    BroadcastingStatus status = BroadcastingStatus::Normal;
    if (length > limit)
        status = BroadcastingStatus::Critical;
    else if (length > alarm)
        status = BroadcastingStatus::Alarm;
    else if (length > warning)
        status = BroadcastingStatus::Warning;
    // Reports come with every sample; only a change of status goes on to the pause, the log and
    // the signal.
    if (status == queueStatus)
        return;
    queueStatus = status;
    broadcaster->setPauseStreaming(length > limit);
    // Whole seconds for the log, rounded down: 5999 ms shows as 5.
    unsigned long long const seconds = length / 1000;
    switch (status) {
    case BroadcastingStatus::Normal:
        VZ_LOG(P7::Info, kManagerModule) << "Queue size: NORMAL";
        break;
    case BroadcastingStatus::Warning:
        VZ_LOG(P7::Warning, kManagerModule) << "Queue size: WARNING " << seconds << " s";
        break;
    case BroadcastingStatus::Alarm:
        VZ_LOG(P7::Error, kManagerModule) << "Queue size: ALARM " << seconds << " s";
        break;
    case BroadcastingStatus::Critical:
        VZ_LOG(P7::Error, kManagerModule) << "Queue size: Critical " << seconds << " s";
        break;
    }
    emit owner->broadcastQueueStateChanged(status);
}

BroadcastManager::BroadcastManager(core::settings::Rtmp* settings, core::video::ICore* video,
                                   core::network::web::service::IServiceHost* services)
    : d(std::make_unique<Impl>(this, settings, video, services))
{}

// Defined here, where Impl is complete, as the unique_ptr needs the full type to delete it.
BroadcastManager::~BroadcastManager() = default;

IBroadcastStreamState BroadcastManager::state() const
{
    return d->state;
}

// The list is a copy but the streams stay the manager's. A change of the stored server list
// deletes them, so a kept pointer must not be used after one.
QList<IBroadcastStream*> BroadcastManager::streams() const
{
    QList<IBroadcastStream*> list;
    for (BroadcastStream* stream : d->streams)
        list.append(stream);
    return list;
}

SampleStealer* BroadcastManager::getSampleStealer()
{
    return d->broadcaster->getSampleStealer();
}

void BroadcastManager::addServer(ServerInfo const& info)
{
    d->addServer(info);
}

void BroadcastManager::removeServer(ServerInfo const& info)
{
    d->removeServer(info);
}

bool BroadcastManager::isStreamingEnabled() const
{
    // No negation is missing: despite its name, isStreamingPaused() answers true while the
    // broadcast is not paused.
    return d->broadcaster->isStreamingPaused();
}

void BroadcastManager::enableStreaming(bool on)
{
    bool const before = isStreamingEnabled();
    // The broadcaster takes the opposite sense, true for pause, and ignores the call without a
    // connected server; hence the comparison with the state before.
    d->broadcaster->setPauseStreaming(!on);
    // As the engine root's own switch: a call that changed nothing (the same state, or no stream connected to
    // pause) is not announced.
    if (isStreamingEnabled() == before)
        return;
    if (on)
        emit streamingEnabled();
    else
        emit streamingDisabled();
}

BroadcastingStatus BroadcastManager::broadcastQueueState() const
{
    return d->queueStatus;
}

RTMPServiceLogicWrapper* BroadcastManager::rtmpService(RTMPServiceLogicWrapper::ServiceType type) const
{
    // Looked up with find, since operator[] would add an empty entry for an unknown type.
    auto const found = d->services.find(type);
    return found == d->services.end() ? nullptr : found->second.get();
}

bool isRtmpBroadcastingAvailable()
{
    return true;
}

} // namespace core::media::rtmp

#include "moc_broadcast_manager.cpp"
