#include "libcore/media/ip_camera/rtsp_stream.h"

#include "platform/av/rtsp_client.h"
#include "tests/libcore/media/ip_camera/rtsp/rtsp_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/rtsp_camera.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <thread>

namespace rtsp_stream_test {

using core::media::Codec;
using core::media::ip_camera::Error;
using core::media::ip_camera::RtspStream;
using rtsp_fixtures::Recorder;
using test_support::RtspCamera;
using test_support::RtspCameraOptions;

std::string encodedUserInfo(std::string const& text)
{
    return platform::av::RtspClient::encodeUserInfo(text);
}

bool risingNumbers(std::vector<int> const& numbers, std::size_t atLeast)
{
    std::vector<int> readable;
    std::copy_if(numbers.begin(), numbers.end(), std::back_inserter(readable), [](int n) { return n >= 0; });
    if (readable.size() < atLeast) {
        return false;
    }
    return std::is_sorted(readable.begin(), readable.end()) && readable.back() > readable.front();
}

struct TransportCase
{
    char const* name;
    bool useTcp;
    // The camera takes only this transport, so the other one would fail.
    char const* protocols;
};

void PrintTo(TransportCase const& value, std::ostream* out)
{
    *out << value.name;
}

class RtspStreamTransport : public testing::TestWithParam<TransportCase>
{
};

// The counter camera over each transport: codecs, the parameter sets first, Annex B units that the program's own
// H.264 decoder turns into pictures whose numbers rise, the tone's blocks, and TEARDOWN at the end.
TEST_P(RtspStreamTransport, PlaysTheCounterAndTearsDown)
{
    RtspCameraOptions options;
    options.protocols = GetParam().protocols;
    RtspCamera camera(options);
    Recorder recorder(true);
    {
        RtspStream stream(camera.url(), &recorder, "", "", GetParam().useTcp);
        EXPECT_EQ(stream.type(), core::media::ip_camera::StreamType::Rtsp);
        EXPECT_EQ(stream.url(), camera.url());
        ASSERT_TRUE(recorder.waitUntil([](Recorder const& r) { return risingNumbers(r.numbers(), 20); }))
            << "decoded " << recorder.numbers().size() << " pictures\n"
            << camera.output();
        ASSERT_TRUE(recorder.waitForUnits(Codec::PCMU, 20));
        EXPECT_EQ(stream.error(), Error::Unknown);
    }
    EXPECT_TRUE(recorder.failures().empty());
    ASSERT_EQ(recorder.initializations().size(), 1u);
    EXPECT_EQ(recorder.initializations()[0], std::make_pair(Codec::H264, Codec::PCMU));
    EXPECT_FALSE(recorder.manyThreads());

    auto const units = recorder.units();
    std::vector<rtsp_fixtures::UnitRecord> video;
    std::copy_if(units.begin(), units.end(), std::back_inserter(video),
                 [](auto const& u) { return u.codec == Codec::H264; });
    ASSERT_GE(video.size(), 3u);
    // The description's parameter sets, one a unit, before any picture, at time 0.
    EXPECT_EQ(rtsp_fixtures::nalTypes(video[0].bytes), std::vector<int>{7});
    EXPECT_EQ(rtsp_fixtures::nalTypes(video[1].bytes), std::vector<int>{8});
    EXPECT_EQ(video[0].timestampMs, 0u);
    EXPECT_EQ(video[1].timestampMs, 0u);
    std::uint64_t last = 0;
    for (std::size_t i = 0; i < video.size(); ++i) {
        auto const& bytes = video[i].bytes;
        ASSERT_GE(bytes.size(), 5u);
        EXPECT_TRUE(bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 1) << "unit " << i;
        EXPECT_GE(video[i].timestampMs, last) << "unit " << i;
        last = video[i].timestampMs;
    }
    // About 33 ms a picture: the time is play time, not RTP clock ticks.
    EXPECT_LT(video.back().timestampMs, 60000u);
    EXPECT_GT(video.back().timestampMs, 200u);

    for (auto const& unit : units) {
        if (unit.codec == Codec::PCMU) {
            EXPECT_GT(unit.bytes.size(), 0u);
            EXPECT_LE(unit.bytes.size(), 4000u);
        }
    }
    auto const torn = [&] { return camera.requestCount("TEARDOWN") == 1; };
    for (int i = 0; i < 100 && !torn(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(torn());
}

INSTANTIATE_TEST_SUITE_P(Transports, RtspStreamTransport,
                         testing::Values(TransportCase{"tcp", true, "tcp"}, TransportCase{"udp", false, "udp"}),
                         [](auto const& info) { return std::string(info.param.name); });

struct CodecCase
{
    char const* name;
    char const* video;
    char const* audio;
    Codec expectedVideo;
    Codec expectedAudio;
};

void PrintTo(CodecCase const& value, std::ostream* out)
{
    *out << value.name;
}

class RtspStreamCodecs : public testing::TestWithParam<CodecCase>
{
};

// Which of the camera's streams are taken: H.264 before JPEG, G.711 mu-law or AAC as sound, A-law never.
TEST_P(RtspStreamCodecs, SetsUpThePreferredStreams)
{
    RtspCameraOptions options;
    options.video = GetParam().video;
    options.audio = GetParam().audio;
    RtspCamera camera(options);
    Recorder recorder;
    RtspStream stream(camera.url(), &recorder, "", "", true);
    ASSERT_TRUE(recorder.waitForUnits(GetParam().expectedVideo, 30)) << camera.output();
    if (GetParam().expectedAudio != Codec::Unknown) {
        EXPECT_TRUE(recorder.waitForUnits(GetParam().expectedAudio, 10));
    }
    ASSERT_EQ(recorder.initializations().size(), 1u);
    EXPECT_EQ(recorder.initializations()[0], std::make_pair(GetParam().expectedVideo, GetParam().expectedAudio));
    for (Codec other : {Codec::H264, Codec::JPEG, Codec::PCMU, Codec::AAC, Codec::Unknown}) {
        if (other != GetParam().expectedVideo && other != GetParam().expectedAudio) {
            EXPECT_EQ(recorder.unitCount(other), 0u) << core::media::codecName(other).toStdString();
        }
    }
    for (auto const& unit : recorder.units()) {
        if (unit.codec == Codec::JPEG) {
            // Whole pictures: start and end markers.
            ASSERT_GE(unit.bytes.size(), 4u);
            EXPECT_EQ(unit.bytes[0], 0xff);
            EXPECT_EQ(unit.bytes[1], 0xd8);
            EXPECT_EQ(unit.bytes[unit.bytes.size() - 2], 0xff);
            EXPECT_EQ(unit.bytes[unit.bytes.size() - 1], 0xd9);
        }
    }
    EXPECT_TRUE(recorder.failures().empty());
}

INSTANTIATE_TEST_SUITE_P(Cameras, RtspStreamCodecs,
                         testing::Values(CodecCase{"H264AndJpeg", "h264+jpeg", "none", Codec::H264, Codec::Unknown},
                                         CodecCase{"JpegAndPcma", "jpeg", "pcma", Codec::JPEG, Codec::Unknown},
                                         CodecCase{"JpegAndPcmu", "jpeg", "pcmu", Codec::JPEG, Codec::PCMU},
                                         CodecCase{"H264AndAac", "h264", "aac", Codec::H264, Codec::AAC}),
                         [](auto const& info) { return std::string(info.param.name); });

// Sound alone is no camera picture: failed with 4 and nothing delivered.
TEST(RtspStreamFailures, AudioOnlyFailsWithNoSupportedCodecs)
{
    RtspCameraOptions options;
    options.video = "none";
    RtspCamera camera(options);
    Recorder recorder;
    RtspStream stream(camera.url(), &recorder, "", "", true);
    ASSERT_TRUE(recorder.waitUntil([](Recorder const& r) { return !r.failures().empty(); }));
    EXPECT_EQ(recorder.failures(), std::vector<Error>{Error::NoSupportedCodecs});
    EXPECT_EQ(stream.error(), Error::NoSupportedCodecs);
    EXPECT_TRUE(recorder.initializations().empty());
    EXPECT_TRUE(recorder.units().empty());
}

// A camera that takes only UDP answers the TCP set-up with 461: the stream sets up over UDP and plays.
TEST(RtspStreamFailures, RefusedTcpFallsBackToUdp)
{
    RtspCameraOptions options;
    options.protocols = "udp";
    RtspCamera camera(options);
    Recorder recorder;
    std::string const log = test_support::textLoggedBy([&] {
        RtspStream stream(camera.url(), &recorder, "", "", true);
        EXPECT_TRUE(recorder.waitForUnits(Codec::H264, 30)) << camera.output();
    });
    EXPECT_TRUE(recorder.failures().empty());
    EXPECT_EQ(recorder.initializations().size(), 1u);
    EXPECT_TRUE(rtsp_fixtures::contains(log, "Use TCP = 1")) << log;
    EXPECT_TRUE(rtsp_fixtures::contains(log, "Failed to set up the TCP subsession: ")) << log;
    EXPECT_TRUE(rtsp_fixtures::contains(log, "Retrying with UDP")) << log;
    EXPECT_TRUE(rtsp_fixtures::contains(log, "Use TCP = 0")) << log;
    EXPECT_TRUE(rtsp_fixtures::contains(log, "Success setup H264 subsession: ")) << log;
}

// The account has characters that must be encoded in an address.
constexpr char cameraUser[] = "op@rator";
constexpr char cameraPassword[] = "s3cr:t/p@ss%w0rd";

struct LoginCase
{
    char const* name;
    bool cameraAsks;
    char const* login;
    char const* password;
    // 0 when it plays.
    Error expected;
    // Whether requests carry an Authorization header.
    bool sendsAuthorization;
};

void PrintTo(LoginCase const& value, std::ostream* out)
{
    *out << value.name;
}

class RtspStreamLogin : public testing::TestWithParam<LoginCase>
{
};

// Digest login: the right account plays, a wrong one or a login without password gives 2; credentials go out only
// when both are given and the camera asks. Even the full protocol trace shows no password and no digest response.
TEST_P(RtspStreamLogin, PlaysOnlyWithTheRightAccountAndLogsNoSecret)
{
    RtspCameraOptions options;
    options.audio = "none";
    if (GetParam().cameraAsks) {
        options.user = cameraUser;
        options.password = cameraPassword;
    }
    RtspCamera camera(options);
    Recorder recorder;
    RtspStream::setProtocolTrace(true);
    std::string const log = test_support::textLoggedBy([&] {
        RtspStream stream(camera.url(), &recorder, GetParam().login, GetParam().password, true);
        if (GetParam().expected == Error::Unknown) {
            EXPECT_TRUE(recorder.waitForUnits(Codec::H264, 10)) << camera.output();
        } else {
            EXPECT_TRUE(recorder.waitUntil([](Recorder const& r) { return !r.failures().empty(); }));
            EXPECT_EQ(stream.error(), GetParam().expected);
        }
    });
    RtspStream::setProtocolTrace(false);
    if (GetParam().expected == Error::Unknown) {
        EXPECT_TRUE(recorder.failures().empty());
    } else {
        EXPECT_EQ(recorder.failures(), std::vector<Error>{GetParam().expected});
        EXPECT_TRUE(recorder.units().empty());
        EXPECT_TRUE(rtsp_fixtures::contains(log, "Failed to get sdp description. resultCode: 401 resultString: "))
            << log;
    }
    // The trace was on: the requests are in the log, their Authorization values masked.
    EXPECT_TRUE(rtsp_fixtures::contains(log, "DESCRIBE rtsp://")) << log;
    EXPECT_EQ(rtsp_fixtures::contains(log, "Authorization: ***"), GetParam().sendsAuthorization) << log;
    std::string const password = GetParam().password;
    if (!password.empty()) {
        EXPECT_FALSE(rtsp_fixtures::contains(log, password)) << log;
        EXPECT_FALSE(rtsp_fixtures::contains(log, encodedUserInfo(password))) << log;
    }
    EXPECT_FALSE(rtsp_fixtures::contains(log, "response=")) << log;
    EXPECT_FALSE(rtsp_fixtures::contains(log, "response =")) << log;
    EXPECT_FALSE(rtsp_fixtures::contains(log, std::string(cameraUser) + ":")) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, RtspStreamLogin,
    testing::Values(LoginCase{"Right", true, cameraUser, cameraPassword, Error::Unknown, true},
                    LoginCase{"WrongPassword", true, cameraUser, "s3cr:t/p@ss%w0rX", Error::Unauthorized, true},
                    LoginCase{"LoginWithoutPassword", true, cameraUser, "", Error::Unauthorized, false},
                    LoginCase{"NoneAsked", false, "", "", Error::Unknown, false}),
    [](auto const& info) { return std::string(info.param.name); });

// Over UDP, a stream that has had nothing 10 s after `initialized` is opened again, once, over TCP.
TEST(RtspStreamFailures, SilentUdpMovesToTcp)
{
    test_support::RtspFakeServer server("udp-silent");
    Recorder recorder;
    auto const start = std::chrono::steady_clock::now();
    RtspStream stream(server.url(), &recorder, "", "", false);
    ASSERT_TRUE(recorder.waitForUnits(Codec::H264, 5, std::chrono::seconds(20)));
    auto const waited = std::chrono::steady_clock::now() - start;
    EXPECT_GT(waited, std::chrono::milliseconds(9500));
    EXPECT_LT(waited, std::chrono::seconds(14));
    std::vector<std::string> transports;
    for (auto const& event : server.events()) {
        if (event.kind == "transport") {
            transports.push_back(event.value);
        }
    }
    EXPECT_EQ(transports, (std::vector<std::string>{"udp", "tcp"}));
    EXPECT_EQ(recorder.initializations().size(), 2u);
    EXPECT_TRUE(recorder.failures().empty());
    // The silent UDP session was torn down before the new one.
    EXPECT_EQ(server.requestCount("TEARDOWN"), 1);
}

} // namespace rtsp_stream_test
