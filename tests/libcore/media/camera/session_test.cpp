#include "libcore/media/camera/session.h"

#include "libcore/media/camera/media_type_desc.h"
#include "libcore/media/camera/preview_frame_limiter.h"
#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "platform/media/media_object.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"
#include "tests/libcore/media/camera/camera_session_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <thread>

using core::media::Error;
using core::media::PixelFormat;
using core::media::camera::CameraFormatInfo;
using core::media::camera::compareTimes;
using core::media::camera::Session;
using platform::capture::AuthorizationStatus;
using platform::capture::DeviceFormat;
using platform::media::MediaTime;
using namespace camera_test;
namespace synthetic = platform::capture::synthetic;

namespace {

DeviceFormat deviceFormat(std::uint32_t v4l2, int width, int height, std::vector<std::pair<double, double>> ranges)
{
    return synthetic::makeFormat(v4l2, width, height, ranges);
}

CameraFormatInfo askFor(QSize size, double fps, PixelFormat pixels, bool lock = true)
{
    CameraFormatInfo info;
    info.resolution = size;
    info.fps = fps;
    info.colorSpace = pixels;
    info.forceFormatLock = lock;
    return info;
}

bool sameTime(MediaTime const& a, MediaTime const& b)
{
    return compareTimes(a, b) == 0;
}

std::string timeText(MediaTime const& time)
{
    return std::to_string(time.value) + "/" + std::to_string(time.timescale);
}

class CameraSessionTest : public ::testing::Test
{
protected:
    // One device of the test's own, listed after any real camera of the machine.
    void addCamera(std::string const& name, std::vector<DeviceFormat> const& formats,
                   std::string const& id = "session-test-camera")
    {
        ASSERT_TRUE(synthetic::addDevice(name, id, formats));
    }

    SyntheticCameras cameras;
};

} // namespace

