#pragma once

#include "core/virtual_device/virtual_device.h"
#include "libcore/misc/power_management.h"
#include "libcore/network/web/service/i_service_host.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace core {

namespace api {
class Manager;
}
namespace audio {
class ICore;
}

namespace media::rtmp {
class BroadcastManager;
}
namespace media::ndi {
class Broadcaster;
}
namespace misc {
class UpdateChecker;
}

namespace im {
class Core;
}
namespace info {
class Introspector;
}
namespace data {
class ExportManager;
class ImportManager;
} // namespace data
namespace templates {
class TemplatesManager;
}

namespace network {
class DownloadManager;
class InviteTokenListener;
namespace web::api {
class Client;
}
namespace web::notification {
class Client;
}
namespace web_socket {
class Client;
}
} // namespace network

namespace settings {
class Settings;
}

namespace telemetry {
class TelemetryInfoCapturer;
}

namespace video {
class ICore;
class Recorder;
class Snapshotter;
namespace gallery {
class Explorer;
}
namespace effects {
class EffectPackDownloadManager;
}
namespace driver {
struct ClientInfo;
}
namespace virtual_background {
class ICore;
}
} // namespace video

// The engine root: brings up the process-wide engine singletons, creates every engine service in a fixed order and
// owns them, decides whether the video engine renders, and takes everything down again in a fixed order. One
// instance, made before any window and deleted after the last one; everything else reaches an engine service
// through its accessors.
//
// UI thread only; the services' signals from other threads reach it queued.
class Core : public QObject, public network::web::service::IServiceHost
{
    Q_OBJECT

public:
    // Every service exists and the video thread runs once this returns.
    Core();
    // The same, with the virtual device built from the given parts instead of the program's own drivers.
    explicit Core(VirtualDevice::Environment environment);
    ~Core() override;

    Core(Core const&) = delete;
    Core& operator=(Core const&) = delete;

    // The accessors never answer null while the root exists.
    settings::Settings* settings() const;
    VirtualDevice* virtualDevice();
    video::ICore* videoCore() const;
    // The audio engine: the mix of the live scene, the microphones, the calls and the music, paced by the playback
    // device.
    audio::ICore* audioCore() const;
    // Whether the virtual microphone runs: other applications can record the program's sound from it.
    bool hasVirtualMicrophone() const;
    video::Snapshotter* snapshotter();
    video::gallery::Explorer* videoExplorer() const;
    misc::UpdateChecker* updateChecker() const;
    telemetry::TelemetryInfoCapturer* infoCapturer();
    network::DownloadManager* downloadManager() const;
    // The background library: local, downloadable and favourite backgrounds and their thumbnails.
    video::virtual_background::ICore* virtualBackgroundCore() const;
    // Fetches effect packs from the effect store and hands them to the effect catalogue.
    video::effects::EffectPackDownloadManager* effectPackDownloadManager() const;
    // The web service: the web API client (the account's sign-in and every command), the push-notification
    // socket, the messaging socket and the phone-pairing invite token. With the web site of the settings empty,
    // as by default, none of them sends anything.
    network::web::api::Client* webClient() override;
    network::web::notification::Client* notificationClient() override;
    // The video engine's output frame size, for the streaming services' ingest lookups.
    QSize streamFrameSize() const override;
    network::web_socket::Client* webSocketClient() const;
    // The messaging service over the web client and the messaging socket: contacts, presence, chat messages and
    // their history, and the channels of video calls.
    im::Core* imCore() const;
    // Recording: start, pause and stop, the state and the recorded time; the finished files reach the gallery.
    video::Recorder* recorder() const;
    // RTMP broadcasting: its destinations, their states and the queue status.
    media::rtmp::BroadcastManager* broadcaster() const;
    // The NDI output: the program's picture and mix as one NDI source; while it runs the engine renders.
    media::ndi::Broadcaster* ndiBroadcaster() const;
    // The ONVIF search for IP cameras on the local network (an ip_camera::IONVIFScanner).
    QObject* IPCameraExplorer() const;
    network::InviteTokenListener* inviteTokenListener() const;
    // Preset and project packages: the live engine read into records, their import into the engine, their export
    // in the background, and the template presets of the data folder.
    info::Introspector* introspector() const;
    data::ImportManager* importManager() const;
    data::ExportManager* exportManager() const;
    templates::TemplatesManager* templatesManager() const;
    // The remote-control API: its WebSocket server (when the settings turn it on) and the phone link's channels.
    api::Manager* apiManager() const;

    // The process identifiers of the applications that have the virtual camera open, as last polled.
    std::vector<int> clients() const;
    std::vector<video::driver::ClientInfo> clientsInfo() const;

    // While off, no frame and no sound leave the engine. Signals only a change.
    void enableStreaming(bool enabled);
    bool isStreamingEnabled() const;

    // Called by the main window as it is shown and hidden; each re-evaluates whether the engine renders.
    void onMainWindowShown();
    void onMainWindowHidden();
    bool isMainWindowVisible() const;

    // Emits exitApplication(); the application object quits on it in a later turn of the event loop.
    void onExitApplication();
    void onPowerStatusChanged(core::misc::PowerManagement state);

signals:
    void clientsChanged();
    void streamingEnabled();
    void streamingDisabled();
    void showOrHideUi();
    void exitApplication();
    void changedPowerManagement(core::misc::PowerManagement state);

private:
    class Impl;
    void start(std::function<std::unique_ptr<Impl>()> const& makeImpl);

    std::unique_ptr<Impl> d;
};

} // namespace core
