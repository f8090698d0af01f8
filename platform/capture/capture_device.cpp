/*
 * Forwards calls on a camera object to its back-end and keeps the chosen format, frame durations
 * and lock count beside it. Identity, connection and format queries go straight through, while the
 * settings are guarded by the object's mutex and change only while a configuration lock is held.
 * The setters store values without passing them to the back-end. A caller therefore locks, sets
 * the format, then the durations (a new format clears them), and unlocks. The free functions
 * translate V4L2 codes and errno values, list the devices and decide access, where an answer from
 * the synthetic cameras comes before the device nodes' permissions.
 */
#include "platform/capture/capture_device.h"

#include "platform/capture/capture_backend.h"
#include "platform/executor/serial_queue.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform::capture {

namespace pf = media::pixel_format;
namespace cf = media::codec_format;

bool DeviceFormat::operator==(DeviceFormat const& other) const
{
    if (mediaSubtype != other.mediaSubtype || nativeFormat != other.nativeFormat || width != other.width ||
        height != other.height || formatName != other.formatName ||
        videoSupportedFrameRateRanges.size() != other.videoSupportedFrameRateRanges.size()) {
        return false;
    }
    // Ranges are compared position by position, so the same ranges in another order are unequal.
    // Times are compared by value and timescale, not by length: 1/30 and 2/60 differ here.
    for (std::size_t i = 0; i < videoSupportedFrameRateRanges.size(); ++i) {
        auto const& a = videoSupportedFrameRateRanges[i];
        auto const& b = other.videoSupportedFrameRateRanges[i];
        if (a.minFrameRate != b.minFrameRate || a.maxFrameRate != b.maxFrameRate ||
            a.minFrameDuration.value != b.minFrameDuration.value ||
            a.minFrameDuration.timescale != b.minFrameDuration.timescale ||
            a.maxFrameDuration.value != b.maxFrameDuration.value ||
            a.maxFrameDuration.timescale != b.maxFrameDuration.timescale) {
            return false;
        }
    }
    return true;
}

media::FourCC subtypeForV4l2Format(std::uint32_t v4l2Format)
{
    switch (v4l2Format) {
    case V4L2_PIX_FMT_YUYV:
        return pf::YUYV;
    case V4L2_PIX_FMT_UYVY:
        return pf::UYVY;
    case V4L2_PIX_FMT_NV12:
        return pf::NV12;
    case V4L2_PIX_FMT_YUV420:
        return pf::I420;
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return cf::JPEGOpenDML;
    case V4L2_PIX_FMT_BGR24:
        return pf::BGR24;
    // These codes all store blue, green, red and then a fourth byte, so they share one subtype
    // whether or not that byte carries alpha.
    case V4L2_PIX_FMT_BGR32:
    case V4L2_PIX_FMT_ABGR32:
    case V4L2_PIX_FMT_XBGR32:
        return pf::BGRA;
    default:
        return unknownSubtype;
    }
}

std::string v4l2FormatName(std::uint32_t v4l2Format)
{
    std::string name;
    for (int i = 0; i < 4; ++i) {
        // Takes the lowest byte first: 0x56595559 gives 0x59, 0x55, 0x59, 0x56, which is "YUYV".
        // Unprintable bytes become '?', including those of 0x80 and above, which are negative
        // where char is signed and so fail the first test.
        char c = char((v4l2Format >> (8 * i)) & 0xff);
        name += (c >= 32 && c < 127) ? c : '?';
    }
    return name;
}

Error errorFromErrno(int error, std::string const& what)
{
    Error result;
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        result.code = error::deviceNotConnected;
        break;
    case EACCES:
    case EPERM:
        result.code = error::notAuthorized;
        break;
    case EBUSY:
        result.code = error::deviceInUse;
        break;
    default:
        result.code = error::unknown;
        break;
    }
    result.description = what + ": " + std::strerror(error);
    return result;
}

media::MediaTime defaultFrameDuration(DeviceFormat const& format)
{
    FrameRateRange const* fastest = nullptr;
    for (auto const& range : format.videoSupportedFrameRateRanges) {
        // The strict comparison keeps the first of several equally fast ranges. With ranges up to
        // 15 and up to 30 frames per second, the second one's shortest duration is returned.
        if (!fastest || range.maxFrameRate > fastest->maxFrameRate) {
            fastest = &range;
        }
    }
    // A range may name a rate without a usable duration; a zero or invalid time must not reach
    // callers as a frame length, so the fallback covers that case too.
    if (fastest && fastest->minFrameDuration.isValid() && fastest->minFrameDuration.value > 0) {
        return fastest->minFrameDuration;
    }
    return media::MediaTime::make(1, 30);
}

// The device's settings live here, the handle and the stream in its back-end.
struct Device::Impl
{
    std::shared_ptr<DeviceBackend> backend;
    // Guards the fields below. The methods release it before they call the back-end, so a slow
    // device query does not hold up readers of the settings.
    mutable std::mutex mutex;
    // While false, activeFormat() asks the device for its first format instead of using the field
    // below.
    bool formatSet = false;
    DeviceFormat activeFormat;
    media::MediaTime minFrameDuration;
    media::MediaTime maxFrameDuration;
    // Successful back-end locks taken through this object and not yet given back; the setters
    // refuse to work at 0.
    int locks = 0;
};

std::shared_ptr<Device> DeviceAccess::make(std::shared_ptr<DeviceBackend> backend)
{
    auto impl = std::make_unique<Device::Impl>();
    impl->backend = std::move(backend);
    // The constructor is private and open to this struct as a friend; std::make_shared could not
    // reach it.
    return std::shared_ptr<Device>(new Device(std::move(impl)));
}

