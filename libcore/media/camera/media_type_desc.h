#pragma once

#include "libcore/media/pixel_format.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_layout.h"

#include <QSize>
#include <QString>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::capture {
struct DeviceFormat;
}

namespace core::media::camera {

struct CameraCompatibilityInfo;

// One device format as a capture session weighs it: the format's frame-rate extremes and the range chosen for a
// wanted rate. A record without a device format reads as 320 x 240 BGRA, the size and layout the output
// falls back to.
struct MediaTypeDesc
{
    // The format's place in the performance preference list (performancePreferenceIndex), INT_MAX when it is not
    // there or not yet ranked.
    std::int32_t preferenceIndex = INT_MAX;
    std::shared_ptr<platform::capture::DeviceFormat const> deviceFormat;
    // The highest maximal rate over the format's ranges, and the lowest minimal rate.
    double highestFps = 0.0;
    double lowestFps = -1.0;
    // The top of the range setFrameRate chose.
    double selectedFps = 0.0;
    // Of the range that gave highestFps, and of the one that gave lowestFps.
    platform::media::MediaTime shortestFrameDuration = zeroTime();
    platform::media::MediaTime longestFrameDuration = zeroTime();
    platform::media::MediaTime selectedMinFrameDuration = zeroTime();
    platform::media::MediaTime selectedMaxFrameDuration = zeroTime();
    // The driver's name of the format, or its subtype's four characters when the driver gives none.
    QString formatName;

    MediaTypeDesc() = default;
    // Reads the frame-rate extremes of the format's ranges.
    explicit MediaTypeDesc(platform::capture::DeviceFormat const& format);

    // Chooses the range that covers fps, the fastest first; else the fastest range that stays below it. The
    // camera may then run anywhere in that range. Without ranges nothing changes.
    void setFrameRate(double fps);

    QSize dimensions() const;
    platform::media::FourCC mediaSubtype() const;
    PixelFormat pixelFormat() const;
    // What the hub and the settings dialog see of the format: its size, pixel format and whole top rates.
    CameraCompatibilityInfo compatibilityInfo() const;
    // One line for the log.
    QString description() const;

    // 0 / 1 s: what a record holds before a range is read or chosen.
    static platform::media::MediaTime zeroTime() { return platform::media::MediaTime::make(0, 1); }
};

// A time in seconds; 0 for an invalid one.
double seconds(platform::media::MediaTime const& time);
// Exact comparison of two times as fractions: negative, 0 or positive. An invalid time counts as 0.
int compareTimes(platform::media::MediaTime const& a, platform::media::MediaTime const& b);
bool isZeroTime(platform::media::MediaTime const& time);

// The formats that cost least to bring on screen first: I420, VUY2, YUY2, UYVY, MJPG, RGB24, ARGB32. INT_MAX for
// any other.
std::int32_t performancePreferenceIndex(PixelFormat format);
// ARGB32, RGB24, YUY2, VUY2 and I420: what the OpenGL pipeline uploads as it comes.
bool isOpenGLNativeFormat(PixelFormat format);

// On the OpenGL pipeline only: within each run of records of the same top rate (whole milliseconds of the
// shortest frame duration) the cheapest pixel format comes first; the runs keep their places. Logs the result.
void orderTypesByPerformanceRespectingFrameRate(std::vector<MediaTypeDesc>& types, bool openGL);

} // namespace core::media::camera
