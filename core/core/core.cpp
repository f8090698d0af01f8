#include "core/core/core.h"

#include "core/core/sample_sender.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "core/media/rtmp/sample_stealer.h"
#include "core/video/driver/i_driver.h"
#include "core/video/recorder/recorder.h"
#include "core/virtual_device/virtual_device_environment.h"
#include "libcore/api/manager.h"
#include "libcore/api/remote_control_channel.h"
#include "libcore/audio/core.h"
#include "libcore/data/export/export_manager.h"
#include "libcore/data/import/import_manager.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/im/core.h"
#include "libcore/info/introspector.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/ip_camera/connector.h"
#include "libcore/media/ip_camera/onvif_scanner.h"
#include "libcore/media/ndi/broadcaster.h"
#include "libcore/media/ndi/find/explorer.h"
#include "libcore/media/p2p/phone/factory.h"
#include "libcore/media/video_call/factory.h"
#include "libcore/misc/thumbnail/provider.h"
#include "libcore/misc/update_checker.h"
#include "libcore/network/download_manager.h"
#include "libcore/network/http.h"
#include "libcore/network/invite_token_listener.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/notification/client.h"
#include "libcore/network/webSocket/client.h"
#include "libcore/settings/general.h"
#include "libcore/settings/network.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/settings.h"
#include "libcore/telemetry/telemetry_info_capturer.h"
#include "libcore/templates/templates.h"
#include "libcore/video/core.h"
#include "libcore/video/effects/effect_pack_download_manager.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/gallery/explorer.h"
#include "libcore/video/snapshotter.h"
#include "libcore/video/virtual_background/core.h"
#include "platform/audio/virtual_microphone.h"

#include <QTextStream>

#include <exception>

namespace core {

namespace {

// Where the background library keeps its link to the favourites.
QStringList const kVirtualBackgroundSettingsPath{QStringLiteral("application"), QStringLiteral("core"),
                                                 QStringLiteral("virtual_background_library")};

// The process-wide engine singletons, brought up before the services and taken down after them.
void initializeSingletons()
{
    network::init();
    settings::initializeGlobalSettings();
    media::camera::Explorer::initialize();
    video::effects::Explorer::initialize();
}

void deinitializeSingletons()
{
    settings::deinitializeGlobalSettings();
    if (video::effects::Explorer::isInitialized())
        video::effects::Explorer::deinitialize();
    if (media::camera::Explorer::isInitialized())
        media::camera::Explorer::deinitialize();
    network::deinit();
}

} // namespace

// The services, in the order they are declared here; the teardown depends on it.
class Core::Impl : public QObject
{
public:
    Impl(Core* core, VirtualDevice::Environment environment) : owner(core), virtualDevice(std::move(environment)) {}
    ~Impl() override;

    void initialize();
    void startVirtualMicrophone();

    void updateRenderingState();
    void onClientsChanged();

    // Nothing may leave a slot: a failure is logged and the event loop goes on.
    template <typename Slot> static void guarded(Slot&& slot)
    {
        try {
            slot();
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::App) << "Engine root: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::App) << "Engine root: unknown exception";
        }
    }