// The automatic choice over format lists of the test's own: what the hub is told, what the device runs at and the
// layout frames come in.
TEST_F(CameraSessionTest, AutomaticFormatChoice)
{
    QSize const hd(1280, 720);
    QSize const vga(640, 480);
    QSize const fullHd(1920, 1080);
    MediaTime const none = MediaTime::invalid();
    struct Case
    {
        char const* what;
        std::vector<DeviceFormat> formats;
        unsigned maxFps;
        bool openGL;
        bool metal;
        QSize resolution;
        double fps;
        PixelFormat reported;
        MediaTime minDuration; // invalid: not checked
        MediaTime maxDuration;
        PixelFormat delivered;
    } const cases[] = {
        {"both cover 30: the faster NV12 is first, at its range's top, delivered as BGRA on Metal",
         {deviceFormat(V4L2_PIX_FMT_YUYV, 1280, 720, {{1, 30}}), deviceFormat(V4L2_PIX_FMT_NV12, 1280, 720, {{1, 60}})},
         30,
         false,
         true,
         hd,
         60.0,
         PixelFormat::NV12,
         MediaTime::make(1, 60),
         MediaTime::make(1, 1),
         PixelFormat::ARGB32},
        {"120 wanted, 60 the fastest: the fastest formats, each at its own top",
         {deviceFormat(V4L2_PIX_FMT_NV12, 640, 480, {{1, 60}}), deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 60}}),
          deviceFormat(V4L2_PIX_FMT_MJPEG, 640, 480, {{1, 30}})},
         120,
         false,
         false,
         vga,
         60.0,
         PixelFormat::NV12,
         MediaTime::make(1, 60),
         MediaTime::make(1, 1),
         PixelFormat::ARGB32},
        {"5 wanted, 15 the slowest: the formats as slow as the slowest, each at its own lowest rate",
         {deviceFormat(V4L2_PIX_FMT_UYVY, 640, 480, {{30, 30}, {20, 20}}),
          deviceFormat(V4L2_PIX_FMT_NV12, 640, 480, {{60, 60}, {15, 15}}),
          deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{30, 30}, {15, 15}})},
         5,
         false,
         false,
         vga,
         15.0,
         PixelFormat::NV12,
         MediaTime::make(1, 15),
         MediaTime::make(1, 15),
         PixelFormat::ARGB32},
        {"1-30 and 60-60 wanted 30: the first pass takes 1-30",
         {deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}, {60, 60}})},
         30,
         false,
         false,
         vga,
         30.0,
         PixelFormat::YUY2,
         MediaTime::make(1, 30),
         MediaTime::make(1, 1),
         PixelFormat::ARGB32},
        {"29.97 does not cover 30, but as the fastest it is kept",
         {deviceFormat(V4L2_PIX_FMT_NV12, 640, 480, {{1, 29.97}})},
         30,
         false,
         false,
         vga,
         29.97,
         PixelFormat::NV12,
         MediaTime::make(1001, 30000),
         MediaTime::make(1, 1),
         PixelFormat::ARGB32},
        {"OpenGL: of YUY2 and I420 at one speed I420 wins and comes as it is",
         {deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}}), deviceFormat(V4L2_PIX_FMT_YUV420, 640, 480, {{1, 30}})},
         30,
         true,
         false,
         vga,
         30.0,
         PixelFormat::I420,
         MediaTime::make(1, 30),
         MediaTime::make(1, 1),
         PixelFormat::I420},
        {"OpenGL: YUY2 comes as it is",
         {deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}})},
         30,
         true,
         false,
         vga,
         30.0,
         PixelFormat::YUY2,
         MediaTime::make(1, 30),
         MediaTime::make(1, 1),
         PixelFormat::YUY2},
        {"OpenGL: an NV12-only camera is delivered as BGRA",
         {deviceFormat(V4L2_PIX_FMT_NV12, 640, 480, {{1, 30}})},
         30,
         true,
         false,
         vga,
         30.0,
         PixelFormat::NV12,
         MediaTime::make(1, 30),
         MediaTime::make(1, 1),
         PixelFormat::ARGB32},
        {"software: motion JPEG comes compressed and is decoded",
         {deviceFormat(V4L2_PIX_FMT_MJPEG, 640, 480, {{1, 30}})},
         30,
         false,
         false,
         vga,
         30.0,
         PixelFormat::MJPG,
         MediaTime::make(1, 30),
         MediaTime::make(1, 1),
         PixelFormat::ARGB32},
        {"no frame-rate ranges: the 1920x1080 preset and 0 fps",
         {deviceFormat(V4L2_PIX_FMT_ABGR32, 1920, 1080, {})},
         30,
         false,
         false,
         fullHd,
         0.0,
         PixelFormat::ARGB32,
         none,
         none,
         PixelFormat::ARGB32},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        synthetic::reset();
        synthetic::removeDevice(synthetic::defaultDeviceUniqueID);
        addCamera("Format Camera", c.formats);
        TestCamera camera(c.openGL, c.metal);
        Session session("Format Camera", &camera, CameraFormatInfo(), c.maxFps);

        // Permission is granted, so the whole start-up ran inside the constructor.
        auto const reported = camera.read([&] { return camera.formats; });
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].resolution, c.resolution);
        EXPECT_DOUBLE_EQ(reported[0].fps, c.fps);
        EXPECT_EQ(reported[0].colorSpace, c.reported);
        EXPECT_TRUE(reported[0].forceFormatLock) << "the flag of the (default) request";
        EXPECT_TRUE(camera.read([&] { return camera.failures.empty(); }));
        EXPECT_EQ(camera.read([&] { return camera.compatibilityReports.size(); }), 1u);

        std::shared_ptr<platform::capture::Device> const device = findDevice("session-test-camera");
        ASSERT_TRUE(device);
        if (c.minDuration.isValid()) {
            EXPECT_TRUE(sameTime(device->activeVideoMinFrameDuration(), c.minDuration))
                << timeText(device->activeVideoMinFrameDuration());
            EXPECT_TRUE(sameTime(device->activeVideoMaxFrameDuration(), c.maxDuration))
                << timeText(device->activeVideoMaxFrameDuration());
            EXPECT_EQ(core::media::macPixelFormatToPixelFormat(int(device->activeFormat().mediaSubtype)), c.reported);
            EXPECT_EQ(QSize(device->activeFormat().width, device->activeFormat().height), c.resolution);
        }

        ASSERT_TRUE(camera.waitForFrames(2));
        DeliveredFrame const frame = camera.read([&] { return camera.frames.front(); });
        EXPECT_EQ(frame.format, c.delivered);
        EXPECT_EQ(frame.size, c.resolution);
        EXPECT_EQ(camera.read([&] { return camera.successes; }), 1);
    }
}

