#pragma once

#include "libcore/settings/types/live_renderer_mode.h"
#include "libcore/settings/types/resolution.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

namespace core {
class Core;
}

namespace core::facade {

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

private:
    core::Core& m_root;
};

} // namespace core::facade
