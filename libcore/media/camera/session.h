#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace core::media::camera {

class ICameraCallback;
struct CameraFormatInfo;

// One capture session on one camera, owned by the camera's hub. The constructor finds the device by its display
// name, checks the permission, applies the requested format or chooses one, and starts capturing; every captured
// frame goes to the callback as a pooled frame of the hub that wraps the capture buffer without a copy (motion
// JPEG frames are decoded first). Failures go to the callback's onConnectionFailed; the object then stays inert
// until the hub destroys it.
//
// Threads: construction, the setters and destruction come from the hub's thread, one call at a time; frames are
// delivered from the capture thread, the delay timer's thread and the JPEG decoder's thread. The destructor stops
// capture and waits for every one of those threads, so no callback runs once it has returned.
class Session
{
public:
    // maxFps is the frame rate the video engine wants; the automatic choice aims at it.
    Session(QString const& cameraName, ICameraCallback* callback, CameraFormatInfo const& requestedFormat,
            unsigned int maxFps);
    ~Session();

    Session(Session const&) = delete;
    Session& operator=(Session const&) = delete;

    QString name() const;
    // Clamped to [0, maximalSyntheticVideoDelay()]; 0 removes the delay.
    void setSyntheticVideoDelay(std::chrono::milliseconds delay);
    // At most five frames a second while on.
    void setPreviewMode(bool on);

    static std::chrono::milliseconds maximalSyntheticVideoDelay();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::camera
