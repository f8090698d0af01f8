#pragma once

#include <memory>
#include <vector>

namespace core {
class Core;
class VirtualDevice;
namespace settings {
class Settings;
}
namespace video {
class ICore;
class Recorder;
class Snapshotter;
namespace driver {
struct ClientInfo;
}
} // namespace video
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
namespace telemetry {
class TelemetryInfoCapturer;
}
namespace network::web::api {
class Client;
}
namespace network::web::notification {
class Client;
}
} // namespace core

namespace core::facade {

class Scenes;
class Layers;
class Outputs;
class Audio;
class Effects;
class Settings;
class Service;
class Preview;
class Objects;
class Telemetry;
class Sources;

// What the interface holds of the engine: one facade per area, each taking plain values on the interface thread and
// applying them where the engine applies them. The application's assembly makes one for its engine root and hands it
// to the windows it builds; a widget test makes one for the engine root it made.
//
// The accessors after engine() are the ways into the engine's own objects that the interface still uses where its
// controls have not moved onto a facade yet; each goes once nothing calls it.
//
// Interface thread only. The engine root outlives it.
class Facades
{
public:
    explicit Facades(core::Core& root);
    ~Facades();

    Facades(Facades const&) = delete;
    Facades& operator=(Facades const&) = delete;

    Scenes& scenes() const;
    Layers& layers() const;
    Outputs& outputs() const;
    Audio& audio() const;
    Effects& effects() const;
    Settings& settings() const;
    Service& service() const;
    Preview& preview() const;
    Objects& objects() const;
    Telemetry& telemetry() const;
    Sources& sources() const;

    // Not yet on a facade.
    core::Core* engine() const;
    core::video::ICore* videoCore() const;
    core::settings::Settings* engineSettings() const;
    core::telemetry::TelemetryInfoCapturer* infoCapturer() const;
    void onMainWindowShown();
    void onMainWindowHidden();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade
