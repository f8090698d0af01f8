/*
 * Checks the record built from a capture device's format: what it reads at construction, which
 * frame-rate range it selects for a wanted rate, and how a list of such records is ranked for the
 * OpenGL pipeline. Formats are either filled in by hand or made by the synthetic camera, so no
 * device has to be opened. A record starts unselected and unranked; setFrameRate and the ordering
 * function then change it in place, which is why the tests build fresh records or copies before
 * calling them. Log output is captured where the messages are part of the expected behaviour.
 */
#include "libcore/media/camera/media_type_desc.h"

#include "libcore/media/camera/camera_format_info.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <climits>

using core::media::PixelFormat;
using core::media::camera::compareTimes;
using core::media::camera::MediaTypeDesc;
using platform::capture::DeviceFormat;
using platform::capture::FrameRateRange;
using platform::media::MediaTime;

namespace {

// Rates and durations run in opposite directions: the highest rate belongs to the shortest
// duration. A range of 15 to 30 fps therefore takes 1/30 as its minimum duration and 1/15 as its
// maximum.
FrameRateRange range(double minRate, double maxRate, MediaTime minDuration, MediaTime maxDuration)
{
    FrameRateRange result;
    result.minFrameRate = minRate;
    result.maxFrameRate = maxRate;
    result.minFrameDuration = minDuration;
    result.maxFrameDuration = maxDuration;
    return result;
}

// Takes rates alone; the synthetic camera supplies the matching durations, for example 1001/30000
// s for a top rate of 29.97.
MediaTypeDesc typeOf(std::uint32_t v4l2, std::vector<std::pair<double, double>> const& ranges, int width = 640,
                     int height = 480)
{
    return MediaTypeDesc(platform::capture::synthetic::makeFormat(v4l2, width, height, ranges));
}

bool equalTimes(MediaTime const& a, MediaTime const& b)
{
    return compareTimes(a, b) == 0;
}

} // namespace

// The record reads the extremes of the ranges in their order, whichever range they are in.
TEST(MediaTypeDescTest, ReadsTheFormat)
{
    DeviceFormat format;
    format.mediaSubtype = platform::media::pixel_format::YUYV;
    format.nativeFormat = V4L2_PIX_FMT_YUYV;
    format.width = 1280;
    format.height = 720;
    // The extremes are spread on purpose: 5 fps and 1/5 s come from the second range, 60 fps and
    // 1/60 s from the third. Reading just the first or last range would fail the checks below.
    format.videoSupportedFrameRateRanges = {
        range(15, 30, MediaTime::make(1, 30), MediaTime::make(1, 15)),
        range(5, 10, MediaTime::make(1, 10), MediaTime::make(1, 5)),
        range(60, 60, MediaTime::make(1, 60), MediaTime::make(1, 60)),
    };
    MediaTypeDesc const type(format);
    // INT_MAX means not ranked. It also sorts behind every real index.
    EXPECT_EQ(type.preferenceIndex, INT_MAX);
    EXPECT_DOUBLE_EQ(type.highestFps, 60.0);
    EXPECT_DOUBLE_EQ(type.lowestFps, 5.0);
    EXPECT_TRUE(equalTimes(type.shortestFrameDuration, MediaTime::make(1, 60)));
    EXPECT_TRUE(equalTimes(type.longestFrameDuration, MediaTime::make(1, 5)));
    // The selected values stay zero until setFrameRate picks a range.
    EXPECT_DOUBLE_EQ(type.selectedFps, 0.0);
    EXPECT_TRUE(core::media::camera::isZeroTime(type.selectedMinFrameDuration));
    EXPECT_EQ(type.formatName, QString("yuvs")) << "the subtype's characters when the driver names nothing";
    EXPECT_EQ(type.description(),
              QString("yuvs (1280x720), min fps:5, max fps:60, min frame dur:1/60, max frame dur:1/5"));
    EXPECT_EQ(type.pixelFormat(), PixelFormat::YUY2);

    core::media::camera::CameraCompatibilityInfo const compatibility = type.compatibilityInfo();
    EXPECT_EQ(compatibility.resolution, QSize(1280, 720));
    EXPECT_EQ(compatibility.colorSpace, PixelFormat::YUY2);
    // The set holds the top rate of each range, so 15 and 5 are absent although they are valid
    // rates.
    EXPECT_EQ(compatibility.fpsSet, (QSet<int>{30, 10, 60}));

    format.formatName = "YUYV 4:2:2";
    format.videoSupportedFrameRateRanges = {range(1, 29.97, MediaTime::make(1001, 30000), MediaTime::make(1, 1))};
    MediaTypeDesc const named(format);
    EXPECT_EQ(named.description(),
              QString("YUYV 4:2:2 (1280x720), min fps:1, max fps:29.97, min frame dur:1001/30000, max frame dur:1/1"));
    // The top rate is cut to a whole number, not rounded: 29.97 gives 29, not 30.
    EXPECT_EQ(named.compatibilityInfo().fpsSet, (QSet<int>{29}));

    // A format the layer does not know keeps the device's own name for the log.
    DeviceFormat unknown;
    // The media subtype is left unset here, so the name has to come from the four characters of
    // the V4L2 code.
    unknown.nativeFormat = V4L2_PIX_FMT_SGRBG8;
    unknown.width = 8;
    unknown.height = 8;
    EXPECT_EQ(MediaTypeDesc(unknown).formatName, QString("GRBG"));
    EXPECT_EQ(MediaTypeDesc(unknown).pixelFormat(), PixelFormat::Unknown);
}

