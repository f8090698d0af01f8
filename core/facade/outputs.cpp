/*
 * Puts the engine's recorder, broadcasts, NDI output, virtual camera and snapshots behind one
 * QObject with plain values and signals. The constructor connects the engine's signals to the
 * facade's, and the methods fetch the engine object from m_root on each call and ask it directly,
 * so no copy of its state can go stale here. Calls that start or stop an output mostly check the
 * engine's state first and refuse when it does not fit. What they return says whether the request
 * was passed on; the outcome arrives later as a signal.
 */
#include "core/facade/outputs.h"

#include "core/core/core.h"
#include "core/media/recorder/state.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "core/media/rtmp/rtmp_service_logic_wrapper.h"
#include "core/video/driver/i_driver.h"
#include "core/video/recorder/recorder.h"
#include "core/virtual_device/virtual_device.h"
#include "libcore/media/ndi/broadcaster.h"
#include "libcore/media/pixel_format.h"
#include "libcore/misc/process.h"
#include "libcore/network/web/service/error.h"
#include "libcore/settings/general.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/snapshotter.h"

#include <QSet>

#include <algorithm>

namespace core::facade {

namespace {

using core::media::rtmp::IBroadcastStream;
using core::media::rtmp::IBroadcastStreamState;

// The facade's values are the engine's own, handed on as they come.
template <typename Facade, typename Engine> constexpr bool same(Facade facade, Engine engine)
{
    // Compares by number, since the conversions below cast by number. Being constexpr, it can
    // serve the static_asserts.
    return static_cast<std::int32_t>(facade) == static_cast<std::int32_t>(engine);
}
// Covers just the values named here: a value added to an engine enum needs its facade twin and a
// line of its own.
static_assert(same(RecordingFailure::DiskFull, core::media::Error::DiskFull) &&
              same(RecordingFailure::InvalidOutputFilePath, core::media::Error::InvalidOutputFilePath) &&
              same(RecordingFailure::MaximumFileSizeReached, core::media::Error::MaximumFileSizeReached) &&
              same(RecordingFailure::NoWritePermission, core::media::Error::NoWritePermission) &&
              same(RecordingFailure::OutputFolderMissing, core::media::Error::OutputFolderMissing));
// recordingState() casts without a table, so a renumbered value must stop the build here;
// otherwise it would show as a wrong state at run time.
static_assert(same(RecordingState::Starting, core::media::recorder::State::Starting) &&
              same(RecordingState::Recording, core::media::recorder::State::Recording) &&
              same(RecordingState::Stopping, core::media::recorder::State::Stopping) &&
              same(RecordingState::Stopped, core::media::recorder::State::Stopped) &&
              same(RecordingState::Paused, core::media::recorder::State::Paused));
static_assert(same(BroadcastState::Opening, IBroadcastStreamState::Opening) &&
              same(BroadcastState::Opened, IBroadcastStreamState::Opened) &&
              same(BroadcastState::Closing, IBroadcastStreamState::Closing) &&
              same(BroadcastState::Closed, IBroadcastStreamState::Closed));
static_assert(same(BroadcastQueueState::Normal, core::media::rtmp::BroadcastingStatus::Normal) &&
              same(BroadcastQueueState::Warning, core::media::rtmp::BroadcastingStatus::Warning) &&
              same(BroadcastQueueState::Alarm, core::media::rtmp::BroadcastingStatus::Alarm) &&
              same(BroadcastQueueState::Critical, core::media::rtmp::BroadcastingStatus::Critical));

// Correct only while the asserts above hold, as the number is taken over unchanged.
BroadcastState broadcastStateOf(IBroadcastStreamState state)
{
    return static_cast<BroadcastState>(static_cast<std::int32_t>(state));
}

// A stream that is still opening counts too, so it can be closed before it goes live. The stream
// must not be null; callers check that first.
bool isOpeningOrLive(IBroadcastStream const* stream)
{
    IBroadcastStreamState const state = stream->state();
    return state == IBroadcastStreamState::Opening || state == IBroadcastStreamState::Opened;
}

// The listed stream of that server uid, compared as the manager compares its entries; null when none is.
IBroadcastStream* streamOf(core::media::rtmp::BroadcastManager* manager, QString const& uid)
{
    // Without this, an empty uid would match a listed stream whose own uid is empty.
    if (uid.isEmpty())
        return nullptr;
    // The list may hold null entries. Letter case is ignored, so "AB1" finds a stream listed as
    // "ab1".
    for (IBroadcastStream* const stream : manager->streams())
        if (stream && stream->info().uid.compare(uid, Qt::CaseInsensitive) == 0)
            return stream;
    return nullptr;
}

// Relays each listed stream's state changes as the facade's plain signal. The manager replaces its streams when the
// stored server list changes, so every new list is walked again; a stream is watched once.
class StreamStateRelay : public QObject
{
public:
    // As a child of outputs the relay is deleted with it. Watching at once covers the streams
    // already listed, for which no list signal will come.
    StreamStateRelay(core::media::rtmp::BroadcastManager* manager, Outputs* outputs)
        : QObject(outputs), manager(manager), outputs(outputs)
    {
        watch();
    }

