#include "core/facade/settings.h"

#include "core/core/core.h"
#include "core/facade/encoder.h"
#include "core/facade/rtmp_servers.h"
#include "libcore/misc/language/language.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"

namespace core::facade {

namespace {

using core::video::resolution::Type;

bool isKnownResolution(Type type)
{
    return core::video::resolution::types().contains(type);
}

} // namespace

Settings::Settings(core::Core& root, QObject* parent)
    : QObject(parent), m_root(root), m_recordingEncoder(new Encoder(root, Encoder::Output::Recording, this)),
      m_broadcastEncoder(new Encoder(root, Encoder::Output::Broadcast, this)),
      m_rtmpServers(new RtmpServers(root, this))
{
    // By name, so that a receiver may queue the signals that carry the stored enums.
    static int const registered = [] {
        qRegisterMetaType<Type>("core::video::resolution::Type");
        return qRegisterMetaType<core::video::LiveRendererMode>("core::video::LiveRendererMode");
    }();
    Q_UNUSED(registered)
    // The settings groups and the video core emit these on the interface thread, where the facade lives.
    if (core::settings::Settings* const store = m_root.settings()) {
        core::settings::Video* const video = store->video();
        connect(video, &core::settings::Video::resolutionEnabledChanged, this, &Settings::resolutionEnabledChanged);
        connect(video, &core::settings::Video::fpsChanged, this,
                [this](std::uint8_t fps) { emit frameRateChanged(fps); });
        connect(video, &core::settings::Video::livePreviewAntialiasingChanged, this,
                &Settings::livePreviewAntialiasingChanged);
        connect(video, &core::settings::Video::liveRendererModeChanged, this,
                [this] { emit liveRendererModeChanged(liveRendererMode()); });
        connect(store->snapshots(), &core::settings::Snapshots::shutterSoundEnabledChanged, this,
                &Settings::shutterSoundEnabledChanged);
        connect(store->snapshots(), &core::settings::Snapshots::delayChanged, this,
                [this](unsigned int delay) { emit snapshotDelayChanged(int(delay)); });
        connect(store->audio(), &core::settings::Audio::playbackDeviceChanged, this, &Settings::playbackDeviceChanged);
        connect(
            store->general(), &core::settings::General::languageTypeChanged, this,
            [this](core::misc::language::Type type) { emit languageChanged(core::misc::language::typeToInt(type)); });
        connect(store->general(), &core::settings::General::htmlNotificationsEnabledChanged, this,
                [this] { emit htmlNotificationsEnabledChanged(htmlNotificationsEnabled()); });
        connectGeneral();
        connectNetwork();
        connectVideo();
    }
    if (core::video::ICore* const videoCore = m_root.videoCore()) {
        connect(videoCore, &core::video::ICore::resolutionTypeChanged, this,
                [this] { emit resolutionChanged(resolution()); });
        connect(videoCore, &core::video::ICore::fpsUpdated, this,
                [this](unsigned int fps) { emit outputFrameRateChanged(int(fps)); });
    }
}

Settings::~Settings() = default;

Encoder& Settings::recordingEncoder() const
{
    return *m_recordingEncoder;
}

Encoder& Settings::broadcastEncoder() const
{
    return *m_broadcastEncoder;
}

RtmpServers& Settings::rtmpServers() const
{
    return *m_rtmpServers;
}

Type Settings::resolution() const
{
    core::video::ICore* const videoCore = m_root.videoCore();
    return videoCore ? videoCore->resolutionType() : core::video::resolution::defaultType();
}

bool Settings::setResolution(Type type)
{
    core::video::ICore* const videoCore = m_root.videoCore();
    // The video core reads an unknown number as the default size; the interface never means that.
    if (!videoCore || !isKnownResolution(type) || !isResolutionEnabled(type))
        return false;
    return videoCore->setResolutionType(type);
}

bool Settings::isResolutionEnabled(Type type) const
{
    core::settings::Settings* const store = m_root.settings();
    return store && isKnownResolution(type) && store->video()->isResolutionEnabled(type);
}

QVector<Type> Settings::enabledResolutions() const
{
    QVector<Type> enabled;
    for (Type const type : core::video::resolution::types())
        if (isResolutionEnabled(type))
            enabled.append(type);
    return enabled;
}

int Settings::frameRate() const
{
    core::settings::Settings* const store = m_root.settings();
    return store ? int(store->video()->fps()) : 0;
}

bool Settings::setFrameRate(int fps)
{
    core::settings::Settings* const store = m_root.settings();
    // Checked here as an int: the store takes a byte, and 286 would otherwise arrive as an allowed 30.
    if (!store || !allowedFrameRates().contains(fps))
        return false;
    store->video()->setFps(static_cast<unsigned char>(fps));
    return true;
}

QList<int> Settings::allowedFrameRates() const
{
    QList<int> rates;
    if (core::settings::Settings* const store = m_root.settings())
        for (std::uint8_t const fps : store->video()->allowedFPSList())
            rates.append(int(fps));
    return rates;
}

int Settings::outputFrameRate() const
{
    core::video::ICore* const videoCore = m_root.videoCore();
    return videoCore ? int(videoCore->fps()) : 0;
}

bool Settings::isLivePreviewAntialiasingEnabled() const
{
    core::settings::Settings* const store = m_root.settings();
    return store && store->video()->isLivePreviewAntialiasingEnabled();
}

core::video::LiveRendererMode Settings::liveRendererMode() const
{
    core::settings::Settings* const store = m_root.settings();
    return store ? store->video()->liveRendererMode() : core::video::LiveRendererMode::Automatic;
}

bool Settings::isShutterSoundEnabled() const
{
    core::settings::Settings* const store = m_root.settings();
    return store && store->snapshots()->isShutterSoundEnabled();
}

QString Settings::playbackDevice() const
{
    core::settings::Settings* const store = m_root.settings();
    return store ? store->audio()->playbackDevice() : QString();
}

int Settings::language() const
{
    core::settings::Settings* const store = m_root.settings();
    return core::misc::language::typeToInt(store ? store->general()->languageType()
                                                 : core::misc::language::intToType(-1));
}

bool Settings::htmlNotificationsEnabled() const
{
    core::settings::Settings* const store = m_root.settings();
    return store && store->general()->htmlNotificationsEnabled();
}

QString Settings::updateHost() const
{
    core::settings::Settings* const store = m_root.settings();
    return store ? store->general()->updateHost() : QString();
}

int Settings::snapshotDelay() const
{
    core::settings::Settings* const store = m_root.settings();
    return store ? int(store->snapshots()->delay()) : 0;
}

} // namespace core::facade

#include "moc_settings.cpp"
