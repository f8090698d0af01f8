// The video stream adapter: the frame-rate test on frame timestamps, the rate bounds, the load regulation with an
// injected processor load, and the scaling into the maximum size.

#include "libcore/media/p2p/video_stream_adapter.h"

#include "libcore/media/image_sample.h"
#include "libcore/telemetry/i_telemetry_cpu_info.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

using core::media::ImageSample;
using core::media::p2p::VideoStreamAdapter;

namespace {

// The processor load the test sets, as a fraction.
class InjectedLoad : public core::telemetry::ITelemetryCpuInfo
{
public:
    explicit InjectedLoad(std::shared_ptr<std::atomic<double>> load) : load_(std::move(load)) {}
    double getUsage() const override { return load_->load(); }

private:
    std::shared_ptr<std::atomic<double>> load_;
};

struct LoadedAdapter
{
    LoadedAdapter() : adapter(std::make_unique<InjectedLoad>(load)) {}
    std::shared_ptr<std::atomic<double>> load = std::make_shared<std::atomic<double>>(0.0);
    VideoStreamAdapter adapter;
};

std::shared_ptr<ImageSample> frameAt(long long milliseconds, QSize size = {4, 4})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    auto frame = std::make_shared<ImageSample>(image);
    frame->m_startTime = std::chrono::milliseconds(milliseconds);
    frame->setEndTime(std::chrono::milliseconds(milliseconds + 33));
    return frame;
}

} // namespace

// At 30 fps a period is 33.3 ms and 2 ms of slack are allowed: 32 ms passes, 31 ms does not. A dropped frame does
// not become the last one; a frame without a time, or one from a clock that started again, always passes.
TEST(VideoStreamAdapter, DropsFramesThatComeTooSoonForTheTargetRate)
{
    struct Case
    {
        char const* name;
        std::vector<long long> times;
        std::vector<bool> dropped;
    };
    Case const cases[] = {
        {"32 ms apart passes", {1000, 1032}, {false, false}},
        {"31 ms apart is dropped", {1000, 1031}, {false, true}},
        {"the dropped frame is not the last", {1000, 1020, 1033, 1050}, {false, true, false, true}},
        {"no time passes and resets", {1000, 0, 1005, 1010}, {false, false, false, true}},
        {"the first frame passes", {5}, {false}},
        {"a clock started again", {50000, 1000, 1010}, {false, false, true}},
    };
    for (Case const& c : cases) {
        VideoStreamAdapter adapter;
        ASSERT_EQ(adapter.targetFPS(), 30);
        for (std::size_t i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(adapter.shouldDrop(frameAt(c.times[i])), c.dropped[i]) << c.name << ", frame " << i;
    }
}

TEST(VideoStreamAdapter, TestsAnotherRateWithoutMovingTheLastFrame)
{
    VideoStreamAdapter adapter;
    ASSERT_FALSE(adapter.shouldDrop(frameAt(1000)));
    // 5 fps: 200 ms a frame.
    EXPECT_TRUE(adapter.shouldDropByFPSLimit(frameAt(1150), 5));
    EXPECT_FALSE(adapter.shouldDropByFPSLimit(frameAt(1198), 5));
    EXPECT_FALSE(adapter.shouldDropByFPSLimit(frameAt(1001), 0));
    EXPECT_FALSE(adapter.shouldDropByFPSLimit(frameAt(1001), -3));
    // The tests above left the last frame at 1000.
    EXPECT_TRUE(adapter.shouldDrop(frameAt(1031)));
    EXPECT_FALSE(adapter.shouldDrop(frameAt(1032)));
}

// One adapter through a row of settings, each followed by the target it leaves.
TEST(VideoStreamAdapter, KeepsTheTargetWithinTheMandatoryBounds)
{
    enum Setting
    {
        Max,
        Min,
        Target,
    };
    struct Step
    {
        Setting setting;
        int value;
        int target;
    };
    Step const steps[] = {
        {Max, 20, 20},
        {Target, 50, 20},
        // The initial minimum is 12; without one it is 10, without a maximum 60.
        {Target, 1, 12},
        {Min, 0, 12},
        {Target, 1, 10},
        {Max, 0, 10},
        {Target, 500, 60},
        // A minimum above the target raises it; when the bounds cross, the minimum wins.
        {Target, 15, 15},
        {Min, 25, 25},
        {Max, 15, 15},
        {Target, 40, 25},
    };
    VideoStreamAdapter adapter;
    int index = 0;
    for (Step const& step : steps) {
        if (step.setting == Max)
            adapter.setMandatoryMaxFPSLimit(step.value);
        else if (step.setting == Min)
            adapter.setMandatoryMinFPSLimit(step.value);
        else
            adapter.setTargetFPS(step.value);
        EXPECT_EQ(adapter.targetFPS(), step.target) << "step " << index++;
    }
}

// With a drop limit of 50 %: one step of the regulation from a target of 30 for each load.
TEST(VideoStreamAdapter, MovesTheTargetWithTheProcessorLoad)
{
    struct Case
    {
        double load;
        int target;
    };
    Case const cases[] = {
        {0.40, 31},
        {0.50, 31},
        {0.51, 30},
        {0.52, 30},
        {0.53, 29},
        {0.60, 29},
        {0.70, 29},
        {0.71, 25},
        {0.80, 25},
        // A load that cannot be read counts as none.
        {-0.5, 31},
        {std::numeric_limits<double>::quiet_NaN(), 31},
        {1e300, 25},
    };
    for (Case const& c : cases) {
        LoadedAdapter loaded;
        loaded.adapter.setCPUUsageDropLimit(50);
        loaded.adapter.setTargetFPS(30);
        *loaded.load = c.load;
        loaded.adapter.onTimer();
        EXPECT_EQ(loaded.adapter.targetFPS(), c.target) << "load " << c.load;
    }
}

TEST(VideoStreamAdapter, TheRegulationStaysWithinTheBounds)
{
    LoadedAdapter loaded;
    loaded.adapter.setCPUUsageDropLimit(50);
    *loaded.load = 0.95;
    for (int step = 0; step < 10; ++step)
        loaded.adapter.onTimer();
    EXPECT_EQ(loaded.adapter.targetFPS(), 12);

    // A mandatory maximum of 20 holds however low the load.
    loaded.adapter.setMandatoryMaxFPSLimit(20);
    *loaded.load = 0.0;
    for (int step = 0; step < 30; ++step)
        loaded.adapter.onTimer();
    EXPECT_EQ(loaded.adapter.targetFPS(), 20);

    // Switched off: back to 30 within the bounds, the timer stopped.
    EXPECT_TRUE(loaded.adapter.isRegulating());
    loaded.adapter.setMandatoryMaxFPSLimit(0);
    loaded.adapter.setTargetFPS(14);
    loaded.adapter.setCPUUsageDropLimit(0);
    EXPECT_EQ(loaded.adapter.targetFPS(), 30);
    EXPECT_FALSE(loaded.adapter.isRegulating());
    loaded.adapter.setTargetFPS(14);
    loaded.adapter.onTimer();
    EXPECT_EQ(loaded.adapter.targetFPS(), 30);
}

// The drop limit may be set from another thread than the adapter's: the timer is started in the adapter's own.
TEST(VideoStreamAdapter, ADropLimitFromAnotherThreadStartsTheTimerInItsOwn)
{
    LoadedAdapter loaded;
    std::thread([&] { loaded.adapter.setCPUUsageDropLimit(50); }).join();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return loaded.adapter.isRegulating(); }));
    std::thread([&] { loaded.adapter.setCPUUsageDropLimit(0); }).join();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !loaded.adapter.isRegulating(); }));
}

