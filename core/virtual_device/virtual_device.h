#pragma once

#include "core/core/i_sample_stealer.h"

#include <QObject>

#include <memory>
#include <vector>

namespace core::video {
class ICore;
}

namespace core::video::driver {
struct ClientInfo;
}

namespace core {

// The program's virtual-camera output: the first consumer of the sample sender. It hands each admitted frame to
// its virtual-camera drivers, drives the activation of the camera extension, and polls the drivers once a second
// for the applications that have the virtual camera open.
//
// The consumer operations run on the video thread (pushAudioFrame on the audio thread); everything else, the poll
// and the signals on the UI thread.
class VirtualDevice : public QObject, public ISampleStealer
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
    void setAsynchronous(bool asynchronous);
    void setIsFullScreenBroadcast(bool broadcast);
    bool isFullScreenBroadcast() const;
    bool isVideoDriverAvailable() const;
    // The process identifiers of the last polled client list, in order.
    std::vector<int> videoClients() const;
    std::vector<video::driver::ClientInfo> videoClientsInfo() const;
    void installExtension();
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

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core
