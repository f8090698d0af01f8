/*
 * Wraps one device capture format in a descriptor that answers questions about size, pixel format
 * and frame rate, and ranks lists of such descriptors. Construction scans the format's rate ranges
 * once and keeps the extreme rates with their frame durations; setFrameRate later picks one range
 * and stores its limits as the selection. The time helpers treat an invalid time as zero, so
 * ordering and comparison need no separate validity check. A descriptor without a device format
 * still answers, with fallback values.
 */
#include "libcore/media/camera/media_type_desc.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/camera/camera_format_info.h"
#include "platform/capture/capture_device.h"

#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>

namespace core::media::camera {

namespace {

using platform::capture::FrameRateRange;
using platform::media::MediaTime;

constexpr int kFallbackWidth = 320;
constexpr int kFallbackHeight = 240;

// The highest byte becomes the first character: 0x41424344 gives "ABCD".
QString fourCharacters(platform::media::FourCC code)
{
    return QString::asprintf("%c%c%c%c", char((code >> 24) & 0xff), char((code >> 16) & 0xff), char((code >> 8) & 0xff),
                             char(code & 0xff));
}

QString timeText(MediaTime const& time)
{
    return QString("%1/%2").arg(time.value).arg(time.timescale);
}

// Whole frame rates can exceed what an int holds only in a broken format list; such a rate is left out.
bool toWholeFps(double fps, int* whole)
{
    // The test is written as a negated "inside the range" so that NaN, for which both comparisons
    // are false, is rejected too. The cast after it drops the fraction, so 29.97 becomes 29.
    if (!(fps > -2147483648.0 && fps < 2147483648.0))
        return false;
    *whole = static_cast<int>(fps);
    return true;
}

} // namespace

double seconds(MediaTime const& time)
{
    return time.isValid() ? double(time.value) / double(time.timescale) : 0.0;
}

// Cross-multiplies instead of dividing, so equal fractions compare equal without rounding. 1/30
// against 1001/30000 gives 30000 against 30030, hence -1. The 128-bit type leaves room for a
// 64-bit value times a 32-bit timescale.
int compareTimes(MediaTime const& a, MediaTime const& b)
{
    // As fractions with positive denominators; an invalid time is 0 / 1.
    __int128 const aValue = a.isValid() ? a.value : 0;
    __int128 const aScale = a.isValid() ? a.timescale : 1;
    __int128 const bValue = b.isValid() ? b.value : 0;
    __int128 const bScale = b.isValid() ? b.timescale : 1;
    __int128 const left = aValue * bScale;
    __int128 const right = bValue * aScale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

bool isZeroTime(MediaTime const& time)
{
    return !time.isValid() || time.value == 0;
}

// The format is copied into a shared constant object, so the descriptor does not depend on the
// argument's lifetime, and copies made while sorting share it.
MediaTypeDesc::MediaTypeDesc(platform::capture::DeviceFormat const& format)
    : deviceFormat(std::make_shared<platform::capture::DeviceFormat const>(format))
{
    for (FrameRateRange const& range : format.videoSupportedFrameRateRanges) {
        // The highest rate goes with the shortest frame duration, so both are taken from the same
        // range. On equal rates the earlier range keeps its duration.
        if (range.maxFrameRate > highestFps) {
            highestFps = range.maxFrameRate;
            shortestFrameDuration = range.minFrameDuration;
        }
        // A negative lowestFps means that no range has been read yet, so the first range always
        // fills it.
        if (lowestFps < 0.0 || range.minFrameRate < lowestFps) {
            lowestFps = range.minFrameRate;
            longestFrameDuration = range.maxFrameDuration;
        }
    }
    formatName = QString::fromStdString(format.formatName);
    if (formatName.isEmpty()) {
        // A format the layer does not know has no subtype; the device's own code still names it.
        formatName = format.mediaSubtype != platform::capture::unknownSubtype
                         ? fourCharacters(format.mediaSubtype)
                         : QString::fromStdString(platform::capture::v4l2FormatName(format.nativeFormat));
    }
}

// Selects a whole range, not the exact rate: asking for 24 with a single range of 5 to 30 stores
// 30 as selectedFps. With fixed rates 60, 30 and 15, nothing covers 24 and the selection becomes
// 15. If every range lies above the wanted rate, the previous selection stays as it was.
void MediaTypeDesc::setFrameRate(double fps)
{
    if (!deviceFormat || deviceFormat->videoSupportedFrameRateRanges.empty())
        return;
    // Sorts a copy, because the device format is constant and shared. With the fastest range
    // first, the first match in either search below is also the fastest one.
    std::vector<FrameRateRange> ranges = deviceFormat->videoSupportedFrameRateRanges;
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](FrameRateRange const& a, FrameRateRange const& b) { return a.maxFrameRate > b.maxFrameRate; });
    FrameRateRange const* chosen = nullptr;
    for (FrameRateRange const& range : ranges) {
        if (CameraFormatHelpers::sameOrGreaterFps(fps, range.minFrameRate) &&
            CameraFormatHelpers::sameOrGreaterFps(range.maxFrameRate, fps)) {
            chosen = &range;
            break;
        }
    }
    if (!chosen) {
        // Nothing covers the wanted rate: the fastest range that stays below it.
        for (FrameRateRange const& range : ranges) {
            if (range.maxFrameRate < fps) {
                chosen = &range;
                break;
            }
        }
    }
    if (!chosen) {
        VZ_LOG(P7::Info, vz::log::Channel::Camera) << "No frame rate selected";
        return;
    }
    selectedFps = chosen->maxFrameRate;
    selectedMinFrameDuration = chosen->minFrameDuration;
    selectedMaxFrameDuration = chosen->maxFrameDuration;
}

