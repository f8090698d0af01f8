#pragma once

#include "libcore/media/pixel_format.h"

#include <QObject>
#include <QSize>
#include <QVector>

#include <memory>
#include <vector>

namespace core::media {
class IVideoSample;
class ImageSample;
} // namespace core::media

namespace core::media::camera {

struct CameraFormatInfo;
struct CameraCompatibilityInfo;

// How a capture session reports to the camera hub that owns it. The session calls these from its start-up, from
// its capture thread, from its delay timer and from the JPEG decoder's thread, so every operation must accept any
// thread.
class ICameraCallback : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ICameraCallback() override = default;

    // Invoked queued: deletes the object on the thread it lives on.
    Q_INVOKABLE void selfDestroy() { delete this; }

    // Before each connection attempt; the explorer calls it, the session never does.
    virtual void onConnectionStarting() = 0;
    // Permission refused, device missing, input failure, no usable format, the first runtime error.
    virtual void onConnectionFailed(core::media::Error error) = 0;
    // Once, on the first non-empty sample.
    virtual void onConnectionSuccessed() = 0;
    // Every delivered frame.
    virtual void onVideoFrame(std::shared_ptr<core::media::IVideoSample> const& frame) = 0;
    // The index of the size to use among sizes, for the automatic format choice.
    virtual int chooseCameraResolution(QVector<QSize> const& sizes) = 0;
    virtual bool isOpenGLPipeline() = 0;
    virtual bool isMetalPipeline() = 0;
    // An empty pooled frame to which the captured buffer is attached; may be empty, and the frame is then
    // dropped. The session asks with the size (-1, -1) and format 0.
    virtual std::shared_ptr<core::media::ImageSample> createVideoFrame(QSize const& size,
                                                                       core::media::PixelFormat format) = 0;
    // After a format was applied.
    virtual void receiveCurrentCameraFormat(CameraFormatInfo const& format) = 0;
    // Each time the device's formats are listed.
    virtual void receiveCameraCompatibilities(std::vector<CameraCompatibilityInfo> const& compatibilities) = 0;
};

} // namespace core::media::camera