// A request the device offers is applied as asked and reported unchanged; one it does not offer leaves the choice
// to the automatic steps.
TEST_F(CameraSessionTest, RequestedFormat)
{
    addCamera("Requested Camera", {deviceFormat(V4L2_PIX_FMT_NV12, 640, 480, {{1, 60}}),
                                   deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}}),
                                   deviceFormat(V4L2_PIX_FMT_YUYV, 1280, 720, {{1, 10}})});
    {
        TestCamera camera;
        CameraFormatInfo const wanted = askFor(QSize(640, 480), 30.0, PixelFormat::YUY2, false);
        Session session("Requested Camera", &camera, wanted, 30);
        auto const reported = camera.read([&] { return camera.formats; });
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], wanted);
        EXPECT_TRUE(camera.read([&] { return camera.sizesAsked.empty(); })) << "no automatic choice";
        auto const device = findDevice("session-test-camera");
        EXPECT_EQ(device->activeFormat().nativeFormat, std::uint32_t(V4L2_PIX_FMT_YUYV));
        EXPECT_TRUE(sameTime(device->activeVideoMinFrameDuration(), MediaTime::make(1, 30)));
        ASSERT_TRUE(camera.waitForFrames(1));
    }
    {
        TestCamera camera;
        camera.resolutionChoice = [](QVector<QSize> const& sizes) { return int(sizes.indexOf(QSize(1280, 720))); };
        std::vector<test_support::LogRecord> records;
        records = test_support::recordsLoggedBy([&] {
            Session session("Requested Camera", &camera, askFor(QSize(1280, 720), 30.0, PixelFormat::NV12), 30);
        });
        auto const reported = camera.read([&] { return camera.formats; });
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].resolution, QSize(1280, 720));
        EXPECT_EQ(reported[0].colorSpace, PixelFormat::YUY2);
        EXPECT_DOUBLE_EQ(reported[0].fps, 10.0) << "the only format of that size, at its top";
        EXPECT_TRUE(camera.read([&] { return camera.failures.empty(); })) << "an unmet request is no error";
        EXPECT_EQ(camera.read([&] { return camera.compatibilityReports.size(); }), 2u) << "listed by both steps";
        EXPECT_EQ(test_support::countText(records,
                                          "Selected format not supported by camera. Try select other camera format."),
                  1u);
        // The resolutions offered, sorted by width.
        auto const asked = camera.read([&] { return camera.sizesAsked; });
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], (QVector<QSize>{QSize(640, 480), QSize(1280, 720)}));
    }
}

// The compatibility report lists every format in the device's order, sizes repeated, whole top rates.
TEST_F(CameraSessionTest, CompatibilityReport)
{
    addCamera("Report Camera", {deviceFormat(V4L2_PIX_FMT_YUYV, 1280, 720, {{1, 29.97}, {60, 60}}),
                                deviceFormat(V4L2_PIX_FMT_MJPEG, 1280, 720, {{30, 30}}),
                                deviceFormat(V4L2_PIX_FMT_NV12, 640, 480, {{1, 30}})});
    TestCamera camera;
    Session session("Report Camera", &camera, CameraFormatInfo(), 30);
    auto const reports = camera.read([&] { return camera.compatibilityReports; });
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].size(), 3u);
    EXPECT_EQ(reports[0][0].resolution, QSize(1280, 720));
    EXPECT_EQ(reports[0][0].colorSpace, PixelFormat::YUY2);
    EXPECT_EQ(reports[0][0].fpsSet, (QSet<int>{29, 60}));
    EXPECT_EQ(reports[0][1].colorSpace, PixelFormat::MJPG);
    EXPECT_EQ(reports[0][1].fpsSet, (QSet<int>{30}));
    EXPECT_EQ(reports[0][2].resolution, QSize(640, 480));
    EXPECT_EQ(reports[0][2].colorSpace, PixelFormat::NV12);
}

