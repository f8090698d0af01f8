#include "libcore/media/ip_camera/rtsp_stream.h"

#include "tests/libcore/media/ip_camera/rtsp/rtsp_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/rtsp_camera.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <memory>
#include <thread>

namespace rtsp_hostile_test {

using core::media::Codec;
using core::media::ip_camera::Error;
using core::media::ip_camera::RtspStream;
using rtsp_fixtures::Recorder;

struct HostileCase
{
    char const* name;
    // The scenario of the fake server, which names the attack.
    char const* scenario;
    bool useTcp;
    // Error::Unknown: no failure is reported (the hub's watchdog judges a stream that delivers nothing).
    Error expected;
    // Whether the description was good enough for `initialized` (which comes before PLAY).
    bool initialized;
};

void PrintTo(HostileCase const& value, std::ostream* out)
{
    *out << value.name;
}

class RtspStreamHostile : public testing::TestWithParam<HostileCase>
{
};

// A server that answers badly: the stream reports what it can (1, 3, 5) or keeps quiet, never crashes, holds no
// more than a few MiB for it, and its thread is gone within a second of its destruction, whatever the server does.
TEST_P(RtspStreamHostile, FailsCleanlyWithBoundedMemory)
{
    test_support::RtspFakeServer server(GetParam().scenario);
    // Random pictures go on to the real decoder too.
    Recorder recorder(true);
    test_support::resetPeakResident();
    long long const before = test_support::peakResidentKiB();
    std::unique_ptr<RtspStream> stream;
    // The attack's complaints reach the log at a bounded rate.
    auto const records = test_support::recordsLoggedBy([&] {
        stream = std::make_unique<RtspStream>(server.url(), &recorder, "", "", GetParam().useTcp);
        if (GetParam().expected != Error::Unknown) {
            ASSERT_TRUE(
                recorder.waitUntil([](Recorder const& r) { return !r.failures().empty(); }, std::chrono::seconds(10)));
            EXPECT_EQ(recorder.failures(), std::vector<Error>{GetParam().expected});
            EXPECT_EQ(stream->error(), GetParam().expected);
        } else {
            // Long enough for a few hundred megabytes of the attack.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            EXPECT_TRUE(recorder.failures().empty());
        }
        EXPECT_EQ(recorder.initializations().size(), GetParam().initialized ? 1u : 0u);
        auto const stopStart = std::chrono::steady_clock::now();
        stream.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - stopStart, std::chrono::seconds(1));
    });
    std::size_t ipCamRecords = 0;
    for (auto const& record : records) {
        ipCamRecords += record.module == "ip-camera" ? 1 : 0;
    }
    EXPECT_LT(ipCamRecords, 200u);
    if (std::string(GetParam().scenario) == "endless-picture") {
        bool dropped = false;
        for (auto const& record : records) {
            dropped = dropped || record.text.find("Dropped an access unit over") != std::string::npos;
        }
        EXPECT_TRUE(dropped);
    }
    long long const after = test_support::peakResidentKiB();
    EXPECT_LT(after - before, 64 * 1024) << "peak grew from " << before << " KiB to " << after << " KiB";
    EXPECT_TRUE(server.running()) << server.output();
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, RtspStreamHostile,
    testing::Values(HostileCase{"NoRtspReply", "garbage", true, Error::InvalidUrl, false},
                    HostileCase{"DescribeNotFound", "describe-404", true, Error::InvalidUrl, false},
                    HostileCase{"BrokenSdp", "broken-sdp", true, Error::InvalidSdpDesc, false},
                    HostileCase{"TwoGigabyteContentLength", "huge-length", true, Error::InvalidSdpDesc, false},
                    HostileCase{"EndlessHeaderLine", "endless-header", true, Error::Unknown, false},
                    HostileCase{"PlayRefused", "play-refused", true, Error::FailedToStartPlaying, true},
                    HostileCase{"RandomRtpOverTcp", "random-rtp", true, Error::Unknown, true},
                    HostileCase{"RandomRtpOverUdp", "random-rtp", false, Error::Unknown, true},
                    HostileCase{"SilentServer", "silent", true, Error::Unknown, false},
                    HostileCase{"EndlessPicture", "endless-picture", true, Error::Unknown, true}),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace rtsp_hostile_test
