#pragma once

#include "libcore/media/i_full_screen_broadcast.h"
#include "libcore/media/i_sample_stealer.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace core::audio {
class ICore;
}

namespace core::video {
class ICore;
}

namespace core::video::driver {
struct ClientInfo;
}

namespace core {

// The program's virtual-camera output: the first consumer of the sample sender. It hands each admitted frame to
// its virtual-camera drivers, drives the activation of the camera extension, and keeps the list of applications
// that have the virtual camera open: updated at once when a driver reports a change, and polled once a second as
// a fallback.
//
// Threads: the consumer operations run on the video thread (pushAudioFrame on the audio thread); everything else,
// the client update and the signals on the UI thread, where the object lives. The drivers' events come on their
// own threads and are only queued onto the UI thread (QMetaObject::invokeMethod, Qt::QueuedConnection); there the
// client list is updated (videoClientsChanged, clientsResolutionChanged) and a lost link makes the device ask the
// installer whether the extension runs, which starts it when it does not, at most four times a minute.
//
// Locks: one mutex over the driver list, the asynchronous workers and the keep-alive clock, taken by the video
// thread for every frame and therefore never held across a call that may wait (a driver's clientsInfo(), the
// installer). Drivers are only appended, on the UI thread, and removed only at destruction, so the UI thread copies
// the driver pointers under the mutex and calls them without it. Lock order: this mutex, then a driver's own.
class VirtualDevice : public QObject, public ISampleStealer, public IFullScreenBroadcast
{
    Q_OBJECT

public:
    // What the device is built from: the clock, the poll's timing, the drivers and the extension installer
    // (virtual_device_environment.h). The default is the program's own; tests give their own parts.
    struct Environment;

    VirtualDevice();
    explicit VirtualDevice(Environment environment);
    ~VirtualDevice() override;

    void setVideoCore(video::ICore* core);
    // Keeps the audio core's link to the virtual audio device, which every audio block then goes to; null lets go
    // of it. Set it before, or while, the audio core mixes; let go of it only after the audio core has stopped.
    void setAudioCore(audio::ICore* core);
    // True (the default): each driver gets its frames through a worker thread with a queue of two
    // (ThreadedSampleHandler); false: on the video thread itself.
    void setAsynchronous(bool asynchronous);
    void setIsFullScreenBroadcast(bool broadcast) override;
    bool isFullScreenBroadcast() const;
    bool isVideoDriverAvailable() const;
    // The process identifiers of the last updated client list, in order.
    std::vector<int> videoClients() const;
    std::vector<video::driver::ClientInfo> videoClientsInfo() const;
    void installExtension();
    // The name camera applications list the virtual camera by, passed on to the extension's driver now and to
    // every one made later.
    void setCameraName(QString const& name);
    bool isExtensionEnabled() const;

    // ISampleStealer
    media::PixelFormat requiredVideoFormat() const override;
    bool canReceiveNextVideoFrame() const override;
    bool canChangeVideoFrameSize() const override;
    void pushVideoFrame(std::shared_ptr<media::ImageSample> const& frame) override;
    bool canReceiveNextAudioFrame() const override;
    void pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds timestamp) override;

signals:
    void videoClientsChanged();
    void clientsResolutionChanged();
    void extensionInstallationInProgress();
    // Another program of the user fed the virtual camera when this program connected to it (cutOff: it has been
    // cut off) or asked to while this program had it (refused). Its pid and executable as the kernel named them.
    void cameraContested(int pid, QString const& executable, bool cutOff);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core
