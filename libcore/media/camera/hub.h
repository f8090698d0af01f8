#pragma once

#include "libcore/media/camera/camera_format_info.h"
#include "libcore/media/camera/i_camera_callback.h"

#include <QMetaType>
#include <QRectF>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class QThread;

namespace core::video {
class ICore;
}

namespace core::media::camera {

class Camera;
class IConnectionClock;
class ResolutionAdviser;

// The one shared connection to one camera. However many layers show the camera, one hub holds one capture session
// and keeps only its latest frame, which every client reads; on a GPU pipeline each frame is uploaded and converted
// on the render task thread and the converted frame is kept instead. The hub also owns the camera's saved choices
// (format, synthetic delay, shared crop) and runs the session in preview mode while every client is only
// previewing. Hubs are made, shared and destroyed by the camera explorer alone.
//
// Threads: the hub object lives on the explorer's thread, where connect, disconnect, setDelay, setPreviewModeSync
// and selfDestroy run; the session calls the ICameraCallback operations from its own threads; the render task
// thread delivers converted frames; every other operation may be called from any thread.
class Hub : public ICameraCallback
{
    Q_OBJECT

public:
    enum State : int
    {
        Connecting = 0,
        Failed = 1,
        Connected = 2,
    };

    // A connection attempt that has neither succeeded nor failed after this long reads as failed (Timeout).
    static constexpr std::chrono::milliseconds connectionTimeout() { return std::chrono::milliseconds(10000); }

    // The settings prefix is the group the camera's choices are kept under, ending with a slash. The video core
    // must be set: its UI context decides the pipeline. Without a clock the steady clock measures connections.
    Hub(core::video::ICore* core, QString const& cameraName, QString const& settingsPrefix, QThread* thread,
        std::shared_ptr<IConnectionClock> clock = {});
    ~Hub() override;

    Hub(Hub const&) = delete;
    Hub& operator=(Hub const&) = delete;

    QString cameraName() const;
    // Connecting reads as Failed, with the error Timeout, once the attempt is older than connectionTimeout().
    int state() const;
    core::media::Error error() const;
    CameraFormatInfo actualCameraFormat() const;
    // The requested format; invalid when the session chooses.
    CameraFormatInfo cameraFormatInfo() const;
    std::vector<CameraCompatibilityInfo> cameraCompatibilities() const;
    // Empty until the first frame, and after stop() on a GPU pipeline.
    std::shared_ptr<core::media::IVideoSample> currentSample() const;

    // Queued to the hub's thread, in the order of the calls.
    void asyncConnect();
    void asyncDisconnect();
    void deleteCallback();

    void addClient(Camera* client);
    // A client that was never added changes nothing.
    void removeClient(Camera* client);

    // Clamped to [0, maximalSyntheticVideoDelay()]; applied to a running session without reconnecting.
    void setSyntheticVideoDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds syntheticVideoDelay() const;
    static std::chrono::milliseconds maximalSyntheticVideoDelay();

    // Rectangles without a positive width and height are ignored.
    void setCroppedRect(QRectF const& rect);
    QRectF croppedRect() const;
    void setCroppedAtHubLevel(bool cropped);
    bool isCroppedAtHubLevel() const;
    static QRectF defaultCroppedRect();

    // Saved at once; takes effect at the next connection (the explorer's reconnectCamera).
    void setCameraFormatInfo(CameraFormatInfo const& format);
    void setResolutionAdviser(std::shared_ptr<ResolutionAdviser> adviser);

    // Lets go of the render resources and stops using the video core: no upload starts afterwards and a GPU hub
    // then ignores frames. The CPU path keeps taking frames.
    void stop();

    // The group a camera's choices are kept under in the settings: the name with '%', '/' and '\' percent-encoded,
    // since the settings would read the two slashes as separators of nested groups.
    static QString settingsGroupName(QString const& cameraName);

    // The hub's thread. A second connect while a session runs is refused and logged.
    Q_INVOKABLE void connect(core::media::camera::CameraFormatInfo cameraFormat, unsigned int maxFps,
                             std::chrono::milliseconds delay);
    Q_INVOKABLE void disconnect();
    Q_INVOKABLE void setDelay(std::chrono::milliseconds delay);
    Q_INVOKABLE void setPreviewModeSync(bool isPreviewMode);

    // ICameraCallback
    void onConnectionStarting() override;
    void onConnectionFailed(core::media::Error error) override;
    void onConnectionSuccessed() override;
    void onVideoFrame(std::shared_ptr<core::media::IVideoSample> const& frame) override;
    int chooseCameraResolution(QVector<QSize> const& sizes) override;
    bool isOpenGLPipeline() override;
    bool isMetalPipeline() override;
    std::shared_ptr<core::media::ImageSample> createVideoFrame(QSize const& size,
                                                               core::media::PixelFormat format) override;
    void receiveCurrentCameraFormat(CameraFormatInfo const& format) override;
    void receiveCameraCompatibilities(std::vector<CameraCompatibilityInfo> const& compatibilities) override;

signals:
    void disconnected();
    void actualCameraFormatChanged();
    void syntheticVideoDelayChanged();
    void croppedAtHubLevelChanged(bool croppedAtHubLevel, QRectF const& rect);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::camera

Q_DECLARE_METATYPE(std::chrono::milliseconds)