// The log lines of the format choice, channel "camera", level 2.
TEST_F(CameraSessionTest, FormatChoiceLogLines)
{
    addCamera("Logged Camera", {deviceFormat(V4L2_PIX_FMT_NV12, 1280, 720, {{1, 60}}),
                                deviceFormat(V4L2_PIX_FMT_YUYV, 1280, 720, {{1, 60}})});
    addCamera("Screen Camera", {deviceFormat(V4L2_PIX_FMT_ABGR32, 1920, 1080, {})}, "session-test-screen");
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        TestCamera openGL(true);
        Session first("Logged Camera", &openGL, CameraFormatInfo(), 30);
        TestCamera software;
        Session second("Screen Camera", &software, CameraFormatInfo(), 30);
    });
    auto const has = [&](std::string const& text) {
        return std::any_of(records.begin(), records.end(), [&](test_support::LogRecord const& record) {
            return record.text == text && record.module == "camera" && record.level == "INFO";
        });
    };
    EXPECT_TRUE(has("Camera init: Logged Camera, format: auto"));
    EXPECT_TRUE(has("SUPPORTED:"));
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](test_support::LogRecord const& record) {
        return record.text.find(" (1280x720), min fps:1, max fps:60, min frame dur:1/60, max frame dur:1/1") !=
               std::string::npos;
    }));
    EXPECT_TRUE(has("Choosing the best media type for camera 'Logged Camera', with fps = 30"));
    EXPECT_TRUE(has("SORTED:"));
    EXPECT_TRUE(has("CAMERA SELECTED: "));
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](test_support::LogRecord const& record) {
        return record.text.find("(1280x720), min fps:1, max fps:60, min frame dur:1/60, max frame dur:1/1, "
                                "selected minFrameDuration 1/60, selected maxFrameDuration 1/1") != std::string::npos;
    }));
    EXPECT_TRUE(has("Device format locked (exclusive)"));
    EXPECT_TRUE(has("Set preset: AVCaptureSessionPreset1920x1080"));
    EXPECT_TRUE(has("Zero frame rate (iPhone screen): 0"));
    EXPECT_TRUE(has("CAMERA: CONVERT to BGRA")) << "ARGB32 on the software pipeline is converted too";
    EXPECT_FALSE(has("No frame rate selected"));
}

// A request that matches but cannot be applied reports 3 and the automatic choice still runs; a refused lock
// leaves the device as it was.
TEST_F(CameraSessionTest, RefusedConfigurationLock)
{
    addCamera("Locked Camera", {deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}})});
    ASSERT_TRUE(synthetic::setRefuseLock("session-test-camera", true));
    TestCamera camera;
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy(
        [&] { Session session("Locked Camera", &camera, askFor(QSize(640, 480), 30.0, PixelFormat::YUY2), 30); });
    EXPECT_EQ(camera.read([&] { return camera.failures; }),
              (std::vector<Error>{Error::DeviceNotConnected, Error::DeviceNotConnected}))
        << "once for the request, once for the automatic choice";
    EXPECT_TRUE(camera.read([&] { return camera.formats.empty(); }));
    EXPECT_EQ(test_support::countText(records, "Can not set selected media type"), 1u);
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](test_support::LogRecord const& record) {
        return record.text.rfind("CAMERA: failed to lock: ", 0) == 0 && record.level == "INFO";
    }));
    EXPECT_FALSE(camera.waitForFrames(1, 300ms)) << "a session without a format never runs";
}

// The force lock is taken after the format was applied; refused then, capture starts anyway.
TEST_F(CameraSessionTest, ForceLockRefusedStillStarts)
{
    addCamera("Shared Camera", {deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}})});
    TestCamera camera;
    // Another program takes the device between the format and the lock.
    camera.onFormat = [](CameraFormatInfo const&) { synthetic::setRefuseLock("session-test-camera", true); };
    std::unique_ptr<Session> session;
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        session = std::make_unique<Session>("Shared Camera", &camera,
                                            askFor(QSize(640, 480), 30.0, PixelFormat::YUY2, true), 30);
    });
    EXPECT_EQ(test_support::countText(records, "Unable to lock device format"), 1u);
    EXPECT_TRUE(camera.waitForFrames(3));
    EXPECT_TRUE(camera.read([&] { return camera.failures.empty(); }));
    EXPECT_FALSE(findDevice("session-test-camera")->isLockedForConfiguration());

    // Without the flag nothing is locked; with it and a willing device the lock is held for the session's life.
    synthetic::setRefuseLock("session-test-camera", false);
    session.reset();
    TestCamera unlocked;
    auto const unlockedRecords = test_support::recordsLoggedBy([&] {
        Session plain("Shared Camera", &unlocked, askFor(QSize(640, 480), 30.0, PixelFormat::YUY2, false), 30);
        EXPECT_FALSE(findDevice("session-test-camera")->isLockedForConfiguration());
    });
    EXPECT_EQ(test_support::countText(unlockedRecords, "Device format not locked"), 1u);
    {
        TestCamera locked;
        Session exclusive("Shared Camera", &locked, askFor(QSize(640, 480), 30.0, PixelFormat::YUY2, true), 30);
        EXPECT_TRUE(findDevice("session-test-camera")->isLockedForConfiguration());
    }
    EXPECT_FALSE(findDevice("session-test-camera")->isLockedForConfiguration()) << "given back on destruction";
}

