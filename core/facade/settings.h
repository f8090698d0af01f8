#pragma once

#include "libcore/settings/types/live_renderer_mode.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/types/source_type.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

namespace core {
class Core;
}

namespace core::facade {

class Encoder;
class RtmpServers;

// The settings the interface shows and changes, as plain values: the output's resolution and frame rate, how the
// live views draw, the snapshot options, and the general options the application follows. Each value has a change
// signal carrying the new value; it comes whatever changed the value (the settings pages, the remote API, the
// interface itself).
//
// Reads and writes go through the engine's settings object and the video core's own setters, on the interface
// thread, which is where the engine applies them. None of them holds a lock of the video thread while the store is
// written.
class Settings : public QObject
{
    Q_OBJECT

public:
    // A language the interface is offered in: its stored number and its name in itself ("Deutsch").
    struct Language
    {
        int value = 0;
        QString nativeName;
    };

    // A graphics device the GPU back-end may render on.
    struct RenderDevice
    {
        QString name;
        // The device an empty stored name stands for.
        bool isDefault = false;
        bool isRemovable = false;
    };

    explicit Settings(core::Core& root, QObject* parent = nullptr);
    ~Settings() override;

    // The output resolution. Setting one refuses, with nothing changed, a type outside the table, one the video
    // settings have switched off, and a change while a consumer holds the frame size.
    core::video::resolution::Type resolution() const;
    bool setResolution(core::video::resolution::Type type);
    bool isResolutionEnabled(core::video::resolution::Type type) const;
    // The switched-on resolutions in the table's order.
    QVector<core::video::resolution::Type> enabledResolutions() const;

    // The frame rate chosen in the settings, and the rates it may be set to; another rate is refused.
    int frameRate() const;
    bool setFrameRate(int fps);
    QList<int> allowedFrameRates() const;
    // The rate the video engine composes at now (it follows the chosen one).
    int outputFrameRate() const;

    // How the live preview draws: smoothed or not, and on which back-end.
    bool isLivePreviewAntialiasingEnabled() const;
    core::video::LiveRendererMode liveRendererMode() const;

    // Snapshots: the shutter sound and the playback device it is played on.
    bool isShutterSoundEnabled() const;
    QString playbackDevice() const;

    // General options. The language is the stored number of core::misc::language::Type.
    int language() const;
    bool htmlNotificationsEnabled() const;
    QString updateHost() const;

    // The live view's snapshot countdown: how long it runs before the picture is taken, in milliseconds (0, 3000
    // or 5000).
    int snapshotDelay() const;

    // The General page's options (settings_general.cpp). Every setter stores at once; a value that does not change
    // signals nothing.
    QList<Language> languages() const;
    // A number outside the table stores English.
    void setLanguage(int language);
    bool isRightToLeftTextEnabled() const;
    void setRightToLeftTextEnabled(bool enabled);
    // Start at login: the session's autostart entry is written or removed; a refused change keeps the old state.
    bool isAutoStartEnabled() const;
    void setAutoStartEnabled(bool enabled);
    bool isNotificationAboutNewVersionEnabled() const;
    void setNotificationAboutNewVersionEnabled(bool enabled);
    void setHtmlNotificationsEnabled(bool enabled);
    bool isShowOverlayWhenHiddenEnabled() const;
    void setShowOverlayWhenHiddenEnabled(bool enabled);
    bool isAsynchronousTransmission() const;
    void setAsynchronousTransmission(bool enabled);
    bool isForceDriverOutputResolution() const;
    void setForceDriverOutputResolution(bool enabled);
    int gpuBuffersCount() const;
    void setGpuBuffersCount(int count);
    // The render back-end and device chosen for the next start; the one in force is the outputs'.
    core::video::RenderType storedRenderType() const;
    void setStoredRenderType(core::video::RenderType type);
    // Empty: the default device.
    QString renderingDevice() const;
    void setRenderingDevice(QString const& device);
    // The system's devices with a name, in the system's order.
    QList<RenderDevice> renderDevices() const;
    // Ends the event loop with the restart code; the program's entry starts it again.
    void restartProgram();