TEST(VideoStreamAdapter, ScalesLargerFramesIntoTheMaximumKeepingTheirAspect)
{
    struct Case
    {
        QSize frame;
        QSize max;
        QSize sent;
    };
    Case const cases[] = {
        {{1920, 1080}, {1280, 1280}, {1280, 720}}, {{640, 480}, {1280, 1280}, {640, 480}},
        {{1280, 720}, {1280, 720}, {1280, 720}},   {{1921, 1081}, {1280, 720}, {1279, 720}},
        {{1081, 1921}, {1280, 720}, {405, 720}},   {{3, 5000}, {1280, 720}, {1, 720}},
        {{3840, 2160}, {-1, -1}, {3840, 2160}},    {{3840, 2160}, {1280, -1}, {3840, 2160}},
    };
    for (Case const& c : cases) {
        VideoStreamAdapter adapter;
        adapter.setMandatoryMaxResolution(c.max);
        EXPECT_EQ(adapter.mandatoryMaxResolution(), c.max);
        auto const frame = frameAt(1000, c.frame);
        bool const scaled = c.frame != c.sent;
        EXPECT_EQ(adapter.shouldResize(frame), scaled) << c.frame.width() << "x" << c.frame.height();
        auto const sent = adapter.adjustIfNeeded(frame);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->size(), c.sent) << c.frame.width() << "x" << c.frame.height();
        EXPECT_EQ(sent == frame, !scaled);
        EXPECT_EQ(sent->startTime(), frame->startTime());
        EXPECT_EQ(sent->endTime(), frame->endTime());
    }
}

// The scaled copy shows the picture: a frame red on its left half and blue on its right.
TEST(VideoStreamAdapter, AScaledCopyHoldsThePicture)
{
    QImage image(1920, 1080, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    auto const frame = std::make_shared<ImageSample>(image);
    VideoStreamAdapter adapter;
    auto const copy = adapter.resizedImageSample(frame, {640, 360});
    ASSERT_NE(copy, frame);
    ASSERT_EQ(copy->size(), QSize(640, 360));
    EXPECT_EQ(copy->image().pixel(100, 100), qRgb(255, 0, 0));
    EXPECT_EQ(copy->image().pixel(540, 300), qRgb(0, 0, 255));
    // The same size is the frame itself; a picture of another layout cannot be scaled and is passed as it is.
    EXPECT_EQ(adapter.resizedImageSample(frame, {1920, 1080}), frame);
    auto const packed = std::make_shared<ImageSample>(QImage(1920, 1080, QImage::Format_RGB888));
    EXPECT_EQ(adapter.resizedImageSample(packed, {640, 360}), packed);
    EXPECT_EQ(adapter.resizedImageSample(frame, {0, 360}), frame);
}