// A device that lists no formats, or an adviser answer outside the sizes, must not index outside them: the hub
// hears "device not connected" and nothing starts.
TEST_F(CameraSessionTest, NoUsableResolutionReportsNotConnected)
{
    addCamera("Empty Camera", {});
    addCamera("Some Camera", {deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}})}, "session-test-some");
    struct Case
    {
        char const* what;
        char const* name;
        int answer;
        bool asked;
    } const cases[] = {
        {"no formats", "Empty Camera", 0, false},
        {"the adviser's -1", "Some Camera", -1, true},
        {"past the end", "Some Camera", 1, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestCamera camera;
        int const answer = c.answer;
        camera.resolutionChoice = [answer](QVector<QSize> const&) { return answer; };
        Session session(c.name, &camera, CameraFormatInfo(), 30);
        EXPECT_EQ(camera.read([&] { return camera.failures; }), (std::vector<Error>{Error::DeviceNotConnected}));
        EXPECT_EQ(camera.read([&] { return camera.sizesAsked.size(); }), c.asked ? 1u : 0u);
        EXPECT_TRUE(camera.read([&] { return camera.formats.empty(); }));
        EXPECT_FALSE(camera.waitForFrames(1, 300ms));
    }
}

// The errors of the start-up: a missing device, a device that cannot be opened, and the permission answers.
TEST_F(CameraSessionTest, StartUpErrors)
{
    addCamera("Busy Camera", {deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}})});
    {
        TestCamera camera;
        std::vector<test_support::LogRecord> const records =
            test_support::recordsLoggedBy([&] { Session session("No Such Camera", &camera, CameraFormatInfo(), 30); });
        EXPECT_EQ(camera.read([&] { return camera.failures; }), (std::vector<Error>{Error::DeviceNotConnected}));
        EXPECT_TRUE(camera.read([&] { return camera.compatibilityReports.empty(); })) << "nothing was opened";
        EXPECT_EQ(test_support::countText(records, "Device not connected"), 1u);
    }
    {
        ASSERT_TRUE(synthetic::setOpenFailure("session-test-camera", platform::capture::error::deviceInUse));
        TestCamera camera;
        std::vector<test_support::LogRecord> const records =
            test_support::recordsLoggedBy([&] { Session session("Busy Camera", &camera, CameraFormatInfo(), 30); });
        EXPECT_EQ(camera.read([&] { return camera.failures; }), (std::vector<Error>{Error::DeviceInUse}));
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](test_support::LogRecord const& record) {
            return record.text.rfind("ERROR: trying to open camera: ", 0) == 0 && record.level == "ERROR";
        }));
        synthetic::setOpenFailure("session-test-camera", std::nullopt);
    }
    for (AuthorizationStatus status : {AuthorizationStatus::Denied, AuthorizationStatus::Restricted}) {
        synthetic::setAuthorization(status);
        TestCamera camera;
        Session session("Busy Camera", &camera, CameraFormatInfo(), 30);
        EXPECT_EQ(camera.read([&] { return camera.failures; }), (std::vector<Error>{Error::NotAuthorizedToUseDevice}));
        EXPECT_TRUE(camera.read([&] { return camera.compatibilityReports.empty(); }));
    }
}

// Permission not yet decided: nothing happens until the answer; granting starts with the requested format,
// refusing reports 24.
TEST_F(CameraSessionTest, PermissionAskedFirst)
{
    addCamera("Asked Camera", {deviceFormat(V4L2_PIX_FMT_NV12, 640, 480, {{1, 30}}),
                               deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}})});
    {
        synthetic::setAuthorization(AuthorizationStatus::NotDetermined, true);
        TestCamera camera;
        CameraFormatInfo const wanted = askFor(QSize(640, 480), 30.0, PixelFormat::YUY2, false);
        Session session("Asked Camera", &camera, wanted, 30);
        ASSERT_TRUE(camera.waitFor([&] { return !camera.formats.empty(); }));
        EXPECT_EQ(camera.read([&] { return camera.formats.front(); }), wanted);
        EXPECT_TRUE(camera.waitForFrames(2));
        EXPECT_TRUE(camera.read([&] { return camera.failures.empty(); }));
    }
    {
        synthetic::setAuthorization(AuthorizationStatus::NotDetermined, false);
        TestCamera camera;
        Session session("Asked Camera", &camera, CameraFormatInfo(), 30);
        ASSERT_TRUE(camera.waitFor([&] { return !camera.failures.empty(); }));
        EXPECT_EQ(camera.read([&] { return camera.failures; }), (std::vector<Error>{Error::NotAuthorizedToUseDevice}));
        EXPECT_TRUE(camera.read([&] { return camera.compatibilityReports.empty(); }));
    }
}

