#pragma once

// Inside the capture layer: what a kind of device (V4L2, synthetic) provides to the devices and sessions.

#include "platform/capture/capture_device.h"
#include "platform/media/media_object.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {
class SampleBuffer;
}

namespace platform::capture {

// What a stream is asked to deliver.
struct StreamConfig
{
    DeviceFormat format;
    // The frame duration to ask for; invalid for the device's default.
    media::MediaTime frameDuration;
    // True: after a slow callback only the newest frame is delivered.
    bool discardLateFrames = true;
    int bufferCount = 0;
};

// A running stream of one device, used on the capture thread only (apart from the buffers' release hooks, which
// may run anywhere and are safe to outlive the stream).
class FrameStream
{
public:
    enum class Wait
    {
        Frame,
        Woken,
        TimedOut,
        Failed,
    };

    virtual ~FrameStream() = default;

    // Sets the format, maps the buffers and starts streaming.
    virtual bool start(Error* error) = 0;
    // Waits for the next frame until wakeFd (an eventfd) becomes readable or the timeout passes. The frame is a
    // sample buffer that lends the device's buffer; it goes back when released.
    virtual Wait next(int wakeFd, std::chrono::milliseconds timeout, media::Ref<media::SampleBuffer>* frame,
                      Error* error) = 0;
    // A frame that is ready now, without waiting; used to skip late frames. False when none is.
    virtual bool ready(media::Ref<media::SampleBuffer>* frame, Error* error) = 0;
    // Stops streaming. Buffers still held stay valid until released.
    virtual void stop() = 0;
};

// One device of a kind: the handle, the lock and the stream.
class DeviceBackend
{
public:
    virtual ~DeviceBackend() = default;

    virtual std::string uniqueID() const = 0;
    virtual std::string localizedName() const = 0;
    virtual std::string devicePath() const = 0;
    virtual bool isConnected() const = 0;
    virtual std::vector<DeviceFormat> formats() = 0;

    // Counted: the device is opened by the first and closed by the last.
    virtual bool open(Error* error) = 0;
    virtual void close() = 0;
    // The exclusive priority on the open handle; counted like open.
    virtual bool lock(Error* error) = 0;
    virtual void unlock() = 0;

    // A stream over the open handle; null with the error when none can be made.
    virtual std::unique_ptr<FrameStream> createStream(StreamConfig const& config, Error* error) = 0;
};

// Gives the layer's files what Device keeps private.
struct DeviceAccess
{
    static std::shared_ptr<Device> make(std::shared_ptr<DeviceBackend> backend);
    static DeviceBackend* backend(Device const& device);
};

// The error record for a failed system call on a device (errno mapped to the layer's codes).
Error errorFromErrno(int error, std::string const& what);

// The frame duration of a format's fastest range (1/30 s when the format names no rates).
media::MediaTime defaultFrameDuration(DeviceFormat const& format);

// The devices of each kind, in their order; implemented by the V4L2 and the synthetic back-ends.
std::vector<std::shared_ptr<Device>> v4l2Devices();
std::vector<std::shared_ptr<Device>> syntheticDevices();
// Which authorization the synthetic cameras impose, if they are on and were told one.
bool syntheticAuthorization(AuthorizationStatus* status, bool* grantOnRequest);
// Whether any V4L2 node is there, and whether one of them opens.
void v4l2Access(bool* anyNode, bool* anyOpens, bool* anyDenied);

} // namespace platform::capture