    Core* const owner;
    // The first consumer of the sample sender, and the last object to go.
    VirtualDevice virtualDevice;
    SampleSender sampleSender;
    std::unique_ptr<video::Core> videoCore;
    // The device end of the virtual audio device: the microphone other applications record the program mix from.
    std::unique_ptr<platform::audio::VirtualMicrophone> virtualMicrophone;
    // Reads the live scene's sound from the video core, so it goes before it.
    std::unique_ptr<audio::Core> audioCore;
    std::unique_ptr<video::Snapshotter> snapshotter;
    std::unique_ptr<video::gallery::Explorer> galleryExplorer;
    std::unique_ptr<misc::UpdateChecker> updateChecker;
    std::unique_ptr<network::Manager> networkManager;
    std::unique_ptr<video::effects::EffectPackDownloadManager> effectPackDownloadManager;
    std::unique_ptr<network::web::api::Client> webClient;
    std::unique_ptr<network::web::notification::Client> notificationClient;
    std::unique_ptr<network::web_socket::Client> webSocketClient;
    std::unique_ptr<im::Core> imCore;
    // Recording: each recording's back end is a consumer of the sample sender while it runs.
    std::unique_ptr<video::Recorder> recorder;
    // RTMP broadcasting; its frame consumer is the sample sender's second.
    std::unique_ptr<media::rtmp::BroadcastManager> broadcastManager;
    // The program's picture and mix as an NDI source; a custom renderer of both engines while it runs.
    std::unique_ptr<media::ndi::Broadcaster> ndiBroadcaster;
    std::unique_ptr<network::InviteTokenListener> inviteTokenListener;
    std::unique_ptr<telemetry::TelemetryInfoCapturer> infoCapturer;
    std::unique_ptr<network::DownloadManager> downloadManager;
    // The background library, over the download manager and the web API client.
    std::unique_ptr<video::virtual_background::Core> virtualBackgroundCore;
    // Preset and project packages. The export manager waits for its running exports as it goes; none of them reads
    // the engine, which hands each export a copy of what it describes.
    std::unique_ptr<info::Introspector> introspector;
    std::unique_ptr<data::ImportManager> importManager;
    std::unique_ptr<data::ExportManager> exportManager;
    std::unique_ptr<templates::TemplatesManager> templatesManager;
    std::unique_ptr<api::Manager> apiManager;
    // The ONVIF search for cameras on the local network; the last service made.
    std::unique_ptr<media::ip_camera::IONVIFScanner> onvifScanner;
    // The IP-camera hubs are shared through the connector, which must exist before the video core builds the first
    // layer showing a camera.
    bool connectorInitialized = false;
    bool ndiExplorerInitialized = false;
    bool mainWindowVisible = false;
};

void Core::Impl::startVirtualMicrophone()
{
    platform::audio::VirtualMicrophone::Options options;
    options.description = feature::manager()->vezmoraMicrophoneName();
    auto microphone = std::make_unique<platform::audio::VirtualMicrophone>(std::move(options));
    try {
        microphone->start();
        virtualMicrophone = std::move(microphone);
    } catch (std::exception const& error) {
        // Without a PipeWire daemon (or with an unsafe runtime folder) there is no virtual microphone; the mix runs
        // all the same.
        VZ_LOG(P7::Warning, vz::log::Channel::Audio) << "The virtual microphone is not available: " << error.what();
    }
}