// Only the first sample reports success, also when the camera pauses and resumes; only the first runtime error
// reaches the hub, and an unplugged camera stops sending.
TEST_F(CameraSessionTest, SuccessAndRuntimeErrorReportedOnce)
{
    addCamera("Flaky Camera", {deviceFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 60}})});
    TestCamera camera;
    Session session("Flaky Camera", &camera, CameraFormatInfo(), 60);
    ASSERT_TRUE(camera.waitForFrames(3));
    ASSERT_TRUE(synthetic::stall("session-test-camera"));
    std::size_t const before = camera.read([&] { return camera.frames.size(); });
    ASSERT_TRUE(synthetic::resume("session-test-camera"));
    ASSERT_TRUE(camera.waitForFrames(before + 3));
    EXPECT_EQ(camera.read([&] { return camera.successes; }), 1);

    ASSERT_TRUE(synthetic::unplug("session-test-camera"));
    ASSERT_TRUE(camera.waitFor([&] { return !camera.failures.empty(); }));
    EXPECT_EQ(camera.read([&] { return camera.failures; }), (std::vector<Error>{Error::DeviceWasDisconnected}));
    std::size_t const afterUnplug = camera.read([&] { return camera.frames.size(); });
    EXPECT_FALSE(camera.waitForFrames(afterUnplug + 2, 300ms));
    EXPECT_EQ(camera.read([&] { return camera.failures.size(); }), 1u);
}

// Frames of a synthetic camera carry its pattern, a running counter: what the session delivers is what the camera
// drew, also through the motion JPEG decoder.
TEST_F(CameraSessionTest, FramesCarryThePicture)
{
    struct Case
    {
        char const* what;
        std::uint32_t v4l2;
        bool openGL;
        PixelFormat delivered;
    } const cases[] = {
        {"motion JPEG decoded", V4L2_PIX_FMT_MJPEG, false, PixelFormat::ARGB32},
        {"YUY2 as it is on OpenGL", V4L2_PIX_FMT_YUYV, true, PixelFormat::YUY2},
        {"NV12 converted on software", V4L2_PIX_FMT_NV12, false, PixelFormat::ARGB32},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        synthetic::reset();
        synthetic::removeDevice(synthetic::defaultDeviceUniqueID);
        addCamera("Picture Camera", {deviceFormat(c.v4l2, 640, 480, {{1, 30}})});
        TestCamera camera(c.openGL);
        camera.readCounters = true;
        Session session("Picture Camera", &camera, CameraFormatInfo(), 30);
        ASSERT_TRUE(camera.waitForFrames(4));
        auto const frames = camera.read([&] { return camera.frames; });
        std::optional<std::uint32_t> previous;
        for (DeliveredFrame const& frame : frames) {
            EXPECT_EQ(frame.format, c.delivered);
            EXPECT_EQ(frame.size, QSize(640, 480));
            ASSERT_TRUE(frame.counter.has_value()) << "the pattern reads back";
            if (previous) {
                EXPECT_GT(*frame.counter, *previous);
            }
            previous = frame.counter;
        }
    }
}

// The limiter of preview mode, by presentation time: at most one frame in 200 ms.
TEST(CameraPreviewLimiterTest, KeepsFiveFramesASecond)
{
    core::media::camera::PreviewFrameLimiter limiter;
    limiter.setLimit(5);
    std::vector<int> passed;
    for (int t : {0, 150, 199, 200, 350, 400}) {
        if (limiter.take(std::chrono::milliseconds(t)))
            passed.push_back(t);
    }
    EXPECT_EQ(passed, (std::vector<int>{0, 200, 400}));

    core::media::camera::PreviewFrameLimiter unlimited;
    for (int t : {0, 0, 1, 2})
        EXPECT_TRUE(unlimited.take(std::chrono::milliseconds(t)));
    // Turned on later, it counts from the last frame taken while off.
    unlimited.setLimit(5);
    EXPECT_FALSE(unlimited.take(150ms));
    EXPECT_TRUE(unlimited.take(202ms));
}

