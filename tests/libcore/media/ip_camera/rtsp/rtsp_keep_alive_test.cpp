#include "libcore/media/ip_camera/rtsp_stream.h"

#include "tests/libcore/media/ip_camera/rtsp/rtsp_fixtures.h"
#include "tests/support/rtsp_camera.h"

#include <gtest/gtest.h>

#include <thread>

namespace rtsp_keep_alive_test {

using core::media::Codec;
using core::media::ip_camera::RtspStream;
using rtsp_fixtures::Recorder;

// A camera that drops sessions after 6 s without a request still streams after 30 s: the client refreshes the
// session at half its time-out. Over UDP, so this also shows that a stream that has data never moves to TCP.
TEST(RtspStreamKeepAlive, ShortSessionTimeOutStillStreamsAfterThirtySeconds)
{
    test_support::RtspCameraOptions options;
    options.sessionTimeout = 6;
    options.audio = "none";
    test_support::RtspCamera camera(options);
    Recorder recorder;
    RtspStream stream(camera.url(), &recorder, "", "", false);
    ASSERT_TRUE(recorder.waitForUnits(Codec::H264, 10));
    std::this_thread::sleep_for(std::chrono::seconds(30));
    std::size_t const at30 = recorder.unitCount(Codec::H264);
    ASSERT_TRUE(recorder.waitForUnits(Codec::H264, at30 + 30, std::chrono::seconds(3))) << camera.output();
    EXPECT_TRUE(recorder.failures().empty());
    EXPECT_EQ(recorder.initializations().size(), 1u);
    int const refreshes = camera.requestCount("GET_PARAMETER") + camera.requestCount("OPTIONS") - 1;
    EXPECT_GE(refreshes, 8) << "one every 3 s";
    EXPECT_EQ(camera.requestCount("DESCRIBE"), 1);
    for (auto const& event : camera.events()) {
        EXPECT_NE(event.kind, "session-removed");
    }
}

} // namespace rtsp_keep_alive_test
