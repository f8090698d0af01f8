#pragma once

#include "platform/capture/capture_device.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::media {
class SampleBuffer;
}

namespace platform::capture {

// The capture session accepts this preset when its input's device offers a 1920 x 1080 format; it is meant for
// devices whose formats carry no frame rates.
constexpr char sessionPreset1920x1080[] = "AVCaptureSessionPreset1920x1080";

// The buffers a stream has: the device's own (mapped) ones and the converted ones alike. The camera's hub keeps up
// to 8 frames in its pool, and paused users keep a frozen frame each; the rest keeps the device filling.
constexpr int captureBufferCount = 16;

// A device opened for capture. Creating it opens the device (the handle that also carries the configuration lock
// and the stream), so opening errors show here.
class DeviceInput
{
public:
    // Null with the error filled in when the device cannot be opened: error::deviceNotConnected when it is gone,
    // error::notAuthorized on EACCES or EPERM, error::deviceInUse on EBUSY, error::unknown otherwise.
    static std::shared_ptr<DeviceInput> create(std::shared_ptr<Device> const& device, Error* error);
    ~DeviceInput();

    DeviceInput(DeviceInput const&) = delete;
    DeviceInput& operator=(DeviceInput const&) = delete;

    std::shared_ptr<Device> const& device() const;

    struct Impl;

private:
    friend class CaptureSession;
    explicit DeviceInput(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> d;
};

// What the video output delivers.
struct VideoSettings
{
    // The pixel layout wanted. 0, or the device format's own subtype, delivers the device's buffers themselves
    // without a copy (motion JPEG as compressed bytes). Anything else is converted to pixel_format::BGRA on the capture
    // thread (libyuv; motion JPEG decoded with TurboJPEG) into buffers of a pool of the output.
    media::FourCC pixelFormat = 0;
    // The frame size wanted; 0 keeps the device format's. A size other than the format's is scaled to, which also
    // means conversion to BGRA.
    int width = 0;
    int height = 0;
};

// Hands captured frames to a callback on the session's capture thread.
class VideoDataOutput
{
public:
    // Runs on the session's capture thread (named "Camera"), one frame at a time, in capture order. The sample
    // buffer is lent for the call: retain it to keep it. A frame the device filled is a pixel buffer over the
    // device's mapped buffer (or, for motion JPEG, a block buffer over it); the device gets the buffer back when
    // the last reference goes, so a holder that keeps every buffer stops the flow (frames are then dropped at the
    // device, nothing blocks).
    using SampleCallback = std::function<void(media::SampleBuffer* sample)>;

    VideoDataOutput();
    ~VideoDataOutput();

    VideoDataOutput(VideoDataOutput const&) = delete;
    VideoDataOutput& operator=(VideoDataOutput const&) = delete;

    // Set before the session starts running; a change while running takes effect with the next start.
    void setSampleCallback(SampleCallback callback);
    void setVideoSettings(VideoSettings const& settings);
    VideoSettings videoSettings() const;
    // True: frames that queued up while the callback was busy are given back to the device unseen and only the
    // newest is delivered. False: every frame is delivered in turn. True by default.
    void setAlwaysDiscardsLateVideoFrames(bool discard);
    bool alwaysDiscardsLateVideoFrames() const;

    struct Impl;

private:
    friend class CaptureSession;
    std::unique_ptr<Impl> d;
};

// Streams frames from one device input to one video output on a capture thread of its own.
//
// Threads: the configuration calls, startRunning and stopRunning come from one thread at a time. Frames and
// runtime errors arrive on the capture thread. stopRunning (and the destructor) stop the stream and join that
// thread: once they return, no callback of this session runs any more and no call of it is running.
class CaptureSession
{
public:
    // Runs on the capture thread, at most once per start: the stream failed (error::deviceWasDisconnected when the
    // device was unplugged, error::deviceInUse when another program holds it, error::unknown otherwise). The
    // session then stops delivering frames; it stays "running" until stopRunning.
    using RuntimeErrorCallback = std::function<void(Error const& error)>;

    CaptureSession();
    ~CaptureSession();

    CaptureSession(CaptureSession const&) = delete;
    CaptureSession& operator=(CaptureSession const&) = delete;

    // Brackets a group of changes. The configuration (input, output, preset, the device's active format and frame
    // duration) is read when the session starts running, so the brackets only count; they nest.
    void beginConfiguration();
    void commitConfiguration();

    // One input and one output at a time. Removing either from a running session stops it.
    bool canAddInput(std::shared_ptr<DeviceInput> const& input) const;
    bool addInput(std::shared_ptr<DeviceInput> const& input);
    void removeInput(std::shared_ptr<DeviceInput> const& input);
    bool canAddOutput(std::shared_ptr<VideoDataOutput> const& output) const;
    bool addOutput(std::shared_ptr<VideoDataOutput> const& output);
    void removeOutput(std::shared_ptr<VideoDataOutput> const& output);

    // sessionPreset1920x1080 is the only preset: it can be set while the input's device offers a 1920 x 1080
    // format, and makes that format the one captured, at its highest frame rate (30 frames a second when the
    // format names none), in place of the device's active format.
    bool canSetSessionPreset(std::string const& preset) const;
    bool setSessionPreset(std::string const& preset);
    std::string sessionPreset() const;

    void setRuntimeErrorCallback(RuntimeErrorCallback callback);

    // Starts the capture thread, which applies the format and frame duration, maps the device's buffers and
    // streams. Does nothing without an input and an output, or when already running. A failure to start arrives as
    // a runtime error.
    void startRunning();
    // Called from the session's own callbacks it only asks the thread to end; the next start, stop or the
    // destructor joins it.
    void stopRunning();
    bool isRunning() const;

    struct Impl;

private:
    // Shared with the capture thread, which may outlive a session destroyed from its own callback.
    std::shared_ptr<Impl> d;
};

} // namespace platform::capture