TEST(MediaTypeDescTest, RecordWithoutFormat)
{
    MediaTypeDesc const empty;
    EXPECT_EQ(empty.dimensions(), QSize(320, 240));
    EXPECT_EQ(empty.mediaSubtype(), platform::media::pixel_format::BGRA);
    EXPECT_EQ(empty.pixelFormat(), PixelFormat::ARGB32);
    // Without a format the lowest rate is -1 while the highest is 0, so -1 marks a rate that was
    // never read.
    EXPECT_DOUBLE_EQ(empty.lowestFps, -1.0);
    EXPECT_EQ(empty.description(),
              QString("BGRA (320x240), min fps:-1, max fps:0, min frame dur:0/1, max frame dur:0/1"));
    EXPECT_TRUE(empty.compatibilityInfo().fpsSet.isEmpty());
    EXPECT_EQ(empty.compatibilityInfo().colorSpace, PixelFormat::ARGB32);

    MediaTypeDesc unchanged = empty;
    // With no ranges to choose from, the call must leave the selection at zero.
    unchanged.setFrameRate(30);
    EXPECT_DOUBLE_EQ(unchanged.selectedFps, 0.0);
}

// The range chosen for a wanted rate: the fastest that covers it, else the fastest below it.
TEST(MediaTypeDescTest, SetFrameRate)
{
    // Two passes are exercised. For 45 with ranges 1-30 and 60-60, the first pass finds no cover,
    // since 60-60 starts too high and 1-30 ends too low; the second takes the fastest top not
    // above 45, which is 30. For 10 with 20-30 both passes fail. The tolerance must accept a
    // shortfall of 0.0005 but not one of 0.03.
    struct Case
    {
        char const* what;
        std::vector<std::pair<double, double>> ranges;
        double wanted;
        double selected; // 0: nothing chosen
        MediaTime minDuration;
        MediaTime maxDuration;
    } const cases[] = {
        {"1-30 and 60-60 for 30: 60-60 is tried first and rejected by its bottom",
         {{1, 30}, {60, 60}},
         30,
         30,
         MediaTime::make(1, 30),
         MediaTime::make(1, 1)},
        {"1-30 and 60-60 for 60", {{1, 30}, {60, 60}}, 60, 60, MediaTime::make(1, 60), MediaTime::make(1, 60)},
        {"between the ranges: the fastest below",
         {{1, 30}, {60, 60}},
         45,
         30,
         MediaTime::make(1, 30),
         MediaTime::make(1, 1)},
        {"29.97 does not cover 30; the second pass takes it",
         {{1, 29.97}},
         30,
         29.97,
         MediaTime::make(1001, 30000),
         MediaTime::make(1, 1)},
        {"within the tolerance covers", {{1, 30}}, 30.0005, 30, MediaTime::make(1, 30), MediaTime::make(1, 1)},
        {"one range for 10: its top, not the wanted rate",
         {{1, 30}},
         10,
         30,
         MediaTime::make(1, 30),
         MediaTime::make(1, 1)},
        {"nothing at or below", {{20, 30}}, 10, 0, MediaTime::make(0, 1), MediaTime::make(0, 1)},
        {"no ranges", {}, 30, 0, MediaTime::make(0, 1), MediaTime::make(0, 1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record per case keeps one selection from leaking into the next.
        MediaTypeDesc type = typeOf(V4L2_PIX_FMT_NV12, c.ranges);
        auto const records = test_support::recordsLoggedBy([&] { type.setFrameRate(c.wanted); });
        EXPECT_DOUBLE_EQ(type.selectedFps, c.selected);
        // Both durations come from the chosen range, so selecting 30 from 1-30 still allows frames
        // as long as 1/1 s.
        EXPECT_TRUE(equalTimes(type.selectedMinFrameDuration, c.minDuration));
        EXPECT_TRUE(equalTimes(type.selectedMaxFrameDuration, c.maxDuration));
        // The message is expected when ranges exist but none fits; a format without ranges stays
        // silent.
        bool const noneChosen = c.selected == 0 && !c.ranges.empty();
        EXPECT_EQ(test_support::countText(records, "No frame rate selected"), noneChosen ? 1u : 0u);
    }
}

// On the OpenGL pipeline, records of the same top rate in whole milliseconds are ordered by the cost of their
// pixel format; the runs keep their places. Elsewhere nothing moves.
TEST(MediaTypeDescTest, OrderByPerformance)
{
    // The list forms three runs by shortest duration in whole milliseconds: three records at 16,
    // three at 33, then a single one at 16. Only neighbours form a run, so the last NV12 must not
    // join the first three.
    auto const build = [] {
        std::vector<MediaTypeDesc> types = {
            typeOf(V4L2_PIX_FMT_NV12, {{1, 60}}),      typeOf(V4L2_PIX_FMT_YUYV, {{1, 60}}),
            typeOf(V4L2_PIX_FMT_YUV420, {{1, 59.94}}), // 1001/60000 s is 16 ms too
            typeOf(V4L2_PIX_FMT_ABGR32, {{1, 30}}),    typeOf(V4L2_PIX_FMT_MJPEG, {{1, 30}}),
            typeOf(V4L2_PIX_FMT_UYVY, {{1, 30}}),      typeOf(V4L2_PIX_FMT_NV12, {{1, 60}}), // a run of its own again
        };
        return types;
    };
    auto const formats = [](std::vector<MediaTypeDesc> const& types) {
        std::vector<PixelFormat> result;
        for (MediaTypeDesc const& type : types)
            result.push_back(type.pixelFormat());
        return result;
    };

    std::vector<MediaTypeDesc> software = build();
    core::media::camera::orderTypesByPerformanceRespectingFrameRate(software, false);
    EXPECT_EQ(formats(software), formats(build()));
    EXPECT_EQ(software.front().preferenceIndex, INT_MAX) << "not ranked";

    std::vector<MediaTypeDesc> openGL = build();
    auto const records = test_support::recordsLoggedBy(
        [&] { core::media::camera::orderTypesByPerformanceRespectingFrameRate(openGL, true); });
    // The V4L2 UYVY format appears as VUY2 and ABGR32 as ARGB32. Within the first run I420 (0)
    // precedes YUY2 (2) and the unranked NV12; the second run becomes VUY2 (1), MJPG (4), ARGB32
    // (6).
    EXPECT_EQ(formats(openGL),
              (std::vector<PixelFormat>{PixelFormat::I420, PixelFormat::YUY2, PixelFormat::NV12, PixelFormat::VUY2,
                                        PixelFormat::MJPG, PixelFormat::ARGB32, PixelFormat::NV12}));
    std::vector<std::int32_t> indices;
    for (MediaTypeDesc const& type : openGL)
        indices.push_back(type.preferenceIndex);
    EXPECT_EQ(indices, (std::vector<std::int32_t>{0, 2, INT_MAX, 1, 4, 6, INT_MAX}));
    // One heading plus one line per record. This has to stop the test on failure, because the next
    // lines index into the log.
    ASSERT_EQ(records.size(), 1u + openGL.size());
    EXPECT_EQ(records[0].text, "SORTED:");
    // The first logged record matches the front of the reordered list, so logging follows the
    // sort.
    EXPECT_EQ(records[1].text, openGL[0].description().toStdString());
}

TEST(MediaTypeDescTest, FormatSets)
{
    // The position in this list is the expected index, so reordering it changes the ranking being
    // tested.
    std::vector<PixelFormat> const preference = {PixelFormat::I420,  PixelFormat::VUY2, PixelFormat::YUY2,
                                                 PixelFormat::UYVY,  PixelFormat::MJPG, PixelFormat::RGB24,
                                                 PixelFormat::ARGB32};
    for (std::size_t i = 0; i < preference.size(); ++i)
        EXPECT_EQ(core::media::camera::performancePreferenceIndex(preference[i]), std::int32_t(i));
    EXPECT_EQ(core::media::camera::performancePreferenceIndex(PixelFormat::NV12), INT_MAX);
    for (PixelFormat native :
         {PixelFormat::ARGB32, PixelFormat::RGB24, PixelFormat::YUY2, PixelFormat::VUY2, PixelFormat::I420})
        EXPECT_TRUE(core::media::camera::isOpenGLNativeFormat(native));
    // Being ranked does not make a format native: MJPG and UYVY have an index yet are not native
    // to OpenGL.
    for (PixelFormat other : {PixelFormat::NV12, PixelFormat::MJPG, PixelFormat::UYVY, PixelFormat::Unknown})
        EXPECT_FALSE(core::media::camera::isOpenGLNativeFormat(other));
}