void Core::Impl::initialize()
{
    settings::Settings* const settings = settings::globalSettings();

    // Every frame reaches the virtual camera before any other consumer.
    sampleSender.registerStealer(&virtualDevice);

    galleryExplorer = std::make_unique<video::gallery::Explorer>();

    media::ip_camera::initializeConnector();
    connectorInitialized = true;

    videoCore = std::make_unique<video::Core>(&sampleSender, &virtualDevice, settings);
    videoCore->init();
    connect(owner, &Core::changedPowerManagement, videoCore.get(), &video::ICore::changedPowerManagement);

    virtualDevice.setVideoCore(videoCore.get());
    virtualDevice.setAsynchronous(settings->general()->isAsynchronous());

    startVirtualMicrophone();
    audioCore = std::make_unique<audio::Core>(videoCore.get(), settings->audio(), &sampleSender);
    connect(owner, &Core::changedPowerManagement, audioCore.get(), &audio::ICore::changedPowerManagement);
    virtualDevice.setAudioCore(audioCore.get());

    recorder = std::make_unique<video::Recorder>(&sampleSender, settings->recordings());
    recorder->setFrameSize(videoCore->frameSize());
    connect(videoCore.get(), &video::ICore::frameSizeChanged, this,
            [this] { guarded([this] { recorder->setFrameSize(videoCore->frameSize()); }); });
    connect(recorder.get(), &video::Recorder::filesCreated, this, [this](QStringList const& files) {
        guarded([this, &files] {
            if (!files.isEmpty())
                galleryExplorer->addRecording(files.front());
        });
    });

    updateChecker = std::make_unique<misc::UpdateChecker>(settings->general());
    snapshotter = std::make_unique<video::Snapshotter>(videoCore.get(), settings->snapshots(), galleryExplorer.get());
    networkManager = std::make_unique<network::Manager>(settings->network());
    effectPackDownloadManager = std::make_unique<video::effects::EffectPackDownloadManager>(networkManager.get());

    webClient = std::make_unique<network::web::api::Client>(networkManager.get());
    notificationClient = std::make_unique<network::web::notification::Client>(webClient.get());
    inviteTokenListener = std::make_unique<network::InviteTokenListener>(webClient.get(), notificationClient.get());

    infoCapturer = std::make_unique<telemetry::TelemetryInfoCapturer>();
    connect(videoCore.get(), &video::ICore::actualFpsUpdated, infoCapturer.get(),
            &telemetry::TelemetryInfoCapturer::onActualFpsUpdated);

    webSocketClient = std::make_unique<network::web_socket::Client>(webClient.get());
    imCore = std::make_unique<im::Core>(webClient.get(), webSocketClient.get());

    broadcastManager = std::make_unique<media::rtmp::BroadcastManager>(settings->rtmp(), videoCore.get(), owner);
    sampleSender.registerStealer(broadcastManager->getSampleStealer());

    ndiBroadcaster = std::make_unique<media::ndi::Broadcaster>(videoCore.get(), audioCore.get());
    introspector = std::make_unique<info::Introspector>(owner);
    importManager = std::make_unique<data::ImportManager>(owner);
    exportManager = std::make_unique<data::ExportManager>();
    templatesManager = std::make_unique<templates::TemplatesManager>();
    media::ndi::Explorer::initialize(videoCore.get());
    ndiExplorerInitialized = true;

    downloadManager = std::make_unique<network::DownloadManager>(networkManager.get());
    virtualBackgroundCore = std::make_unique<video::virtual_background::Core>(downloadManager.get(), webClient.get());
    // Bound into the settings tree and linked at once: the favourites store every change into their own object,
    // and only the link lets the next start find it again.
    virtualBackgroundCore->initFromRootTree(kVirtualBackgroundSettingsPath);
    virtualBackgroundCore->save(false);

    // The program's own camera carries the name the user gave it and follows each change: camera applications
    // list it by that name.
    settings::General* const general = settings::globalSettings()->general();
    virtualDevice.setCameraName(general->virtualWebcamName());
    connect(general, &settings::General::virtualWebcamNameChanged, this, [this, general] {
        guarded([this, general] { virtualDevice.setCameraName(general->virtualWebcamName()); });
    });

    // What decides whether the engine renders.
    connect(&virtualDevice, &VirtualDevice::videoClientsChanged, this,
            [this] { guarded([this] { onClientsChanged(); }); });
    auto const reevaluate = [this] { guarded([this] { updateRenderingState(); }); };
    connect(videoCore.get(), &video::ICore::videoOverlayVisibilityChanged, this, reevaluate);
    connect(videoCore.get(), &video::ICore::customRendersChanged, this, reevaluate);
    connect(broadcastManager.get(), &media::rtmp::BroadcastManager::changeState, this, reevaluate);
    connect(recorder.get(), &video::Recorder::stateChanged, this, reevaluate);
    connect(ndiBroadcaster.get(), &media::ndi::Broadcaster::broadcastingBegins, this, reevaluate);
    connect(ndiBroadcaster.get(), &media::ndi::Broadcaster::broadcastingEnds, this, reevaluate);
    connect(ndiBroadcaster.get(), &media::ndi::Broadcaster::errorBeginningBroadcasting, this, reevaluate);
    connect(ndiBroadcaster.get(), &media::ndi::Broadcaster::error, this, reevaluate);

    onvifScanner = std::make_unique<media::ip_camera::IONVIFScanner>();

    // Last: the API reads the video core and the web client, and its server may take requests from here on.
    apiManager = std::make_unique<api::Manager>(owner);
    // The phone link: each phone's hub reaches the web API through the root, pools its pictures on the video
    // engine and offers the phone the remote-control API.
    media::p2p::factory::initialize({owner, videoCore.get(), [this] {
                                         return std::unique_ptr<media::remote_control::IServerCallback>(
                                             std::make_unique<media::remote_control::ApiChannel>(apiManager.get()));
                                     }});
    // The video calls: their signalling goes over the messaging core's channels, their record into its history.
    media::video_call::Factory::initialize(videoCore.get(), audioCore.get(), webClient.get(), imCore.get(),
                                           imCore.get());
}

