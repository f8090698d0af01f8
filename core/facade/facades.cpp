#include "core/facade/facades.h"

#include "core/core/core.h"
#include "core/facade/audio.h"
#include "core/facade/effects.h"
#include "core/facade/layers.h"
#include "core/facade/outputs.h"
#include "core/facade/scenes.h"
#include "core/facade/service.h"
#include "core/facade/settings.h"
#include "core/facade/sources.h"
#include "core/video/driver/i_driver.h"

namespace core::facade {

class Facades::Impl
{
public:
    explicit Impl(core::Core& engineRoot)
        : root(engineRoot), scenes(engineRoot), layers(engineRoot), outputs(engineRoot), audio(engineRoot),
          effects(engineRoot), settings(engineRoot), service(engineRoot), sources(engineRoot)
    {}

    core::Core& root;
    Scenes scenes;
    Layers layers;
    Outputs outputs;
    Audio audio;
    Effects effects;
    Settings settings;
    Service service;
    Sources sources;
};

Facades::Facades(core::Core& root) : d(std::make_unique<Impl>(root)) {}

Facades::~Facades() = default;

Scenes& Facades::scenes() const
{
    return d->scenes;
}

Layers& Facades::layers() const
{
    return d->layers;
}

Outputs& Facades::outputs() const
{
    return d->outputs;
}

Audio& Facades::audio() const
{
    return d->audio;
}

Effects& Facades::effects() const
{
    return d->effects;
}

Settings& Facades::settings() const
{
    return d->settings;
}

Service& Facades::service() const
{
    return d->service;
}

Sources& Facades::sources() const
{
    return d->sources;
}

core::Core* Facades::engine() const
{
    return &d->root;
}

core::video::ICore* Facades::videoCore() const
{
    return d->root.videoCore();
}

core::audio::ICore* Facades::audioCore() const
{
    return d->root.audioCore();
}

core::settings::Settings* Facades::engineSettings() const
{
    return d->root.settings();
}

core::media::rtmp::BroadcastManager* Facades::broadcaster() const
{
    return d->root.broadcaster();
}

core::media::ndi::Broadcaster* Facades::ndiBroadcaster() const
{
    return d->root.ndiBroadcaster();
}

core::video::Snapshotter* Facades::snapshotter() const
{
    return d->root.snapshotter();
}

core::video::Recorder* Facades::recorder() const
{
    return d->root.recorder();
}

core::VirtualDevice* Facades::virtualDevice() const
{
    return d->root.virtualDevice();
}

core::misc::UpdateChecker* Facades::updateChecker() const
{
    return d->root.updateChecker();
}

core::telemetry::TelemetryInfoCapturer* Facades::infoCapturer() const
{
    return d->root.infoCapturer();
}

core::network::web::api::Client* Facades::webClient() const
{
    return d->root.webClient();
}

core::network::web::notification::Client* Facades::notificationClient() const
{
    return d->root.notificationClient();
}

std::vector<core::video::driver::ClientInfo> Facades::clientsInfo() const
{
    return d->root.clientsInfo();
}

bool Facades::isStreamingEnabled() const
{
    return d->root.isStreamingEnabled();
}

void Facades::enableStreaming(bool enabled)
{
    d->root.enableStreaming(enabled);
}

void Facades::onMainWindowShown()
{
    d->root.onMainWindowShown();
}

void Facades::onMainWindowHidden()
{
    d->root.onMainWindowHidden();
}

} // namespace core::facade