QSize MediaTypeDesc::dimensions() const
{
    return deviceFormat ? QSize(deviceFormat->width, deviceFormat->height) : QSize(kFallbackWidth, kFallbackHeight);
}

platform::media::FourCC MediaTypeDesc::mediaSubtype() const
{
    return deviceFormat ? deviceFormat->mediaSubtype : platform::media::pixel_format::BGRA;
}

PixelFormat MediaTypeDesc::pixelFormat() const
{
    return macPixelFormatToPixelFormat(int(mediaSubtype()));
}

// Rates are reduced to whole numbers, and only each range's maximum is reported, so a range of 5
// to 30 contributes just 30.
CameraCompatibilityInfo MediaTypeDesc::compatibilityInfo() const
{
    CameraCompatibilityInfo info;
    info.resolution = dimensions();
    info.colorSpace = pixelFormat();
    if (deviceFormat) {
        for (FrameRateRange const& range : deviceFormat->videoSupportedFrameRateRanges) {
            int whole = 0;
            if (toWholeFps(range.maxFrameRate, &whole))
                info.fpsSet.insert(whole);
        }
    }
    return info;
}

QString MediaTypeDesc::description() const
{
    QSize const size = dimensions();
    QString const name = deviceFormat ? formatName : fourCharacters(mediaSubtype());
    return QString("%1 (%2x%3), min fps:%4, max fps:%5, min frame dur:%6, max frame dur:%7")
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(lowestFps)
        .arg(highestFps)
        .arg(timeText(shortestFrameDuration), timeText(longestFrameDuration));
}

// The position in the list is the rank, lower being preferred: I420 gives 0 and ARGB32 gives 6. A
// format outside the list gets INT_MAX and so sorts behind all listed ones.
std::int32_t performancePreferenceIndex(PixelFormat format)
{
    static std::array<PixelFormat, 7> const preference = {PixelFormat::I420,  PixelFormat::VUY2, PixelFormat::YUY2,
                                                          PixelFormat::UYVY,  PixelFormat::MJPG, PixelFormat::RGB24,
                                                          PixelFormat::ARGB32};
    auto const found = std::find(preference.begin(), preference.end(), format);
    return found == preference.end() ? INT_MAX : std::int32_t(found - preference.begin());
}

// Narrower than the preference list above: UYVY and MJPG have a rank there but are not native
// here.
bool isOpenGLNativeFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::ARGB32:
    case PixelFormat::RGB24:
    case PixelFormat::YUY2:
    case PixelFormat::VUY2:
    case PixelFormat::I420:
        return true;
    default:
        return false;
    }
}

// Reorders only within runs of neighbouring types that share a frame duration, so the frame rate
// order the caller set up survives. Types of equal duration that are not adjacent are not brought
// together. Without OpenGL, neither the order nor the stored ranks change.
void orderTypesByPerformanceRespectingFrameRate(std::vector<MediaTypeDesc>& types, bool openGL)
{
    if (!openGL)
        return;
    // Durations are compared in whole milliseconds, so nearly equal rates fall into one run: 1/30
    // s and 1001/30000 s both give 33, while 1/60 s gives 16. The finite check is needed because
    // llround has no defined result for infinity or NaN.
    auto const key = [](MediaTypeDesc const& type) {
        double const milliseconds = seconds(type.shortestFrameDuration) * 1000.0;
        return std::isfinite(milliseconds) ? std::llround(std::trunc(milliseconds)) : 0LL;
    };
    // The ranks must be filled in for the whole list first, since the sort below reads only the
    // stored index.
    for (MediaTypeDesc& type : types)
        type.preferenceIndex = performancePreferenceIndex(type.pixelFormat());
    auto runStart = types.begin();
    while (runStart != types.end()) {
        // The first element always matches its own key, so each run holds at least one type and
        // the loop advances.
        auto runEnd =
            std::find_if(runStart, types.end(), [&](MediaTypeDesc const& type) { return key(type) != key(*runStart); });
        // The stable sort keeps types of the same rank, such as two sizes of one pixel format, in
        // the order they arrived.
        std::stable_sort(runStart, runEnd, [](MediaTypeDesc const& a, MediaTypeDesc const& b) {
            return a.preferenceIndex < b.preferenceIndex;
        });
        runStart = runEnd;
    }
    VZ_LOG(P7::Info, vz::log::Channel::Camera) << "SORTED:";
    for (MediaTypeDesc const& type : types)
        VZ_LOG(P7::Info, vz::log::Channel::Camera) << type.description();
}

} // namespace core::media::camera