Core::Impl::~Impl()
{
    qDebug("core::Core::~Core()");
    // First: every call ends while the engines, the web API and the messaging core it uses are still there.
    media::video_call::Factory::deinitialize();
    // Before the API and the video engine, which the phones' hubs use: every phone's channel is torn down.
    media::p2p::factory::deinitialize();
    // Then: no request runs, and no client hears of, what the teardown changes.
    apiManager.reset();
    misc::thumbnail::Provider::destroyProvider();
    // The services are going: a signal one of them sends on its way out must not reach the policy, which would ask
    // a service already gone (the pointer of one being deleted is already null).
    disconnect(&virtualDevice, nullptr, this, nullptr);
    if (videoCore)
        disconnect(videoCore.get(), nullptr, this, nullptr);

    // A running recording is finished, its file whole, while the engines still run.
    if (recorder) {
        disconnect(recorder.get(), nullptr, this, nullptr);
        recorder.reset();
    }
    // Broadcasting next: once its consumer is unregistered no frame or sound reaches it, and the manager (with
    // the broadcaster thread and any connection still open) can go before the engines it reads.
    if (broadcastManager) {
        disconnect(broadcastManager.get(), nullptr, this, nullptr);
        sampleSender.unregisterStealer(broadcastManager->getSampleStealer());
        broadcastManager.reset();
    }

    onvifScanner.reset();
    templatesManager.reset();
    exportManager.reset();
    importManager.reset();
    introspector.reset();
    // The NDI output stops sending and leaves both engines' renderers before they go; then the receivers of the
    // NDI layers and the runtime.
    if (ndiBroadcaster) {
        disconnect(ndiBroadcaster.get(), nullptr, this, nullptr);
        ndiBroadcaster.reset();
    }
    if (ndiExplorerInitialized) {
        media::ndi::Explorer::deinitialize();
        ndiExplorerInitialized = false;
    }

    // Ends playback and with it the mix: no audio block reaches the consumers from here on.
    if (audioCore)
        audioCore->stop();
    virtualDevice.setAudioCore(nullptr);
    audioCore.reset();
    if (virtualMicrophone)
        virtualMicrophone->stop();
    virtualMicrophone.reset();

    snapshotter.reset();
    updateChecker.reset();
    // The hubs go while the render back-end they hand their pools back to still runs; the camera layers keep their
    // last pictures, detached.
    if (connectorInitialized) {
        media::ip_camera::deinitializeConnector();
        connectorInitialized = false;
    }
    // Stops the video thread: no frame reaches the consumers from here on.
    videoCore.reset();
    galleryExplorer.reset();

    // The rest in reverse order of declaration.
    if (virtualBackgroundCore) {
        virtualBackgroundCore->save(false);
        virtualBackgroundCore.reset();
    }
    downloadManager.reset();
    infoCapturer.reset();
    inviteTokenListener.reset();
    imCore.reset();
    webSocketClient.reset();
    notificationClient.reset();
    webClient.reset();
    effectPackDownloadManager.reset();
    networkManager.reset();
    // The sample sender, then the virtual device, go with the object.
}

void Core::Impl::updateRenderingState()
{
    // Asked afresh on every call; the engine is told either way, whether or not anything changed.
    bool const render = !virtualDevice.videoClients().empty() || mainWindowVisible ||
                        videoCore->isVideoOverlayVisible() || videoCore->isRenderWhileHidden() ||
                        videoCore->hasCustomRenders() || (ndiBroadcaster && ndiBroadcaster->isStarted()) ||
                        (broadcastManager && broadcastManager->state() != media::rtmp::IBroadcastStreamState::Closed) ||
                        (recorder && recorder->state() != media::recorder::State::Stopped);
    if (render)
        videoCore->startRendering();
    else
        videoCore->stopRendering();
}

void Core::Impl::onClientsChanged()
{
    updateRenderingState();
    emit owner->clientsChanged();
}

Core::Core(VirtualDevice::Environment environment)
{
    initializeSingletons();
    start([this, &environment] { return std::make_unique<Impl>(this, std::move(environment)); });
}

