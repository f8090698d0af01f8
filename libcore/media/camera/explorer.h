#pragma once

#include "libcore/media/camera/camera_format_info.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace core::video {
class ICore;
}

namespace core::media::camera {

class Hub;
class IConnectionClock;
class ResolutionAdviser;

// The engine's one registry of cameras: it lists the cameras that can be opened, hands out one shared hub per
// camera name and counts its users, reconnects the hubs when the output frame rate or size changes, switches every
// camera off while nothing is rendered and on again when rendering resumes, and passes each camera's choices to
// and from its hub. It owns the thread all hubs live on.
//
// Threads: every operation on the UI thread (the thread that initialised it).
class Explorer : public QObject
{
    Q_OBJECT

public:
    // initialize throws std::runtime_error when the explorer exists already, deinitialize and instance when it
    // does not.
    static void initialize();
    static void deinitialize();
    static Explorer* instance();
    static bool isInitialized();

    static std::chrono::milliseconds maximalSyntheticVideoDelay();
    static QRectF defaultCroppedRect();

    // The capture devices by display name, asked anew on every call.
    QStringList cameraNames() const;

    // The camera's hub, made and connected on first use; a failed hub (also one whose attempt timed out) is
    // reconnected. Every call must be matched by a deleteConnection.
    Hub* connectToCamera(QString const& cameraName);
    // The last user's call stops the hub and has it drop its session and delete itself on its thread.
    void deleteConnection(Hub* hub);
    void reconnectCamera(QString const& cameraName);
    void reconnectAllCameras();
    void enableAllCameras();
    void disableAllCameras();
    bool areCamerasEnabled() const;

    // Given to every hub, the existing ones too.
    void setResolutionAdviser(std::shared_ptr<ResolutionAdviser> adviser);
    // Given to the hubs made from now on; must be set before the first connectToCamera.
    void setVideoCore(core::video::ICore* core);
    core::video::ICore* videoCore() const;
    // The clock the hubs made from now on measure their connection attempts with; the steady clock when none.
    void setConnectionClock(std::shared_ptr<IConnectionClock> clock);

    // Per camera. A camera nobody uses has no hub: the getters answer with defaults and the setters do nothing.
    std::vector<CameraCompatibilityInfo> cameraCompatibilities(QString const& cameraName) const;
    CameraFormatInfo actualCameraFormat(QString const& cameraName) const;
    CameraFormatInfo cameraFormat(QString const& cameraName) const;
    // False when the camera has no hub. Does not reconnect: follow with reconnectCamera.
    bool setCameraFormat(QString const& cameraName, CameraFormatInfo const& format);
    void setSyntheticVideoDelay(QString const& cameraName, std::chrono::milliseconds delay);
    std::chrono::milliseconds syntheticVideoDelay(QString const& cameraName) const;
    void setCroppedRect(QString const& cameraName, QRectF const& rect);
    QRectF croppedRect(QString const& cameraName) const;
    void setCroppedAtHubLevel(QString const& cameraName, bool cropped);
    bool isCroppedAtHubLevel(QString const& cameraName) const;

    // The settings group under which a camera's hub keeps its choices, ending with a slash.
    QString settingsPrefix(QString const& cameraName) const;
    // The hub of a camera in use, or null; for the views that show a hub's state.
    Hub* hub(QString const& cameraName) const;
    // How many users the camera's hub has; 0 without one.
    int userCount(QString const& cameraName) const;

signals:
    void currentCameraFormatChanged(QString const& cameraName);
    void syntheticVideoDelayChanged(QString const& cameraName);

private:
    Explorer();
    ~Explorer() override;

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::camera