// The pointer is borrowed: the device keeps ownership, so it must outlive the use.
DeviceBackend* DeviceAccess::backend(Device const& device)
{
    return device.d->backend.get();
}

Device::Device(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Device::~Device()
{
    // A holder that forgot to unlock must not leave the device locked for other programs.
    while (d->locks > 0) {
        --d->locks;
        d->backend->unlock();
    }
}

std::string Device::uniqueID() const
{
    return d->backend->uniqueID();
}

std::string Device::localizedName() const
{
    return d->backend->localizedName();
}

std::string Device::devicePath() const
{
    return d->backend->devicePath();
}

bool Device::isConnected() const
{
    return d->backend->isConnected();
}

std::vector<DeviceFormat> Device::formats() const
{
    return d->backend->formats();
}

bool Device::setActiveFormat(DeviceFormat const& format)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->locks == 0) {
            return false;
        }
    }
    // Only a format the device lists can be set: a request made up by the caller would fail later, at start.
    bool offered = false;
    // The native code and the size decide the match; the name and the frame rates are not
    // compared.
    for (auto const& candidate : formats()) {
        if (candidate.nativeFormat == format.nativeFormat && candidate.width == format.width &&
            candidate.height == format.height) {
            offered = true;
            break;
        }
    }
    if (!offered) {
        return false;
    }
    std::lock_guard<std::mutex> lock(d->mutex);
    d->activeFormat = format;
    d->formatSet = true;
    // Durations chosen for the old format mean nothing for the new one: back to the device's default rate.
    d->minFrameDuration = media::MediaTime::invalid();
    d->maxFrameDuration = media::MediaTime::invalid();
    return true;
}

DeviceFormat Device::activeFormat() const
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->formatSet) {
            return d->activeFormat;
        }
    }
    auto all = formats();
    return all.empty() ? DeviceFormat{} : all.front();
}

bool Device::setActiveVideoMinFrameDuration(media::MediaTime duration)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->locks == 0) {
        return false;
    }
    // Stored as given, without a look at the format's ranges. An invalid time is accepted too,
    // since it stands for the device's default rate.
    d->minFrameDuration = duration;
    return true;
}

bool Device::setActiveVideoMaxFrameDuration(media::MediaTime duration)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->locks == 0) {
        return false;
    }
    d->maxFrameDuration = duration;
    return true;
}

media::MediaTime Device::activeVideoMinFrameDuration() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->minFrameDuration;
}

media::MediaTime Device::activeVideoMaxFrameDuration() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->maxFrameDuration;
}

bool Device::lockForConfiguration(Error* error)
{
    // Gives the back-end somewhere to write its error when the caller passed null.
    Error local;
    if (!d->backend->lock(error ? error : &local)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(d->mutex);
    // Counted only after the back-end agreed, so the destructor never gives back a lock that was
    // not obtained.
    ++d->locks;
    return true;
}

void Device::unlockForConfiguration()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // A surplus unlock stops here and does not reach the back-end, whose own count would
        // otherwise fall too far. After two locks, the first unlock leaves 1 and the setters still
        // work.
        if (d->locks == 0) {
            return;
        }
        --d->locks;
    }
    d->backend->unlock();
}

bool Device::isLockedForConfiguration() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->locks > 0;
}

std::vector<std::shared_ptr<Device>> videoDevices()
{
    auto devices = v4l2Devices();
    auto synthetic = syntheticDevices();
    devices.insert(devices.end(), synthetic.begin(), synthetic.end());
    return devices;
}

AuthorizationStatus authorizationStatus()
{
    AuthorizationStatus status;
    bool grant = false;
    // The status is meaningful only when this returns true; the nodes are then not probed at all.
    if (syntheticAuthorization(&status, &grant)) {
        return status;
    }
    bool anyNode = false;
    bool anyOpens = false;
    bool anyDenied = false;
    v4l2Access(&anyNode, &anyOpens, &anyDenied);
    // One node that opens is enough: with one node denied and another opening, the result is
    // Authorized.
    if (anyNode && anyDenied && !anyOpens) {
        return AuthorizationStatus::Denied;
    }
    return AuthorizationStatus::Authorized;
}

namespace {

// Answers access requests in order on one thread that lives as long as the program, so that an answer never
// runs inside requestAccess and never on a thread the caller has to join; the answers still pending at exit are
// given. A completion that throws does not end the thread.
platform::executor::SerialQueue& accessAnswerer()
{
    // Built on the first request; C++ makes this initialization thread-safe, so simultaneous first
    // callers share one queue.
    static platform::executor::SerialQueue answerer([] {
        platform::executor::SerialQueue::Options options;
        options.name = "vz-cam-access";
        options.whenDestroyed = platform::executor::SerialQueue::Pending::Run;
        return options;
    }());
    return answerer;
}

} // namespace

void requestAccess(std::function<void(bool granted)> completion)
{
    if (!completion) {
        return;
    }
    bool granted = false;
    AuthorizationStatus status;
    bool grantOnRequest = false;
    if (syntheticAuthorization(&status, &grantOnRequest)) {
        // NotDetermined with grantOnRequest set answers true, without it false; Restricted and
        // Denied answer false either way.
        granted = status == AuthorizationStatus::Authorized ||
                  (status == AuthorizationStatus::NotDetermined && grantOnRequest);
    } else {
        // Linux asks nobody: the answer is what the device nodes' permissions say.
        granted = authorizationStatus() == AuthorizationStatus::Authorized;
    }
    // The answer is settled before posting and copied into the task, so a later change of
    // permissions does not alter it.
    accessAnswerer().post([completion = std::move(completion), granted] { completion(granted); });
}

} // namespace platform::capture