// A frame without a presentation time counts as time 0: after one such frame has passed, later ones are dropped.
TEST(CameraPreviewLimiterTest, InvalidTimeCountsAsZero)
{
    platform::media::PixelBuffer* pixels =
        platform::media::PixelBuffer::create(platform::media::pixel_format::BGRA, 16, 16);
    ASSERT_TRUE(pixels);
    platform::media::SampleBuffer* sample =
        platform::media::SampleBuffer::createForPixelBuffer(pixels, MediaTime::invalid());
    pixels->release();
    auto const wrapper = std::make_shared<core::media::CMSampleBufferWrapper>(sample);
    sample->release();
    ASSERT_EQ(wrapper->startTimestamp(), 0ms);

    core::media::camera::PreviewFrameLimiter limiter;
    limiter.setLimit(5);
    EXPECT_TRUE(limiter.take(wrapper->startTimestamp()));
    EXPECT_FALSE(limiter.take(wrapper->startTimestamp()));
    EXPECT_FALSE(limiter.take(wrapper->startTimestamp()));
    EXPECT_TRUE(limiter.take(200ms));
}

// In preview mode the session passes frames at least 200 ms apart by their capture times, and all of them again
// once it is off.
TEST_F(CameraSessionTest, PreviewModeThinsFramesOut)
{
    addCamera("Preview Camera", {deviceFormat(V4L2_PIX_FMT_YUYV, 320, 240, {{1, 60}})});
    TestCamera camera;
    Session session("Preview Camera", &camera, CameraFormatInfo(), 60);
    ASSERT_TRUE(camera.waitForFrames(2));
    session.setPreviewMode(true);
    camera.clearFrames();
    ASSERT_TRUE(camera.waitForFrames(5));
    auto const thinned = camera.read([&] { return camera.frames; });
    // The first may have passed just before the mode changed.
    for (std::size_t i = 2; i < thinned.size(); ++i)
        EXPECT_GE((thinned[i].nativeStart - thinned[i - 1].nativeStart).count(), 200) << i;

    session.setPreviewMode(false);
    camera.clearFrames();
    ASSERT_TRUE(camera.waitForFrames(6));
    auto const all = camera.read([&] { return camera.frames; });
    std::chrono::milliseconds shortest = 1000ms;
    for (std::size_t i = 1; i < all.size(); ++i)
        shortest = std::min(shortest, all[i].nativeStart - all[i - 1].nativeStart);
    EXPECT_LT(shortest.count(), 200);
}

namespace {

// How long after its capture a frame arrived, and how far its own times are shifted from the capture's.
struct Delay
{
    std::chrono::milliseconds latency;
    std::chrono::milliseconds shift;
};

Delay delayOf(DeliveredFrame const& frame)
{
    auto const arrival = std::chrono::duration_cast<std::chrono::milliseconds>(frame.arrival.time_since_epoch());
    return {arrival - frame.nativeStart, frame.ownStart - frame.nativeStart};
}

// The first frame delivered from now on whose latency is at least the given one: a frame already in the pipeline
// when the delay changed may still come with the old one.
std::optional<DeliveredFrame> nextFrameDelayedBy(TestCamera& camera, std::chrono::milliseconds atLeast)
{
    std::optional<DeliveredFrame> found;
    camera.clearFrames();
    camera.waitFor([&] {
        for (DeliveredFrame const& frame : camera.frames) {
            if (delayOf(frame).latency >= atLeast) {
                found = frame;
                return true;
            }
        }
        return false;
    });
    return found;
}

} // namespace

// The synthetic delay: clamped to two seconds, frames stamped with the delay, and removed by 0.
TEST_F(CameraSessionTest, SyntheticDelay)
{
    EXPECT_EQ(Session::maximalSyntheticVideoDelay(), 2000ms);
    addCamera("Delayed Camera", {deviceFormat(V4L2_PIX_FMT_YUYV, 320, 240, {{1, 30}})});
    TestCamera camera;
    Session session("Delayed Camera", &camera, CameraFormatInfo(), 30);
    ASSERT_TRUE(camera.waitForFrames(2));
    // Undelayed frames arrive at once and keep their own times.
    EXPECT_LT(delayOf(camera.read([&] { return camera.frames.back(); })).latency, 1000ms);

    session.setSyntheticVideoDelay(300ms);
    std::optional<DeliveredFrame> delayed = nextFrameDelayedBy(camera, 290ms);
    ASSERT_TRUE(delayed);
    EXPECT_GE(delayOf(*delayed).shift, 290ms);
    // The capture buffer's end time is 0 until somebody sets it; the frame's own is shifted all the same.
    EXPECT_EQ(delayed->ownEnd, delayOf(*delayed).shift);

    // A longer delay keeps the frames coming, now later.
    session.setSyntheticVideoDelay(800ms);
    delayed = nextFrameDelayedBy(camera, 790ms);
    ASSERT_TRUE(delayed);
    EXPECT_GE(delayOf(*delayed).shift, 790ms);

    // 5000 ms acts as the maximum of 2000 ms.
    session.setSyntheticVideoDelay(5000ms);
    delayed = nextFrameDelayedBy(camera, 1990ms);
    ASSERT_TRUE(delayed);
    EXPECT_GE(delayOf(*delayed).shift, 1990ms);
    EXPECT_LT(delayOf(*delayed).shift, 4000ms) << "not five seconds";
    ASSERT_TRUE(camera.waitForFrames(5)) << "frames keep flowing at the longest delay";
    for (DeliveredFrame const& frame : camera.read([&] { return camera.frames; }))
        EXPECT_LT(delayOf(frame).latency, 4000ms);

    // 0 removes the delayer: frames come at once again.
    session.setSyntheticVideoDelay(0ms);
    camera.clearFrames();
    ASSERT_TRUE(camera.waitFor([&] {
        return std::any_of(camera.frames.begin(), camera.frames.end(),
                           [](DeliveredFrame const& frame) { return delayOf(frame).latency < 1000ms; });
    }));
}