void Core::start(std::function<std::unique_ptr<Impl>()> const& makeImpl)
{
    try {
        d = makeImpl();
        d->initialize();
    } catch (...) {
        // Nothing that was brought up stays behind a root that never was.
        d.reset();
        deinitializeSingletons();
        throw;
    }
}

Core::~Core()
{
    d.reset();
    deinitializeSingletons();
}

settings::Settings* Core::settings() const
{
    return settings::globalSettings();
}

VirtualDevice* Core::virtualDevice()
{
    return &d->virtualDevice;
}

video::ICore* Core::videoCore() const
{
    return d->videoCore.get();
}

audio::ICore* Core::audioCore() const
{
    return d->audioCore.get();
}

bool Core::hasVirtualMicrophone() const
{
    return d->virtualMicrophone && d->virtualMicrophone->isRunning();
}

video::Snapshotter* Core::snapshotter()
{
    return d->snapshotter.get();
}

info::Introspector* Core::introspector() const
{
    return d->introspector.get();
}

data::ImportManager* Core::importManager() const
{
    return d->importManager.get();
}

data::ExportManager* Core::exportManager() const
{
    return d->exportManager.get();
}

templates::TemplatesManager* Core::templatesManager() const
{
    return d->templatesManager.get();
}

api::Manager* Core::apiManager() const
{
    return d->apiManager.get();
}

video::gallery::Explorer* Core::videoExplorer() const
{
    return d->galleryExplorer.get();
}

misc::UpdateChecker* Core::updateChecker() const
{
    return d->updateChecker.get();
}

telemetry::TelemetryInfoCapturer* Core::infoCapturer()
{
    return d->infoCapturer.get();
}

video::effects::EffectPackDownloadManager* Core::effectPackDownloadManager() const
{
    return d->effectPackDownloadManager.get();
}

network::DownloadManager* Core::downloadManager() const
{
    return d->downloadManager.get();
}

video::virtual_background::ICore* Core::virtualBackgroundCore() const
{
    return d->virtualBackgroundCore.get();
}

network::web::api::Client* Core::webClient()
{
    return d->webClient.get();
}

network::web::notification::Client* Core::notificationClient()
{
    return d->notificationClient.get();
}

QSize Core::streamFrameSize() const
{
    return d->videoCore ? d->videoCore->frameSize() : QSize();
}

video::Recorder* Core::recorder() const
{
    return d->recorder.get();
}

media::rtmp::BroadcastManager* Core::broadcaster() const
{
    return d->broadcastManager.get();
}

media::ndi::Broadcaster* Core::ndiBroadcaster() const
{
    return d->ndiBroadcaster.get();
}

QObject* Core::IPCameraExplorer() const
{
    return d->onvifScanner.get();
}

network::web_socket::Client* Core::webSocketClient() const
{
    return d->webSocketClient.get();
}

im::Core* Core::imCore() const
{
    return d->imCore.get();
}

network::InviteTokenListener* Core::inviteTokenListener() const
{
    return d->inviteTokenListener.get();
}

std::vector<int> Core::clients() const
{
    return d->virtualDevice.videoClients();
}

std::vector<video::driver::ClientInfo> Core::clientsInfo() const
{
    return d->virtualDevice.videoClientsInfo();
}

void Core::enableStreaming(bool enabled)
{
    if (d->sampleSender.isStreamingEnabled() == enabled)
        return;
    d->sampleSender.setStreamingEnabled(enabled);
    if (enabled)
        emit streamingEnabled();
    else
        emit streamingDisabled();
}

bool Core::isStreamingEnabled() const
{
    return d->sampleSender.isStreamingEnabled();
}

void Core::onMainWindowShown()
{
    d->mainWindowVisible = true;
    d->updateRenderingState();
}

void Core::onMainWindowHidden()
{
    d->mainWindowVisible = false;
    d->updateRenderingState();
}

bool Core::isMainWindowVisible() const
{
    return d->mainWindowVisible;
}

void Core::onExitApplication()
{
    emit exitApplication();
}

void Core::onPowerStatusChanged(core::misc::PowerManagement state)
{
    VZ_LOG(P7::Warning, vz::log::Channel::App)
        << (state == misc::PowerManagement::Suspend ? "Suspending operation" : "Resuming operation");
    emit changedPowerManagement(state);
}

} // namespace core

#include "moc_core.cpp"