    // Can be called any number of times: streams already in the set are passed over. Connecting
    // one again would emit each of its state changes twice.
    void watch()
    {
        for (IBroadcastStream* const stream : manager->streams()) {
            if (!stream || watched.contains(stream))
                continue;
            watched.insert(stream);
            // A new stream may be created at the address of a deleted one. If the old address
            // stayed in the set, the new stream would pass for watched and its states would never
            // be relayed.
            connect(stream, &QObject::destroyed, this, [this, stream] { watched.remove(stream); });
            connect(stream, &IBroadcastStream::stateChanged, this, [this, stream](IBroadcastStreamState state) {
                // The uid is read when the state changes, not when the stream was first watched.
                emit outputs->broadcastStreamStateChanged(stream->info().uid, broadcastStateOf(state));
            });
        }
    }

private:
    core::media::rtmp::BroadcastManager* const manager;
    Outputs* const outputs;
    // Holds addresses only to tell streams apart; they are never dereferenced through this set.
    QSet<QObject*> watched;
};

} // namespace

Outputs::Outputs(core::Core& root, QObject* parent) : QObject(parent), m_root(root)
{
    // Registered under their full names so that these values can travel through queued
    // connections, which need the type known at run time.
    qRegisterMetaType<RecordingState>("core::facade::RecordingState");
    qRegisterMetaType<BroadcastState>("core::facade::BroadcastState");
    qRegisterMetaType<BroadcastQueueState>("core::facade::BroadcastQueueState");
    qRegisterMetaType<StreamingService>("core::facade::StreamingService");

    // Each engine object signals on the interface thread, where it lives; an automatic connection queues whatever
    // would come from elsewhere.
    core::VirtualDevice* const device = m_root.virtualDevice();
    // A change in the clients and a change in their resolution end in the same signal; a listener
    // reads cameraClients() again for either.
    connect(device, &core::VirtualDevice::videoClientsChanged, this, &Outputs::cameraClientsChanged);
    connect(device, &core::VirtualDevice::clientsResolutionChanged, this, &Outputs::cameraClientsChanged);
    connect(device, &core::VirtualDevice::extensionInstallationInProgress, this, &Outputs::cameraExtensionInstalling);
    connect(device, &core::VirtualDevice::cameraContested, this, &Outputs::cameraContested);
    connect(&m_root, &core::Core::streamingEnabled, this, [this] { emit streamingEnabledChanged(true); });
    connect(&m_root, &core::Core::streamingDisabled, this, [this] { emit streamingEnabledChanged(false); });

    core::video::Recorder* const recorder = m_root.recorder();
    connect(recorder, &core::video::Recorder::stateChanged, this,
            [this] { emit recordingStateChanged(recordingState()); });
    connect(recorder, &core::video::Recorder::timeChanged, this, &Outputs::recordingTimeChanged);
    connect(recorder, &core::video::Recorder::failed, this, &Outputs::recordingFailed);
    connect(recorder, &core::video::Recorder::filesCreated, this, &Outputs::recordingSaved);

    core::media::rtmp::BroadcastManager* const manager = m_root.broadcaster();
    using core::media::rtmp::BroadcastManager;
    connect(manager, &BroadcastManager::changeState, this, [this] { emit broadcastStateChanged(broadcastState()); });
    // The relay takes a new list's streams before the list's signal leaves, so a listener that looks a stream up
    // on it also hears that stream's next state.
    auto* const relay = new StreamStateRelay(manager, this);
    // Qt calls slots in the order they were connected, so this connection must stay ahead of the
    // next one.
    connect(manager, &BroadcastManager::streamListChanged, relay, &StreamStateRelay::watch);
    connect(manager, &BroadcastManager::streamListChanged, this, &Outputs::broadcastStreamsChanged);
    connect(manager, &BroadcastManager::streamingEnabled, this, [this] { emit broadcastEnabledChanged(true); });
    connect(manager, &BroadcastManager::streamingDisabled, this, [this] { emit broadcastEnabledChanged(false); });
    connect(manager, &BroadcastManager::streamError, this,
            [this](core::media::rtmp::ServerInfo const& info) { emit broadcastFailed(info.name); });
    connect(manager, &BroadcastManager::broadcastQueueStateChanged, this,
            [this](core::media::rtmp::BroadcastingStatus status) {
                // A plain cast by number, covered by the BroadcastQueueState asserts above.
                emit broadcastQueueStateChanged(static_cast<BroadcastQueueState>(static_cast<std::int32_t>(status)));
            });

    using Wrapper = core::media::rtmp::RTMPServiceLogicWrapper;
    // Pairs the engine's service type with the facade's, so that one loop can connect all three
    // services.
    struct Service
    {
        Wrapper::ServiceType type;
        StreamingService service;
    };
    for (Service const service :
         {Service{Wrapper::YouTube, StreamingService::YouTube}, Service{Wrapper::Facebook, StreamingService::Facebook},
          Service{Wrapper::Twitch, StreamingService::Twitch}}) {
        Wrapper* const wrapper = manager->rtmpService(service.type);
        // A service without a wrapper is left out, and its signals then never come.
        if (!wrapper)
            continue;
        // Copied so the lambda holds the value itself; the loop variable is gone by the time the
        // signal fires.
        StreamingService const which = service.service;
        connect(wrapper, &Wrapper::needShowRTMPConnectDialogAfterLogin, this,
                [this, which] { emit streamingServiceConnectRequested(which); });
        connect(wrapper, &Wrapper::requestError, this, [this](core::network::web::service::Error const& error) {
            using core::network::web::service::Error;
            // These two error types are reported as network trouble; any other type is passed on
            // with network set to false.
            bool const network = error.type == Error::TokenRequestFailed || error.type == Error::NetworkError;
            emit streamingServiceFailed(error.message, network, error.url);
        });
        connect(wrapper, &Wrapper::streamOpened, this, &Outputs::streamingServiceStreamOpened);
    }

    core::media::ndi::Broadcaster* const ndi = m_root.ndiBroadcaster();
    using core::media::ndi::Broadcaster;
    connect(ndi, &Broadcaster::broadcastingBegins, this, [this] { emit ndiStateChanged(true); });
    connect(ndi, &Broadcaster::broadcastingEnds, this, [this] { emit ndiStateChanged(false); });
    connect(ndi, &Broadcaster::errorBeginningBroadcasting, this,
            [this](Broadcaster::ServerInfo const& info) { emit ndiFailed(info.name); });
    // The receivers are counted on the video thread, which sends frames: the count reaches the interface queued.
    connect(ndi, &Broadcaster::connectionsCountChanged, this, &Outputs::ndiConnectionsCountChanged,
            Qt::QueuedConnection);

    core::video::Snapshotter* const snapshotter = m_root.snapshotter();
    connect(snapshotter, &core::video::Snapshotter::onCreated, this, &Outputs::snapshotTaken);
    connect(snapshotter, &core::video::Snapshotter::onFailed, this, &Outputs::snapshotFailed);
}

Outputs::~Outputs() = default;

bool Outputs::isCameraExtensionEnabled() const
{
    return m_root.virtualDevice()->isExtensionEnabled();
}

void Outputs::installCameraExtension()
{
    m_root.virtualDevice()->installExtension();
}

QString Outputs::cameraName() const
{
    return core::settings::globalSettings()->general()->virtualWebcamName();
}

// An invalid name is refused before the settings are touched. False can also come from the
// settings themselves.
bool Outputs::setCameraName(QString const& name)
{
    if (!isValidCameraName(name))
        return false;
    return core::settings::globalSettings()->general()->setVirtualWebcamName(name);
}

bool Outputs::isValidCameraName(QString const& name)
{
    return core::settings::General::isValidVirtualWebcamName(name);
}

QVector<CameraClient> Outputs::cameraClients() const
{
    QVector<CameraClient> clients;
    for (core::video::driver::ClientInfo const& info : m_root.clientsInfo()) {
        CameraClient client;
        client.pid = info.pid;
        // Sizes that are zero or negative are given as 0, so -1 becomes 0 while 1280 stays 1280.
        client.width = info.width > 0 ? info.width : 0;
        client.height = info.height > 0 ? info.height : 0;
        client.fps = info.fps;
        clients.append(client);
    }
    return clients;
}

bool Outputs::isStreamingEnabled() const
{
    return m_root.isStreamingEnabled();
}

void Outputs::enableStreaming(bool enabled)
{
    m_root.enableStreaming(enabled);
}

// Without a video core the answer is false.
bool Outputs::isRenderWhileHidden() const
{
    core::video::ICore const* const video = m_root.videoCore();
    return video && video->isRenderWhileHidden();
}

void Outputs::setRenderWhileHidden(bool enabled)
{
    // Without a video core the value is dropped, not kept for later.
    if (core::video::ICore* const video = m_root.videoCore())
        video->setRenderWhileHidden(enabled);
}

// Software stands in as the answer while there is no video core.
core::video::RenderType Outputs::renderTypeInForce() const
{
    core::video::ICore const* const video = m_root.videoCore();
    return video ? video->renderType() : core::video::RenderType::Software;
}

RecordingState Outputs::recordingState() const
{
    // The cast relies on the RecordingState asserts at the top.
    return static_cast<RecordingState>(static_cast<std::int32_t>(m_root.recorder()->state()));
}

bool Outputs::startRecording()
{
    core::video::Recorder* const recorder = m_root.recorder();
    // Only a stopped recorder can be started. A paused one is resumed with pauseRecording(false),
    // and one that is still stopping is refused until it reaches Stopped.
    if (recorder->state() != core::media::recorder::State::Stopped)
        return false;
    // Set before each start, so a recording takes the frame size in force at that moment and not
    // that of the previous one.
    recorder->setFrameSize(m_root.videoCore()->frameSize());
    recorder->start();
    return true;
}

bool Outputs::stopRecording()
{
    using core::media::recorder::State;
    core::video::Recorder* const recorder = m_root.recorder();
    State const state = recorder->state();
    // Stopping and Stopped are left out, so a second call while the first stop is under way
    // returns false and does not reach the recorder.
    if (state != State::Starting && state != State::Recording && state != State::Paused)
        return false;
    recorder->stop();
    return true;
}

bool Outputs::pauseRecording(bool paused)
{
    using core::media::recorder::State;
    core::video::Recorder* const recorder = m_root.recorder();
    // Each direction needs its own starting state: pausing needs Recording, resuming needs Paused.
    // Pausing twice therefore returns false the second time.
    if (recorder->state() != (paused ? State::Recording : State::Paused))
        return false;
    recorder->pause(paused);
    return true;
}

QString Outputs::recordedFile() const
{
    return m_root.recorder()->lastOutputFile();
}

QString Outputs::recordingsFolder() const
{
    core::settings::Recordings* const recordings = m_root.settings()->recordings();
    // An empty string means the recordings settings are not available.
    return recordings ? recordings->folder() : QString();
}

BroadcastState Outputs::broadcastState() const
{
    return broadcastStateOf(m_root.broadcaster()->state());
}

QVector<BroadcastStreamInfo> Outputs::broadcastStreams() const
{
    QVector<BroadcastStreamInfo> infos;
    for (IBroadcastStream const* const stream : m_root.broadcaster()->streams()) {
        // Null entries are passed over, so the result can be shorter than the manager's list.
        if (!stream)
            continue;
        // Taken once, so the uid and the name come from the same record.
        core::media::rtmp::ServerInfo const server = stream->info();
        BroadcastStreamInfo info;
        info.uid = server.uid;
        info.name = server.name;
        info.state = broadcastStateOf(stream->state());
        info.durationMs = stream->duration();
        infos.append(info);
    }
    return infos;
}

bool Outputs::isBroadcastEnabled() const
{
    return m_root.broadcaster()->isStreamingEnabled();
}

bool Outputs::enableBroadcast(bool enabled)
{
    core::media::rtmp::BroadcastManager* const manager = m_root.broadcaster();
    // Needed for switching off as well as on: while the manager is opening, closing or closed,
    // both are refused.
    if (manager->state() != IBroadcastStreamState::Opened)
        return false;
    manager->enableStreaming(enabled);
    return true;
}

void Outputs::stopAllBroadcasts()
{
    // A copy: closing a stream may change the manager's list.
    QList<IBroadcastStream*> const streams = m_root.broadcaster()->streams();
    for (IBroadcastStream* const stream : streams)
        if (stream && isOpeningOrLive(stream))
            stream->close();
}

bool Outputs::openBroadcast(QString const& uid)
{
    IBroadcastStream* const stream = streamOf(m_root.broadcaster(), uid);
    // A stream that is still closing cannot be opened yet; the caller has to wait for its Closed
    // state.
    if (!stream || stream->state() != IBroadcastStreamState::Closed)
        return false;
    stream->open();
    return true;
}

// Also ends an attempt that is still opening; false means there is no such stream or it is already
// closing or closed.
bool Outputs::closeBroadcast(QString const& uid)
{
    IBroadcastStream* const stream = streamOf(m_root.broadcaster(), uid);
    if (!stream || !isOpeningOrLive(stream))
        return false;
    stream->close();
    return true;
}

// Makes sure the manager lists the stored server with that uid, without opening its stream.
// Calling it again is harmless, since a listed server returns true at once.
bool Outputs::registerBroadcastServer(QString const& uid)
{
    core::media::rtmp::BroadcastManager* const manager = m_root.broadcaster();
    if (streamOf(manager, uid))
        return true;
    core::settings::Rtmp* const rtmp = m_root.settings()->rtmp();
    // An empty uid arrives here because streamOf finds nothing for it; it is refused so that it
    // cannot match a stored server with no uid.
    if (uid.isEmpty() || !rtmp)
        return false;
    for (core::media::rtmp::ServerInfo const& server : rtmp->servers())
        if (server.uid.compare(uid, Qt::CaseInsensitive) == 0) {
            manager->addServer(server);
            // The first match is enough, so the same uid is not added twice if it is stored twice.
            break;
        }
    // Looked up again to see what the manager really lists: false when the uid is not among the
    // stored servers or no stream came of adding it.
    return streamOf(manager, uid) != nullptr;
}

BroadcastQueueState Outputs::broadcastQueueState() const
{
    return static_cast<BroadcastQueueState>(static_cast<std::int32_t>(m_root.broadcaster()->broadcastQueueState()));
}

bool Outputs::isNdiStarted() const
{
    return m_root.ndiBroadcaster()->isStarted();
}

void Outputs::startNdi(QString const& sourceName)
{
    core::media::ndi::Broadcaster* const ndi = m_root.ndiBroadcaster();
    // A running broadcast keeps its source name. To use another name, stopNdi() has to come first.
    if (ndi->isStarted())
        return;
    ndi->startBroadcast(core::media::ndi::Broadcaster::ServerInfo{sourceName});
}

void Outputs::stopNdi()
{
    m_root.ndiBroadcaster()->stopBroadcast();
}

int Outputs::ndiConnectionsCount() const
{
    core::media::ndi::Broadcaster const* const ndi = m_root.ndiBroadcaster();
    // No count is asked for while the broadcast is off, and a negative count is given as 0, so -1
    // becomes 0.
    return ndi->isStarted() ? qMax(0, ndi->connectionsCount()) : 0;
}

bool Outputs::takeSnapshot()
{
    core::video::Snapshotter* const snapshotter = m_root.snapshotter();
    // One snapshot at a time: a request made while another is running is refused, not queued. The
    // result comes through snapshotTaken or snapshotFailed.
    if (snapshotter->isRunning())
        return false;
    snapshotter->take();
    return true;
}

bool Outputs::isSnapshotRunning() const
{
    return m_root.snapshotter()->isRunning();
}

QString Outputs::snapshotsFolder() const
{
    core::settings::Snapshots* const snapshots = m_root.settings()->snapshots();
    return snapshots ? snapshots->folder() : QString();
}

// Joins the camera's clients with the running processes to get their names. The order is that of
// the process list, and a client whose process is not found there is left out.
QList<QPair<std::uint32_t, QString>> Outputs::cameraClientProcesses() const
{
    QList<QPair<std::uint32_t, QString>> processes;
    QVector<CameraClient> const clients = cameraClients();
    // Saves walking the process list when nobody uses the camera.
    if (clients.isEmpty())
        return processes;
    // Process identifiers count by their low 32 bits, as the menu compares them.
    for (auto const& process : core::misc::process::enumerate()) {
        // Both sides are cut to 32 bits before comparing, so an identifier of 0x100000010 counts
        // as 0x10.
        auto const pid = std::uint32_t(process.first);
        bool const client = std::any_of(clients.cbegin(), clients.cend(),
                                        [pid](CameraClient const& c) { return std::uint32_t(c.pid) == pid; });
        if (client)
            processes.append({pid, process.second});
    }
    return processes;
}

QIcon Outputs::applicationIcon(int pid) const
{
    // A negative pid would turn into a huge unsigned number, so it is passed as 0 instead.
    return core::misc::process::icon(static_cast<unsigned long>(pid > 0 ? pid : 0));
}

bool Outputs::activateCameraClient(int pid)
{
    if (pid <= 0)
        return false;
    QVector<CameraClient> const clients = cameraClients();
    // Only a process that is using the camera right now can be brought forward. The list is read
    // afresh, so a client that has just left is refused.
    if (std::none_of(clients.cbegin(), clients.cend(), [pid](CameraClient const& c) { return c.pid == pid; }))
        return false;
    return core::misc::process::activateApp(static_cast<unsigned long>(pid));
}

} // namespace core::facade

#include "moc_outputs.cpp"