// Two seconds of delay hold far more frames than the device has capture buffers: the delayed frames are copies,
// so the device keeps its pace instead of waiting for buffers that come back only after the delay.
TEST_F(CameraSessionTest, TheLongestDelayKeepsTheFrameRate)
{
    addCamera("Paced Camera", {deviceFormat(V4L2_PIX_FMT_YUYV, 320, 240, {{30, 30}})});
    TestCamera camera;
    Session session("Paced Camera", &camera, CameraFormatInfo(), 30);
    ASSERT_TRUE(camera.waitForFrames(2));
    session.setSyntheticVideoDelay(2000ms);
    ASSERT_TRUE(nextFrameDelayedBy(camera, 1990ms));
    camera.clearFrames();
    ASSERT_TRUE(camera.waitForFrames(20, 10000ms));
    auto const frames = camera.read([&] { return camera.frames; });
    // 20 frames at 30 a second were captured within about 0.65 s; starved of buffers the device managed some 8 a
    // second, 2.5 s for the same 20.
    EXPECT_LT((frames[19].nativeStart - frames[0].nativeStart).count(), 1500);
}

// A device without frame rates reports 0 fps; a synthetic delay must still let its frames through.
TEST_F(CameraSessionTest, SyntheticDelayWithoutFrameRate)
{
    addCamera("Screen Camera", {deviceFormat(V4L2_PIX_FMT_ABGR32, 1920, 1080, {})});
    TestCamera camera;
    Session session("Screen Camera", &camera, CameraFormatInfo(), 30);
    ASSERT_EQ(camera.read([&] { return camera.formats.size(); }), 1u);
    EXPECT_DOUBLE_EQ(camera.read([&] { return camera.formats.front().fps; }), 0.0);
    ASSERT_TRUE(camera.waitForFrames(1));
    session.setSyntheticVideoDelay(300ms);
    std::optional<DeliveredFrame> const delayed = nextFrameDelayedBy(camera, 290ms);
    ASSERT_TRUE(delayed);
    EXPECT_GE(delayOf(*delayed).shift, 290ms);
    ASSERT_TRUE(camera.waitForFrames(3));
}

// The delay of a motion JPEG camera reaches the decoded frames too: they show pictures drawn that long ago.
TEST_F(CameraSessionTest, SyntheticDelayOfDecodedFrames)
{
    addCamera("JPEG Camera", {deviceFormat(V4L2_PIX_FMT_MJPEG, 320, 240, {{1, 30}})});
    TestCamera camera;
    camera.readCounters = true;
    camera.deviceID = "session-test-camera";
    Session session("JPEG Camera", &camera, CameraFormatInfo(), 30);
    ASSERT_TRUE(camera.waitForFrames(1));
    session.setSyntheticVideoDelay(500ms);
    // At 30 frames a second the camera draws 15 frames in 500 ms; a frame that waited shows an old counter.
    camera.clearFrames();
    ASSERT_TRUE(camera.waitFor([&] {
        return std::any_of(camera.frames.begin(), camera.frames.end(), [](DeliveredFrame const& frame) {
            return frame.counter && frame.producedAtArrival >= *frame.counter + 8;
        });
    }));
    DeliveredFrame const frame = camera.read([&] { return camera.frames.back(); });
    EXPECT_EQ(frame.format, PixelFormat::ARGB32);
    EXPECT_EQ(frame.size, QSize(320, 240));
}
