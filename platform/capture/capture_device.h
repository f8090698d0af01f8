#pragma once

#include "platform/media/media_time.h"
#include "platform/media/pixel_layout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Video capture devices: the V4L2 nodes of the machine that capture video, and the synthetic test cameras when
// they are switched on (see synthetic_camera.h). Every function may be called from any thread.
namespace platform::capture {

// The error codes the layer reports. They are the numbers the engine already maps to its own errors, so a caller
// passes them on unchanged.
namespace error {
constexpr int deviceNotConnected = -11814;    // the device is missing (no such node, or it went away before use)
constexpr int deviceInUse = -11804;           // EBUSY: another program streams from it or holds its priority
constexpr int deviceWasDisconnected = -11808; // unplugged while capturing (ENODEV or EIO on dequeue)
constexpr int notAuthorized = -11852;         // EACCES or EPERM on open
constexpr int unknown = -11800;               // anything else
} // namespace error

struct Error
{
    int code = 0;
    std::string description;
};

// A range of frame rates a format runs at. A device that offers single rates lists each as a range whose minimum
// equals its maximum. The shortest frame duration belongs to the highest rate.
struct FrameRateRange
{
    double minFrameRate = 0.0;
    double maxFrameRate = 0.0;
    media::MediaTime minFrameDuration;
    media::MediaTime maxFrameDuration;
};

// One format a device offers: its pixels or compression and one frame size.
struct DeviceFormat
{
    // The layout in platform::media terms (pixel_format::YUYV, pixel_format::NV12, codec_format::JPEGOpenDML, ...), or
    // unknownSubtype for a format the layer does not know; such a format is listed but cannot be converted.
    media::FourCC mediaSubtype = 0;
    // The device's own code (a V4L2 pixel format, least significant byte first), as the device names it.
    std::uint32_t nativeFormat = 0;
    int width = 0;
    int height = 0;
    // What the driver calls the format ("YUYV 4:2:2", "Motion-JPEG", ...); may be empty.
    std::string formatName;
    // May be empty: a device that does not say its frame rates.
    std::vector<FrameRateRange> videoSupportedFrameRateRanges;

    bool operator==(DeviceFormat const& other) const;
    bool operator!=(DeviceFormat const& other) const { return !(*this == other); }
};

// The subtype of a format the layer does not know.
constexpr media::FourCC unknownSubtype = 0;

// The V4L2 pixel format mapped to the layer's subtype: YUYV 'yuvs', UYVY '2vuy', NV12 '420v', YU12 'y420',
// MJPG and JPEG 'dmb1', BGR3 '24BG', BGR4, AR24 and XR24 'BGRA'; anything else unknownSubtype.
media::FourCC subtypeForV4l2Format(std::uint32_t v4l2Format);
// The four characters of a V4L2 code ("YUYV"), least significant byte first.
std::string v4l2FormatName(std::uint32_t v4l2Format);

// Whether this program may open cameras: the numbers are the ones the engine reads.
enum class AuthorizationStatus
{
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

// Denied when a capture node refuses to open with EACCES or EPERM (and no node opens), or when the synthetic
// cameras were told to deny; NotDetermined when the synthetic cameras were told to ask; Authorized otherwise
// (also when there is no camera at all).
AuthorizationStatus authorizationStatus();
// Answers whether access is granted through the completion, once, on a thread of the layer and never inside this
// call. A status that is already Authorized answers true, Denied or Restricted false; NotDetermined answers with
// what the synthetic cameras were told to answer.
void requestAccess(std::function<void(bool granted)> completion);

// One camera. The object stays valid after the camera goes away; its calls then fail with
// error::deviceNotConnected. The same camera is the same object for as long as anybody holds it.
class Device
{
public:
    ~Device();

    Device(Device const&) = delete;
    Device& operator=(Device const&) = delete;

    // Stable across runs: the V4L2 bus info and card name, or the synthetic device's own ID.
    std::string uniqueID() const;
    // The name a user sees (the V4L2 card name, "Vezmora Test Camera", ...).
    std::string localizedName() const;
    // The device node ("/dev/video0"), empty for a synthetic device.
    std::string devicePath() const;
    bool isConnected() const;

    // One entry per pixel format and frame size, in the device's order. Empty when the device cannot be asked.
    std::vector<DeviceFormat> formats() const;

    // Changing the format and the frame durations needs the configuration lock; without it they return false and
    // change nothing. They take effect when a capture session starts running.
    // Setting a format also resets the frame durations to the device's default (invalid times).
    bool setActiveFormat(DeviceFormat const& format);
    // The format set last, or the device's first format when none was set; a default format for a device that
    // has none.
    DeviceFormat activeFormat() const;
    // The frame duration capture asks the device for (V4L2 has one value: the minimum is used, the maximum is kept
    // only to be read back). An invalid time leaves the device's default rate.
    bool setActiveVideoMinFrameDuration(media::MediaTime duration);
    bool setActiveVideoMaxFrameDuration(media::MediaTime duration);
    media::MediaTime activeVideoMinFrameDuration() const;
    media::MediaTime activeVideoMaxFrameDuration() const;

    // Takes the device for this program alone: other programs can then neither change its format nor stream
    // from it (V4L2 record priority on the handle this process keeps open). Counted: every successful lock needs
    // one unlock. False with the error when the device is missing, busy or refuses.
    bool lockForConfiguration(Error* error);
    void unlockForConfiguration();
    bool isLockedForConfiguration() const;

    struct Impl;

private:
    friend struct DeviceAccess;
    explicit Device(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> d;
};

// The video capture devices now present: V4L2 nodes that capture video, in the order of their node numbers, then
// the synthetic devices when they are switched on. Metadata-only nodes are left out.
std::vector<std::shared_ptr<Device>> videoDevices();

} // namespace platform::capture