    // The outgoing HTTP proxy of the program's own requests (settings_network.cpp). Every setter stores at once.
    bool isProxyEnabled() const;
    void setProxyEnabled(bool enabled);
    QString proxyAddress() const;
    void setProxyAddress(QString const& address);
    unsigned int proxyPort() const;
    // A port above 65535 is refused: false, and the stored port stays.
    bool setProxyPort(unsigned int port);
    QString proxyUsername() const;
    void setProxyUsername(QString const& username);
    QString proxyPassword() const;
    void setProxyPassword(QString const& password);

    // The bit rates of recordings and of broadcasts, and the custom RTMP servers with their broadcast lock; each
    // lives as long as this object.
    Encoder& recordingEncoder() const;
    Encoder& broadcastEncoder() const;
    RtmpServers& rtmpServers() const;

    // The Video page's options (settings_video.cpp). Every setter stores at once; a value that does not change
    // signals nothing. Switching a resolution off that is always on, or one outside the table, changes nothing.
    void setResolutionEnabled(core::video::resolution::Type type, bool enabled);
    // The warning when a layer and its source differ in size: as a whole, and per kind of source.
    bool isNativeSizeWarningEnabled() const;
    void setNativeSizeWarningEnabled(bool enabled);
    bool isNativeSizeWarningEnabledForKind(core::video::source::info::Type kind) const;
    void setNativeSizeWarningEnabledForKind(core::video::source::info::Type kind, bool enabled);
    void setLivePreviewAntialiasingEnabled(bool enabled);
    // A mode outside core::video::enumLiveRendererModes() is refused: false, and the stored mode stays.
    bool setLiveRendererMode(core::video::LiveRendererMode mode);
    // What a preset's movie files do when the preset is switched on and off.
    bool isAutoPlayMovieOnSwitchEnabled() const;
    void setAutoPlayMovieOnSwitchEnabled(bool enabled);
    bool isAutoPlayMovieFromStartEnabled() const;
    void setAutoPlayMovieFromStartEnabled(bool enabled);
    bool isAutoPauseMovieOnSwitchOffEnabled() const;
    void setAutoPauseMovieOnSwitchOffEnabled(bool enabled);
    // Titles of a preset switched on with it.
    bool isAutoTurnOnTitlesEnabled() const;
    void setAutoTurnOnTitlesEnabled(bool enabled);
    // Vertical pictures turned when the receiving application asks for a landscape one.
    bool isRotateVerticalVideoEnabled() const;
    void setRotateVerticalVideoEnabled(bool enabled);

signals:
    void resolutionChanged(core::video::resolution::Type type);
    void resolutionEnabledChanged(core::video::resolution::Type type, bool enabled);
    void frameRateChanged(int fps);
    void outputFrameRateChanged(int fps);
    void livePreviewAntialiasingChanged(bool enabled);
    void liveRendererModeChanged(core::video::LiveRendererMode mode);
    void shutterSoundEnabledChanged(bool enabled);
    void playbackDeviceChanged(QString const& device);
    void languageChanged(int language);
    void htmlNotificationsEnabledChanged(bool enabled);

    // The live view's snapshot countdown.
    void snapshotDelayChanged(int milliseconds);

    void autoStartEnabledChanged(bool enabled);
    void rightToLeftTextEnabledChanged(bool enabled);
    void notificationAboutNewVersionEnabledChanged(bool enabled);
    void storedRenderTypeChanged(core::video::RenderType type);
    void renderingDeviceChanged(QString const& device);
    void proxyEnabledChanged(bool enabled);
    void autoPlayMovieOnSwitchChanged(bool enabled);
    void autoPlayMovieFromStartChanged(bool enabled);
    void autoPauseMovieOnSwitchOffChanged(bool enabled);
    void autoTurnOnTitlesChanged(bool enabled);
    void rotateVerticalVideoChanged(bool enabled);

private:
    void connectGeneral();
    void connectNetwork();
    void connectVideo();

    core::Core& m_root;
    Encoder* const m_recordingEncoder;
    Encoder* const m_broadcastEncoder;
    RtmpServers* const m_rtmpServers;
};

} // namespace core::facade
